#pragma once
// What an XML 1.0 document can carry. Every XML file the program writes must be
// well-formed: the writers (Xml_To_String, Append_Xml_Attribute, the GSDML
// writer) refuse a value with such a character, naming where it is, and
// `fabrello-cli check` reports such values before a save or export meets them.
#include <string>
#include <string_view>

namespace fabrello {

// Why 'text' cannot stand in an XML 1.0 document, or an empty string when it
// can: a control character other than tab, line feed and carriage return
// (also not as a character reference), bytes that are not UTF-8, or one of the
// non-characters U+FFFE and U+FFFF. Names the first such character and its
// byte offset, for example "a control character (0x01) at byte 4".
std::string Xml_Text_Problem(std::string_view text);

} // namespace fabrello
