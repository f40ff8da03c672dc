/*
 * Converts text to 32- or 64-bit integers through one parser, parse. The Try_ forms return its
 * result as it is, and the other two put the caller's default in place of nullopt.
 */
#include "base/IntFromText.h"

namespace fabrello {
namespace {

// Parses with 'bits' of width (32 or 64). Returns the value as a 64-bit integer
// already wrapped to the requested width.
std::optional<int64_t> parse(std::string_view s, int bits)
{
    size_t i = 0;
    // Only leading spaces are skipped; a tab fails the conversion.
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    bool hex = false;
    // The sign comes before the prefix, so "-$10" is taken and "$-10" is not. A lone "0" stays
    // decimal, since the two-character check needs a second character.
    if (i < s.size() && (s[i] == '$' || s[i] == 'x' || s[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;

    if (hex) {
        uint64_t value = 0;
        int digits = 0;
        for (; i < s.size(); ++i) {
            char c = s[i];
            unsigned d;
            if (c >= '0' && c <= '9')
                d = unsigned(c - '0');
            else if (c >= 'a' && c <= 'f')
                d = unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                d = unsigned(c - 'A' + 10);
            else
                return std::nullopt;
            if (value == 0 && d == 0)
                continue; // leading zeros never overflow
            // At most bits/4 significant digits are allowed, eight for 32 bits, so "0x1FFFFFFFF"
            // fails.
            if (++digits > bits / 4)
                return std::nullopt;
            value = (value << 4) | d;
        }
        int64_t result;
        if (bits == 32)
            result = int32_t(uint32_t(value));
        else
            result = int64_t(value);
        // A negative hexadecimal value is the two's complement of the bit pattern in its width:
        // "-0x1" gives -1.
        if (negative)
            result = bits == 32 ? int64_t(int32_t(uint32_t(0) - uint32_t(result)))
                                : int64_t(uint64_t(0) - uint64_t(result));
        return result;
    }

    // Decimal: accumulate as a magnitude and check the signed range of the width.
    const uint64_t limit = bits == 32 ? (negative ? 2147483648ull : 2147483647ull)
                                      : (negative ? 9223372036854775808ull : 9223372036854775807ull);
    uint64_t value = 0;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c < '0' || c > '9')
            return std::nullopt;
        unsigned d = unsigned(c - '0');
        // Refuses the digit when value*10+d would pass the limit. For 32 bits, "2147483648" fails
        // at its last digit, since 214748364 > (2147483647-8)/10 = 214748363. "-2147483648" passes
        // against its limit, which is one higher.
        if (value > (limit - d) / 10)
            return std::nullopt;
        value = value * 10 + d;
    }
    if (negative)
        return int64_t(uint64_t(0) - value);
    return int64_t(value);
}

} // namespace

std::optional<int32_t> Try_Int_From_Text(std::string_view text)
{
    auto v = parse(text, 32);
    if (!v)
        return std::nullopt;
    return int32_t(*v);
}

std::optional<int64_t> Try_Int64_From_Text(std::string_view text)
{
    return parse(text, 64);
}

int32_t Int_From_Text(std::string_view text, int32_t defaultValue)
{
    return Try_Int_From_Text(text).value_or(defaultValue);
}

int64_t Int64_From_Text(std::string_view text, int64_t defaultValue)
{
    return Try_Int64_From_Text(text).value_or(defaultValue);
}

} // namespace fabrello
