/*
 * Converts values of the data array to the text of MQTT messages and back. Render_Payload copies a
 * template and lets Render_Value write the value's text at each keyword. On receipt,
 * Match_Template finds the value text inside a message, and Parse_Value turns it into exactly
 * out.size() bytes: Int and Float go through std::from_chars, Base64 through Base64_Decode.
 * Multi-byte values are read and written little-endian, and no state is kept between calls.
 */
#include "runtime/Payload.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace fabrello::runtime {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reads the bytes from last to first, shifting each earlier one in below, so bytes[0] ends lowest:
// {0x34, 0x12} gives 0x1234. With more than eight bytes, only bytes[0..7] remain in the word.
uint64_t littleEndian(std::span<const uint8_t> bytes)
{
    uint64_t v = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        v = v << 8 | bytes[i];
    return v;
}

std::string_view trimBlanks(std::string_view s)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && blank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && blank(s.back()))
        s.remove_suffix(1);
    return s;
}

// Counts non-overlapping keywords, because each search resumes after the last match. The count
// times the keyword length is then the text the keywords take up, which Match_Template relies on.
size_t keywordCount(std::string_view templ)
{
    size_t n = 0;
    for (size_t at = templ.find(kValueKeyword); at != std::string_view::npos;
         at = templ.find(kValueKeyword, at + kValueKeyword.size()))
        ++n;
    return n;
}

