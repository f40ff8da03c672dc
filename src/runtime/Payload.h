#pragma once
// The text of MQTT messages: a value of the data array rendered by its data
// type into a template, and a received message matched against a template
// and turned back into the bytes of a value. "$VALUE$" is the only keyword.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace fabrello::runtime {

// The data type codes of bank 3.
enum class ValueType : uint8_t { String = 0, Int = 1, Float = 2, Base64 = 3 };

inline constexpr std::string_view kValueKeyword = "$VALUE$";

// True when a value of 'type' can be 'length' bytes long: Int 1 ... 8,
// Float 4 or 8, String and Base64 at least 1.
bool Valid_Length(ValueType type, size_t length);

// Appends the text of 'bytes' (a value of the type, Valid_Length) to 'out':
// Int the unsigned little-endian integer in decimal; Float the IEEE 754
// little-endian number (4 or 8 bytes) as the shortest text that reads back
// to the same value; String the bytes up to the first 0 byte; Base64 all
// bytes in base64 (standard alphabet, padded).
void Render_Value(ValueType type, std::span<const uint8_t> bytes, std::string& out);

// Appends 'templ' with every "$VALUE$" replaced by the rendered value.
void Render_Payload(std::string_view templ, ValueType type, std::span<const uint8_t> bytes,
                    std::string& out);

// The value text of 'message' under 'templ': the message must be the
// template's literal text with the same text standing at every "$VALUE$".
// nullopt when the message does not match or the template has no keyword.
std::optional<std::string_view> Match_Template(std::string_view templ, std::string_view message);

enum class ParseStatus : uint8_t { Ok, NotANumber, OutOfRange };

// Turns a value text into the 'out.size()' bytes of a value of 'type':
// Int a decimal integer (blanks around it allowed) from -2^(8n-1) to
// 2^(8n)-1, negative values as two's complement; Float a decimal number
// as float (4 bytes) or double (8 bytes), out of range when it does not
// fit; String the text's bytes followed by 0 bytes, out of range when
// longer than the value; Base64 text that decodes to exactly the value's
// length (NotANumber when it is no base64).
ParseStatus Parse_Value(ValueType type, std::string_view text, std::span<uint8_t> out);

// Standard base64 with padding, and its strict reading (nullopt for any
// character outside the alphabet or wrong padding).
std::string Base64_Encode(std::span<const uint8_t> bytes);
std::optional<std::string> Base64_Decode(std::string_view text);

} // namespace fabrello::runtime
