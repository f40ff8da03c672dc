/*
 * Converts text among UTF-8, UTF-16 and Windows-1252, and offers small ASCII helpers. Decoding
 * goes through nextCodePoint, which turns each bad UTF-8 byte into U+FFFD, and encoding through
 * appendUtf8. Decode_Text_File chooses the decoder by the byte-order mark.
 */
#include "base/Text.h"

#include <cstdio>

namespace fabrello {
namespace {

// Windows-1252 code points of bytes 0x80..0x9F; 0 marks the five unassigned bytes.
const char16_t kCp1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Picks the one- to four-byte form from the code point's range, so U+00E9 becomes C3 A9.
void appendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Decodes one code point at s[i]; invalid sequences give U+FFFD for one byte.
char32_t nextCodePoint(std::string_view s, size_t& i)
{
    unsigned char c = (unsigned char)s[i];
    // The lead byte's high bits give the length. A continuation byte, or any byte from 0xF8 up,
    // gives 0; such a byte, or a sequence cut off by the end, yields U+FFFD.
    int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
        ++i;
        return 0xFFFD;
    }
    char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
    for (int k = 1; k < len; ++k) {
        unsigned char cc = (unsigned char)s[i + size_t(k)];
        // Only one byte is skipped, so the next call starts at the bad byte and may decode it on
        // its own.
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += size_t(len);
    return cp;
}

std::string utf16BytesToUtf8(std::string_view bytes, bool bigEndian)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Pairs bytes into 16-bit units in the given order; an odd last byte is dropped.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned char a = (unsigned char)bytes[i], b = (unsigned char)bytes[i + 1];
        units += bigEndian ? char16_t((a << 8) | b) : char16_t((b << 8) | a);
    }
    return Utf16_To_Utf8(units);
}

} // namespace

std::u16string Utf8_To_Utf16(std::string_view utf8)
{
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        // Code points above U+FFFF become a surrogate pair: U+1F600 minus 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out += char16_t(cp);
        }
    }
    return out;
}

std::string Utf16_To_Utf8(std::u16string_view utf16)
{
    std::string out;
    out.reserve(utf16.size());
    for (size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        // A high surrogate followed by a low one makes one code point; a surrogate without its
        // partner becomes U+FFFD.
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00
            && utf16[i + 1] < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp < 0xE000) {
            cp = 0xFFFD;
        }
        appendUtf8(out, cp);
    }
    return out;
}

std::string Utf16_Left(std::string_view utf8, size_t count)
{
    size_t units = 0;
    size_t i = 0;
    while (i < utf8.size()) {
        size_t start = i;
        // Counts two units for code points above U+FFFF and cuts before the first code point that
        // would pass 'count'. For "a" followed by U+1F600 with a count of 2, the result is "a".
        size_t w = nextCodePoint(utf8, i) >= 0x10000 ? 2 : 1;
        if (units + w > count)
            return std::string(utf8.substr(0, start));
        units += w;
    }
    return std::string(utf8);
}

std::string Cp1252_To_Utf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char ch : bytes) {
        unsigned char c = (unsigned char)ch;
        char32_t cp = c;
        // The unassigned bytes keep their own value as code point. Bytes from 0xA0 up equal their
        // code points, so 0xE9 becomes U+00E9.
        if (c >= 0x80 && c < 0xA0)
            cp = kCp1252High[c - 0x80] ? kCp1252High[c - 0x80] : char32_t(c);
        appendUtf8(out, cp);
    }
    return out;
}

std::string Utf8_To_Cp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        char32_t cp = nextCodePoint(utf8, i);
        // Code points 0x80 to 0x9F go on to the table search, find no match and become '?', as
        // does any code point the table lacks.
        if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
            out += char(cp);
            continue;
        }
        char mapped = '?';
        for (int k = 0; k < 32; ++k)
            if (kCp1252High[k] != 0 && kCp1252High[k] == cp)
                mapped = char(0x80 + k);
        out += mapped;
    }
    return out;
}

std::string Decode_Text_File(std::string_view bytes)
{
    // Text with no byte-order mark is read as Windows-1252. A UTF-8 mark is only stripped, and the
    // rest is passed on unchanged.
    if (bytes.size() >= 3 && (unsigned char)bytes[0] == 0xEF && (unsigned char)bytes[1] == 0xBB
        && (unsigned char)bytes[2] == 0xBF)
        return std::string(bytes.substr(3));
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFF && (unsigned char)bytes[1] == 0xFE)
        return utf16BytesToUtf8(bytes.substr(2), false);
    if (bytes.size() >= 2 && (unsigned char)bytes[0] == 0xFE && (unsigned char)bytes[1] == 0xFF)
        return utf16BytesToUtf8(bytes.substr(2), true);
    return Cp1252_To_Utf8(bytes);
}

std::string_view Trim(std::string_view s)
{
    // Every byte up to 32 counts as blank here, controls included; bytes from 0x80 up are never
    // trimmed.
    while (!s.empty() && (unsigned char)s.front() <= 32)
        s.remove_prefix(1);
    while (!s.empty() && (unsigned char)s.back() <= 32)
        s.remove_suffix(1);
    return s;
}

bool Equal_Ignore_Ascii_Case(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

bool Ends_With_Ignore_Ascii_Case(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size()
           && Equal_Ignore_Ascii_Case(text.substr(text.size() - suffix.size()), suffix);
}

std::string Upper_Ascii(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return out;
}

std::string Hex_Display(int64_t value)
{
    // Negative values in 32-bit range show their 32-bit pattern, so -1 shows as 0xFFFFFFFF.
    // Smaller values show all 64 bits, and at least two digits are printed, so 5 shows as 0x05.
    uint64_t v = value < 0 && value >= INT32_MIN ? uint64_t(uint32_t(int32_t(value))) : uint64_t(value);
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%02llX", (unsigned long long)v);
    return buf;
}

std::string hex(uint64_t value, int digits)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return buf;
}

std::string Quoted_One_Line(std::string_view text)
{
    std::string out = "\"";
    out.reserve(text.size() + 2);
    // Only backslash, quote, CR, LF, tab and NUL are escaped, so the result stays on one line;
    // other bytes pass unchanged.
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '"': out += "\\\""; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\0': out += "\\0"; break;
        default: out += c;
        }
    }
    return out + "\"";
}

} // namespace fabrello
