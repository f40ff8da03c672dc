/*
 * Reads and writes comma- or semicolon-separated text. Read_Csv strips a leading byte-order mark
 * and picks the separator from the first record. It then cuts the text into records and fields in
 * one pass, checks each finished record's raw bytes with validUtf8, and drops records whose fields
 * are all empty. Csv_Record quotes each field that needs it and ends the record with CRLF;
 * Csv_File puts the byte-order mark in front of comma-separated records.
 */
#include "base/Csv.h"

#include <cstdint>
#include <cstring>

namespace fabrello {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

// Whether 's' is well-formed UTF-8 (no overlong forms, no surrogates).
bool validUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        // Plain ASCII, the bulk of every list, eight bytes at a time.
        while (i + 8 <= s.size()) {
            // Any byte with its high bit set stops the fast scan at this word. The byte-by-byte
            // step below then starts at the word's first byte, which may still be ASCII.
            uint64_t word;
            std::memcpy(&word, s.data() + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= s.size())
            break;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        for (size_t k = 1; k <= n; ++k) {
            // A sequence cut off by the end of the text counts as malformed.
            if (i + k >= s.size())
                return false;
            const unsigned char d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        // Each length has a smallest code point it may carry, so C0 80, which decodes to 0 with n
        // == 1, is refused as overlong. Four-byte forms must also stay at or below 0x10FFFF.
        if ((n == 1 && cp < 0x80) || (n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF))
            || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The separator of the file: the one of ',' and ';' that the first record
// holds more often outside quotes (a comma when neither appears).
char detectSeparator(std::string_view s)
{
    size_t commas = 0, semicolons = 0;
    bool quoted = false;
    // A doubled quote toggles twice and leaves the state as it was. A line break inside quotes
    // belongs to a field and does not end the record.
    for (char c : s) {
        if (c == '"')
            quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r'))
            break;
        else if (!quoted && c == ',')
            ++commas;
        else if (!quoted && c == ';')
            ++semicolons;
    }
    // A tie, zero of each included, gives the comma. For example, "a;b,c;d" holds two semicolons
    // against one comma and gives ';'.
    return semicolons > commas ? ';' : ',';
}

bool allEmpty(const std::vector<std::string>& fields)
{
    for (const auto& f : fields)
        if (!f.empty())
            return false;
    return true;
}

} // namespace

CsvText Read_Csv(std::string_view s)
{
    CsvText out;
    if (s.substr(0, kBom.size()) == kBom) {
        out.Bom = true;
        s.remove_prefix(kBom.size());
    }
    out.Separator = detectSeparator(s);
    const char sep = out.Separator;

    size_t i = 0, line = 1;
    // Each pass reads one record. 'line' counts every line break, those inside quoted fields
    // included, so rec.Line is the line of the record's first byte.
    while (i < s.size()) {
        CsvRecord rec;
        rec.Line = line;
        // Rows of one file usually have the same width, so the previous record's field count is a
        // good size to reserve.
        if (!out.Records.empty())
            rec.Fields.reserve(out.Records.back().Fields.size());
        const size_t recordStart = i;
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            if (i < s.size() && s[i] == '"') {
                // A quoted field: up to the quote that is not doubled.
                ++i;
                bool closed = false;
                while (i < s.size()) {
                    // The run up to the next quote or line break in one piece.
                    size_t run = i;
                    while (run < s.size() && s[run] != '"' && s[run] != '\r' && s[run] != '\n')
                        ++run;
                    field.append(s.data() + i, run - i);
                    i = run;
                    if (i >= s.size())
                        break;
                    const char c = s[i];
                    if (c == '"') {
                        // A doubled quote stands for one quote and leaves the field open.
                        if (i + 1 < s.size() && s[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        closed = true;
                        break;
                    }
                    if (c == '\r' || c == '\n') {
                        // CRLF counts as one line break, as do a lone CR or LF.
                        ++line;
                        if (c == '\r' && i + 1 < s.size() && s[i + 1] == '\n') {
                            field += "\r\n";
                            i += 2;
                            continue;
                        }
                    }
                    field += c;
                    ++i;
                }
                if (!closed) {
                    out.Fault = CsvFault::Unterminated_Quote;
                    out.Fault_Line = rec.Line;
                    return out;
                }
                // After the closing quote only a separator, a line break or the end of the text
                // may follow, so "a"b is refused.
                if (i < s.size() && s[i] != sep && s[i] != '\r' && s[i] != '\n') {
                    out.Fault = CsvFault::Stray_Quote;
                    out.Fault_Line = rec.Line;
                    return out;
                }
            } else {
                size_t end = i;
                while (end < s.size() && s[end] != sep && s[end] != '\r' && s[end] != '\n' && s[end] != '"')
                    ++end;
                if (end < s.size() && s[end] == '"') {
                    out.Fault = CsvFault::Stray_Quote;
                    out.Fault_Line = rec.Line;
                    return out;
                }
                field.assign(s.data() + i, end - i);
                i = end;
            }
            rec.Fields.push_back(std::move(field));
            // Text that ends right after a separator still yields a final empty field: "a,b,"
            // gives three fields, the last one empty.
            if (i >= s.size()) {
                endOfRecord = true;
            } else if (s[i] == sep) {
                ++i;
            } else {
                // A line break ends the record.
                if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')
                    ++i;
                ++i;
                ++line;
                endOfRecord = true;
            }
        }
        // The check covers the record's raw bytes, quotes, separators and the ending line break
        // included, and names the line where the record starts.
        if (!validUtf8(s.substr(recordStart, i - recordStart))) {
            out.Fault = CsvFault::Not_Utf8;
            out.Fault_Line = rec.Line;
            return out;
        }
        // Dropped blank records have already advanced 'line', so later records keep their true
        // file lines.
        if (!allEmpty(rec.Fields))
            out.Records.push_back(std::move(rec));
    }
    // Empty input, or input holding only the byte-order mark, gives no records and no fault.
    return out;
}

std::string Csv_Record(const std::vector<std::string>& fields, char separator)
{
    std::string out;
    for (size_t f = 0; f < fields.size(); ++f) {
        if (f)
            out += separator;
        const std::string& v = fields[f];
        // Spaces or tabs at either end also force quotes. An empty field is written bare, as
        // nothing between separators.
        const bool quote = v.find_first_of(std::string{separator, '"', '\r', '\n'}) != std::string::npos
                           || (!v.empty() && (v.front() == ' ' || v.back() == ' ' || v.front() == '\t'
                                              || v.back() == '\t'));
        if (!quote) {
            out += v;
            continue;
        }
        out += '"';
        // Each quote is doubled, so a"b is written as "a""b".
        for (char c : v) {
            if (c == '"')
                out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
    return out;
}

std::string Csv_File(const std::vector<std::vector<std::string>>& records)
{
    std::string out(kBom);
    for (const auto& r : records)
        out += Csv_Record(r, ',');
    return out;
}

} // namespace fabrello
