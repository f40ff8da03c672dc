#pragma once
// Text encodings. Inside the program text is UTF-8; where the device or a file
// format counts characters or takes the low 8 bits of a character, a character
// is a UTF-16 code unit (the unit the original device tools counted in).
#include <cstdint>
#include <string>
#include <string_view>

namespace fabrello {

std::u16string Utf8_To_Utf16(std::string_view utf8);
std::string Utf16_To_Utf8(std::u16string_view utf16);

// The first 'count' UTF-16 code units of a UTF-8 text, as UTF-8 (a surrogate pair
// cut in half is dropped).
std::string Utf16_Left(std::string_view utf8, size_t count);

// Windows-1252 ("ANSI") conversions. Characters that code page lacks become '?'.
std::string Cp1252_To_Utf8(std::string_view bytes);
std::string Utf8_To_Cp1252(std::string_view utf8);

// Decodes a text file's bytes: a byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE; without one the bytes are Windows-1252.
std::string Decode_Text_File(std::string_view bytes);

// Blanks and control characters (code <= 32) removed at both ends.
std::string_view Trim(std::string_view s);

// ASCII-only case-insensitive comparison.
bool Equal_Ignore_Ascii_Case(std::string_view a, std::string_view b);
// True when 'text' ends in 'suffix', ASCII letters compared without case.
bool Ends_With_Ignore_Ascii_Case(std::string_view text, std::string_view suffix);
// A copy with the ASCII letters a-z in upper case; other bytes stay as they are.
std::string Upper_Ascii(std::string_view s);

// A text for one line of output: in double quotes, with backslash, quote, CR,
// LF, tab and NUL written as \\, \", \r, \n, \t and \0.
std::string Quoted_One_Line(std::string_view text);

// "0x" followed by upper-case hexadecimal digits, at least two.
std::string Hex_Display(int64_t value);

// "0x" followed by at least 'digits' upper-case hexadecimal digits, zeros in
// front: hex(0x7000) is "0x07000", an address in the converter's memory.
std::string hex(uint64_t value, int digits = 5);

} // namespace fabrello
