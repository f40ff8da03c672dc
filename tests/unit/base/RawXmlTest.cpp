#include "base/RawXml.h"
#include "base/Xml.h"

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
    std::string out = "<r";
    Append_Xml_Attribute(out, "a", value);
    return out + "/>";
}

TEST(RawXml, AttributeValuesAreEscapedExactlyAsTheDomWriterDoes)
{
    std::vector<std::string> values = {
        "", "plain", " blanks kept ", "a&b<c>d\"e'f", "line1\r\nline2\ttab",
        "&amp; already", "Grüße €", "\x01\x1f", "$VALUE$",
    };
    std::string every;
    for (int ch = 1; ch < 128; ++ch)
        every += char(ch);
    values.push_back(every);
    for (const auto& v : values)
        EXPECT_EQ(direct(v), viaDom(v)) << v;
    EXPECT_EQ(direct(std::string("cut\0here", 8)), viaDom("cut"));
}

} // namespace
} // namespace fabrello
