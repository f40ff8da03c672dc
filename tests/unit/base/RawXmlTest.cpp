/*
 * Checks that Append_Xml_Attribute, which writes an attribute straight into a string, gives the
 * same bytes as building a pugixml document and serializing it with Xml_To_String. It also checks
 * that values XML cannot hold, such as control characters, malformed UTF-8 and U+FFFE or U+FFFF,
 * make both paths throw an Error that differs only in how the attribute is named. Xml_Text_Problem
 * must report each such value with the byte offset of the first bad byte.
 */
#include "base/RawXml.h"
#include "base/Error.h"
#include "base/Xml.h"
#include "base/XmlText.h"

#include <gtest/gtest.h>

namespace fabrello {
namespace {

// The direct writer must give the very bytes the DOM writer gives.
std::string viaDom(const std::string& value)
{
    pugi::xml_document doc;
    doc.append_child("r").append_attribute("a").set_value(value.c_str());
    return Xml_To_String(doc);
}

std::string direct(const std::string& value)
{
    // The direct writer appends its own leading blank and attribute, and the "/>" closes the
    // element as the DOM writer does for an empty element.
    std::string out = "<r";
    Append_Xml_Attribute(out, "a", value);
    return out + "/>";
}

TEST(RawXml, AttributeValuesAreEscapedExactlyAsTheDomWriterDoes)
{
    std::vector<std::string> values = {
        "", "plain", " blanks kept ", "a&b<c>d\"e'f", "line1\r\nline2\ttab",
        "&amp; already", "Grüße €", "$VALUE$", "\xF0\x9F\x98\x80 \x7F \xC2\x85",
    };
    // Tab, LF and CR, then every byte from 32 through 127, so each printable ASCII character and
    // DEL pass through both escapers.
    std::string every = "\t\n\r";
    for (int ch = 32; ch < 128; ++ch)
        every += char(ch);
    values.push_back(every);
    for (const auto& v : values)
        EXPECT_EQ(direct(v), viaDom(v)) << v;
    // The 8-byte value matches the DOM writer given "cut", so the direct writer stops at the
    // embedded NUL just as set_value on a C string does.
    EXPECT_EQ(direct(std::string("cut\0here", 8)), viaDom("cut"));
}

// A value XML cannot carry is refused by both writers, naming where it is:
// a written file must be well-formed.
TEST(RawXml, ValuesXmlCannotCarryAreRefusedByBothWriters)
{
    const struct {
        const char* value;
        const char* said;
    } cases[] = {
        {"a\x01" "b", "a control character (0x01) at byte 1"},
        {"\x1f", "a control character (0x1F) at byte 0"},
        {"x\x1b[0m", "a control character (0x1B) at byte 1"},
        {"Gr\xFC\xDF" "e", "bytes that are not UTF-8 (0xFC) at byte 2"},  // Windows-1252, not UTF-8
        {"end\xC3", "bytes that are not UTF-8 (0xC3) at byte 3"},       // cut sequence
        {"\xC0\x80", "bytes that are not UTF-8 (0xC0) at byte 0"},      // overlong NUL
        {"\xED\xA0\x80", "bytes that are not UTF-8 (0xED) at byte 0"},  // a UTF-16 surrogate
        {"\xF4\x90\x80\x80", "bytes that are not UTF-8 (0xF4) at byte 0"}, // past U+10FFFF
        {"ok\xEF\xBF\xBE", "the non-character U+FFFE at byte 2"},
        {"\xEF\xBF\xBF", "the non-character U+FFFF at byte 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Xml_Text_Problem(c.value), c.said) << c.value;
        for (bool dom : {false, true}) {
            try {
                dom ? viaDom(c.value) : direct(c.value);
                ADD_FAILURE() << c.value << " was written";
            } catch (const Error& e) {
                // The DOM path names the attribute as element@attribute, while the direct path
                // uses the attribute name alone.
                const std::string where = dom ? "The value of r@a holds " : "The value of a holds ";
                EXPECT_EQ(std::string(e.what()), where + c.said + ", which XML cannot carry. Nothing was written.");
            }
        }
    }
}

} // namespace
} // namespace fabrello
