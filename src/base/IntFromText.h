#pragma once
// The integer conversion used wherever a text becomes a number with a default:
// optional leading blanks, an optional sign, then decimal digits, or hexadecimal
// digits (either case) after "$", "x", "X", "0x" or "0X". Anything else, trailing
// blanks included, gives the default. Decimal values must fit the signed range;
// a hexadecimal value that fits the width is taken as a bit pattern
// ("0xFFFFFFFF" is -1 for the 32-bit form).
#include <cstdint>
#include <optional>
#include <string_view>

namespace fabrello {

// Returns the value, or nullopt when the text does not convert.
std::optional<int32_t> Try_Int_From_Text(std::string_view text);
std::optional<int64_t> Try_Int64_From_Text(std::string_view text);

int32_t Int_From_Text(std::string_view text, int32_t defaultValue);
int64_t Int64_From_Text(std::string_view text, int64_t defaultValue);

} // namespace fabrello
