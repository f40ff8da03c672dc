#include "base/RawXml.h"

#include "base/Error.h"
#include "base/Xml.h"
#include "base/XmlText.h"

namespace fabrello {

namespace {

// Throws naming the attribute (when known) and the character XML cannot carry.
[[noreturn]] void refuse(std::string_view name, std::string_view value)
{
    throw Error("The value of " + (name.empty() ? std::string("an attribute") : std::string(name)) + " holds "
                + Xml_Text_Problem(value) + ", which XML cannot carry. Nothing was written.");
}

void appendValue(std::string& out, std::string_view name, std::string_view value)
{
    // The DOM holds C strings: a value ends at its first NUL there too.
    value = value.substr(0, value.find('\0'));
    size_t plain = 0; // start of the run of characters written as they are
    bool checked = false; // the whole value was found to be good UTF-8
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(value[i]);
        if (ch >= 0x80 && !checked) {
            if (!Xml_Text_Problem(value).empty())
                refuse(name, value);
            checked = true;
        }
        if (ch >= 32 && ch != '&' && ch != '<' && ch != '"')
            continue;
        if (ch != '\t' && ch != '\n' && ch != '\r' && ch < 32)
            refuse(name, value);
        out.append(value.data() + plain, i - plain);
        plain = i + 1;
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += "&#";
            out += char('0' + ch / 10);
            out += char('0' + ch % 10);
            out += ';';
        }
    }
    out.append(value.data() + plain, value.size() - plain);
}

} // namespace

void Append_Xml_Attribute_Value(std::string& out, std::string_view value)
{
    appendValue(out, {}, value);
}

void Append_Xml_Attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    appendValue(out, name, value);
    out += '"';
}

} // namespace fabrello
