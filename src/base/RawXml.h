#pragma once
// Direct writing of the program's flat table files (a root, sections, rows of
// attributes), byte for byte as Xml_To_String writes the same document, without
// building a DOM first: saving a full table then costs about as much as writing
// the bytes.
#include <string>
#include <string_view>

namespace fabrello {

// Appends 'value' escaped as the DOM writer escapes an attribute value in double
// quotes: "&", "<" and '"' as entities, tab, line feed and carriage return as
// "&#NN;" (two digits); everything else, ">" and "'" included, as it is.
// Throws fabrello::Error for a value XML cannot carry (Xml_Text_Problem: other
// control characters, bytes that are not UTF-8), naming the attribute.
void Append_Xml_Attribute_Value(std::string& out, std::string_view value);

// Appends ' name="value"' with the value escaped as above.
void Append_Xml_Attribute(std::string& out, std::string_view name, std::string_view value);

} // namespace fabrello
