#include "base/RawXml.h"

namespace fabrello {

void Append_Xml_Attribute_Value(std::string& out, std::string_view value)
{
    // The DOM holds C strings: a value ends at its first NUL there too.
    value = value.substr(0, value.find('\0'));
    size_t plain = 0; // start of the run of characters written as they are
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char ch = static_cast<unsigned char>(value[i]);
        if (ch >= 32 && ch != '&' && ch != '<' && ch != '"')
            continue;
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

void Append_Xml_Attribute(std::string& out, std::string_view name, std::string_view value)
{
    out += ' ';
    out += name;
    out += "=\"";
    Append_Xml_Attribute_Value(out, value);
    out += '"';
}

} // namespace fabrello
