/*
 * Reads and writes replay captures. Read_Replay asks Is_Binary_Capture first and keeps binary
 * content whole in Raw. Text content is split at '\n' and stripped of comments and outer blanks.
 * Each remaining line is checked for a leading time word, and the rest goes to Parse_Hex, giving
 * one ReplayLine per non-empty line.
 */
#include "esp3/ReplayFile.h"

#include "base/Error.h"

#include <charconv>
#include <cstdio>

namespace fabrello::esp3 {
namespace {

// Returns -1 for any character that is not a hexadecimal digit; both letter cases are accepted.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

bool Is_Binary_Capture(std::string_view content)
{
    // Bytes 0x80 and above count as text. Empty content gives false and reads as a text replay
    // with no lines.
    for (char ch : content) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n') || c == 0x7F)
            return true;
    }
    return false;
}

bool Parse_Hex(std::string_view text, std::vector<uint8_t>& out, std::string& error)
{
    // high holds the first digit of a pair, or -1 between pairs; a blank while it is set means a
    // split pair such as "5 5". "550A" and "55 0A" both give 0x55, 0x0A, appended to out without
    // clearing it.
    int high = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (isBlank(c)) {
            if (high >= 0) {
                error = "a byte needs two hexadecimal digits";
                return false;
            }
            continue;
        }
        const int d = hexDigit(c);
        if (d < 0) {
            error = std::string("'") + c + "' is not a hexadecimal digit";
            return false;
        }
        if (high < 0) {
            high = d;
        } else {
            out.push_back(uint8_t(high << 4 | d));
            high = -1;
        }
    }
    if (high >= 0) {
        error = "a byte needs two hexadecimal digits";
        return false;
    }
    return true;
}

Replay Read_Replay(std::string_view content)
{
    Replay r;
    if (Is_Binary_Capture(content)) {
        r.Binary = true;
        r.Raw.assign(content.begin(), content.end());
        return r;
    }
    std::optional<uint64_t> lastTime;
    size_t lineNo = 0;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t end = content.find('\n', pos);
        if (end == std::string_view::npos)
            end = content.size();
        std::string_view line = content.substr(pos, end - pos);
        // Past the last '\n', pos becomes size()+1 and ends the loop, so a final newline adds no
        // line.
        pos = end + 1;
        ++lineNo;
        if (size_t hash = line.find('#'); hash != std::string_view::npos)
            line = line.substr(0, hash);
        while (!line.empty() && isBlank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && isBlank(line.back()))
            line.remove_suffix(1);
        if (line.empty())
            continue;
        auto fail = [&](const std::string& why) {
            throw Error("Replay file, line " + std::to_string(lineNo) + ": " + why);
        };
        ReplayLine out;
        out.Line = lineNo;
        // A first word ending in "ms" is the time.
        const size_t wordEnd = std::min(line.find_first_of(" \t"), line.size());
        const std::string_view word = line.substr(0, wordEnd);
        // A bare "ms" falls through to Parse_Hex and fails on 'm'. The time must be
        // blank-separated: in "1500ms55" the word ends in "55", not "ms".
        if (word.size() > 2 && word.substr(word.size() - 2) == "ms") {
            const std::string_view digits = word.substr(0, word.size() - 2);
            uint64_t t = 0;
            // from_chars takes no sign and rejects values beyond uint64_t.
            auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), t);
            if (ec != std::errc() || p != digits.data() + digits.size())
                fail("'" + std::string(word) + "' is not a time in milliseconds");
            // Equal times pass; lines without a time neither check nor update lastTime.
            if (lastTime && t < *lastTime)
                fail("the time " + std::to_string(t) + " ms lies before the time of an earlier line ("
                     + std::to_string(*lastTime) + " ms)");
            lastTime = t;
            out.Time_Ms = t;
            line.remove_prefix(wordEnd);
        }
        std::string error;
        if (!Parse_Hex(line, out.Bytes, error))
            fail(error);
        // Catches a line holding only a time word.
        if (out.Bytes.empty())
            fail("no frame bytes after the time");
        r.Lines.push_back(std::move(out));
    }
    return r;
}

std::string Replay_Line(std::span<const uint8_t> frame, std::optional<uint64_t> timeMs)
{
    std::string s;
    // Without a time, the empty s suppresses the leading blank. Example: {0x55, 0x0A} with 1500
    // gives "1500ms 55 0A".
    if (timeMs)
        s = std::to_string(*timeMs) + "ms";
    char buf[4];
    for (uint8_t b : frame) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!s.empty())
            s += ' ';
        s += buf;
    }
    return s;
}

} // namespace fabrello::esp3