// The sign is removed by hand because from_chars into an unsigned type accepts none. The magnitude
// is then checked against the lowest signed or highest unsigned value of out.size() bytes. With
// one byte, '-128' and '255' are accepted, while '-129' and '256' are OutOfRange.
ParseStatus parseInt(std::string_view text, std::span<uint8_t> out)
{
    text = trimBlanks(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return ParseStatus::NotANumber;
    uint64_t magnitude = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // The end check comes before the error check. Text from_chars cannot read leaves end at the
    // start, and trailing characters as in '12x' leave it short, so both give NotANumber. Too many
    // digits are all consumed and reach the range check.
    if (end != text.data() + text.size())
        return ParseStatus::NotANumber;
    if (ec == std::errc::result_out_of_range)
        return ParseStatus::OutOfRange;
    const unsigned bits = unsigned(out.size() * 8);
    const uint64_t unsignedMax = bits >= 64 ? ~uint64_t(0) : (uint64_t(1) << bits) - 1;
    const uint64_t negativeMax = uint64_t(1) << (bits - 1); // magnitude of the lowest value
    uint64_t v;
    if (negative) {
        if (magnitude > negativeMax)
            return ParseStatus::OutOfRange;
        // With one byte, '-1' gives 2^64-1, and the loop below stores its low byte 0xFF.
        v = uint64_t(0) - magnitude; // two's complement, cut to the value's bytes below
    } else {
        if (magnitude > unsignedMax)
            return ParseStatus::OutOfRange;
        v = magnitude;
    }
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t(v >> (8 * i));
    return ParseStatus::Ok;
}

template <typename F>
ParseStatus parseFloat(std::string_view text, std::span<uint8_t> out)
{
    text = trimBlanks(text);
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    F v{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The empty test is needed because from_chars leaves end at the end of an empty text, which
    // the end check alone would take for a full read.
    if (text.empty() || end != text.data() + text.size())
        return ParseStatus::NotANumber;
    if (ec == std::errc::result_out_of_range)
        return ParseStatus::OutOfRange;
    if (ec != std::errc())
        return ParseStatus::NotANumber;
    std::array<uint8_t, sizeof(F)> raw;
    std::memcpy(raw.data(), &v, sizeof(F)); // the host is little-endian, as the device
    std::memcpy(out.data(), raw.data(), sizeof(F));
    return ParseStatus::Ok;
}

} // namespace

bool Valid_Length(ValueType type, size_t length)
{
    switch (type) {
    case ValueType::Int:
        return length >= 1 && length <= 8;
    case ValueType::Float:
        return length == 4 || length == 8;
    default:
        return length >= 1;
    }
}

void Render_Value(ValueType type, std::span<const uint8_t> bytes, std::string& out)
{
    char buf[40];
    switch (type) {
    case ValueType::Int: {
        // Int values are always shown unsigned, so one byte 0xFF renders as 255, although
        // Parse_Value accepts -1 for it.
        const auto r = std::to_chars(buf, buf + sizeof buf, littleEndian(bytes));
        out.append(buf, r.ptr);
        return;
    }
    case ValueType::Float: {
        std::to_chars_result r;
        if (bytes.size() == 4) {
            float f;
            std::memcpy(&f, bytes.data(), 4);
            r = std::to_chars(buf, buf + sizeof buf, f);
        } else {
            double d;
            std::memcpy(&d, bytes.data(), 8);
            r = std::to_chars(buf, buf + sizeof buf, d);
        }
        out.append(buf, r.ptr);
        return;
    }
    case ValueType::String: {
        const auto* zero = static_cast<const uint8_t*>(std::memchr(bytes.data(), 0, bytes.size()));
        const size_t n = zero ? size_t(zero - bytes.data()) : bytes.size();
        out.append(reinterpret_cast<const char*>(bytes.data()), n);
        return;
    }
    case ValueType::Base64:
        out += Base64_Encode(bytes);
        return;
    }
}

void Render_Payload(std::string_view templ, ValueType type, std::span<const uint8_t> bytes, std::string& out)
{
    // With the template 'T=$VALUE$C' and the Int byte {0x15}, this appends 'T=', then '21', then
    // the tail 'C' on the last line. A template without the keyword is appended unchanged.
    size_t from = 0;
    for (size_t at = templ.find(kValueKeyword); at != std::string_view::npos;
         at = templ.find(kValueKeyword, from)) {
        out.append(templ.substr(from, at - from));
        Render_Value(type, bytes, out);
        from = at + kValueKeyword.size();
    }
    out.append(templ.substr(from));
}

std::optional<std::string_view> Match_Template(std::string_view templ, std::string_view message)
{
    const size_t keywords = keywordCount(templ);
    if (keywords == 0)
        return std::nullopt;
    // Every keyword stands for the same text, so the literal length fixes the
    // value's length; then the message must be exactly the rendered template.
    const size_t literal = templ.size() - keywords * kValueKeyword.size();
    // 'a=$VALUE$;b=$VALUE$' has 2 keywords and 5 literal characters. So 'a=12;b=12' (9 characters)
    // gives a value length of (9-5)/2 = 2, and the value '12' is read at offset 2, the first
    // keyword's position. 'a=12;b=13' passes this test but fails the walk below.
    if (message.size() < literal || (message.size() - literal) % keywords != 0)
        return std::nullopt;
    const size_t valueLength = (message.size() - literal) / keywords;
    const size_t first = templ.find(kValueKeyword);
    const std::string_view value = message.substr(first, valueLength);
    size_t t = 0, m = 0;
    // The walk cannot run past the message, because the length check makes the template, with each
    // keyword counted as valueLength, exactly as long as the message. A message equal to the
    // literal text matches with an empty value. The returned view points into 'message'.
    while (t < templ.size()) {
        if (templ.compare(t, kValueKeyword.size(), kValueKeyword) == 0) {
            if (message.compare(m, valueLength, value) != 0)
                return std::nullopt;
            t += kValueKeyword.size();
            m += valueLength;
        } else {
            if (message[m] != templ[t])
                return std::nullopt;
            ++t;
            ++m;
        }
    }
    return value;
}

ParseStatus Parse_Value(ValueType type, std::string_view text, std::span<uint8_t> out)
{
    switch (type) {
    case ValueType::Int:
        return parseInt(text, out);
    case ValueType::Float:
        return out.size() == 4 ? parseFloat<float>(text, out) : parseFloat<double>(text, out);
    case ValueType::String:
        if (text.size() > out.size())
            return ParseStatus::OutOfRange;
        std::memcpy(out.data(), text.data(), text.size());
        std::memset(out.data() + text.size(), 0, out.size() - text.size());
        return ParseStatus::Ok;
    case ValueType::Base64: {
        // Blanks around the base64 text are allowed. Decoded data shorter than the value is
        // refused rather than zero-filled.
        const auto bytes = Base64_Decode(trimBlanks(text));
        if (!bytes)
            return ParseStatus::NotANumber;
        if (bytes->size() != out.size())
            return ParseStatus::OutOfRange;
        std::memcpy(out.data(), bytes->data(), out.size());
        return ParseStatus::Ok;
    }
    }
    return ParseStatus::NotANumber;
}

std::string Base64_Encode(std::span<const uint8_t> bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // {0xFF, 0xFF, 0xFF} makes v = 0xFFFFFF, whose four 6-bit parts are all 63, giving '////'.
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += kAlphabet[(v >> 6) & 63];
        out += kAlphabet[v & 63];
    }
    // One leftover byte gives two characters and '=='; two give three and '='. {0xFF} makes v =
    // 0xFF0000 with parts 63 and 48, so '/w=='.
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const uint32_t v = uint32_t(bytes[i]) << 16 | (two ? uint32_t(bytes[i + 1]) << 8 : 0);
        out += kAlphabet[v >> 18];
        out += kAlphabet[(v >> 12) & 63];
        out += two ? kAlphabet[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<std::string> Base64_Decode(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    const auto digit = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        if (c == '+')
            return 62;
        if (c == '/')
            return 63;
        return -1;
    };
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        int pad = 0;
        // Padding counts only in the last group. An '=' anywhere else, or in the third place
        // without one in the fourth, reaches digit() and fails as -1. Padded places count as zero
        // digits and drop the bytes they would complete. Empty text decodes to an empty string.
        if (last && text[i + 3] == '=')
            pad = text[i + 2] == '=' ? 2 : 1;
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = k >= 4 - pad ? 0 : digit(text[i + size_t(k)]);
            if (d < 0)
                return std::nullopt;
            v = v << 6 | uint32_t(d);
        }
        out += char(v >> 16);
        if (pad < 2)
            out += char((v >> 8) & 0xFF);
        if (pad < 1)
            out += char(v & 0xFF);
    }
    return out;
}

} // namespace fabrello::runtime
