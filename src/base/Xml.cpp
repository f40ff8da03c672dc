/*
 * Loads XML files into pugixml documents and reports a missing or malformed file as a status or as
 * an Error. Before any document is serialized, every attribute, text and comment in it passes
 * through Xml_Text_Problem, and the first value XML 1.0 cannot carry raises an Error naming its
 * path. Xml_Text_Problem walks UTF-8 by hand, checking control bytes, sequence shape, overlong
 * forms, surrogates, range and two non-characters. Save_Xml_File serializes through Xml_To_String
 * and then hands the text to Write_File_Atomic.
 */
#include "base/Xml.h"
#include "base/XmlText.h"

#include "base/Error.h"

#include <cstdint>
#include <sstream>

namespace fabrello {

XmlLoad Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& doc)
{
    // With the error_code overload, a path that cannot be examined counts as Missing instead of
    // throwing.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {XmlLoad::Status::Missing, "The file " + path.string() + " does not exist"};
    // encoding_auto lets pugixml pick the encoding from a byte-order mark or the declaration.
    pugi::xml_parse_result r = doc.load_file(path.c_str(), kXmlParseOptions, pugi::encoding_auto);
    if (!r)
        return {XmlLoad::Status::Malformed, "The file " + path.string() + " is not valid XML ("
                                                + r.description() + " at offset " + std::to_string(r.offset)
                                                + ")"};
    return {};
}

void Load_Xml_File_Or_Throw(const std::filesystem::path& path, pugi::xml_document& doc)
{
    if (XmlLoad load = Load_Xml_File(path, doc); !load)
        throw Error(load.Problem);
}

namespace {

std::string hexByte(unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    // The high nibble comes first: byte 31 gives "0x1F".
    return std::string("0x") + digits[c >> 4] + digits[c & 15];
}

// Throws when a value in the tree below 'node' cannot be written; 'path' names
// the node ("Par_Gen/PROFINET_NAME_STA", "Row@Topic").
void checkValues(const pugi::xml_node& node, const std::string& path)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
        const std::string problem = Xml_Text_Problem(a.value());
        if (!problem.empty())
            throw Error("The value of " + path + "@" + a.name() + " holds " + problem
                        + ", which XML cannot carry. Nothing was written.");
    }
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element) {
            // The top element is named alone, and deeper ones are joined with "/", as in
            // "Par_Gen/PROFINET_NAME_STA".
            checkValues(child, path.empty() ? std::string(child.name()) : path + "/" + child.name());
            continue;
        }
        const std::string problem = Xml_Text_Problem(child.value());
        if (!problem.empty())
            throw Error("The " + std::string(child.type() == pugi::node_comment ? "comment" : "value") + " of "
                        + (path.empty() ? std::string("the document") : path) + " holds " + problem
                        + ", which XML cannot carry. Nothing was written.");
    }
}

} // namespace

std::string Xml_Text_Problem(std::string_view t)
{
    size_t i = 0;
    while (i < t.size()) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        if (c < 0x80) {
            // Tab, LF and CR pass; 0x7F is not below 0x20 and passes too.
            if (c < 0x20 && c != '\t' && c != '\n' && c != '\r')
                return "a control character (" + hexByte(c) + ") at byte " + std::to_string(i);
            ++i;
            continue;
        }
        const std::string notUtf8 = "bytes that are not UTF-8 (" + hexByte(c) + ") at byte " + std::to_string(i);
        size_t length = 0;
        uint32_t cp = 0, least = 0;
        // 'least' is the smallest code point each length may encode. A stray continuation byte
        // (10xxxxxx) matches no lead pattern and is refused.
        if ((c & 0xE0) == 0xC0) {
            length = 2, cp = c & 0x1F, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, cp = c & 0x0F, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, cp = c & 0x07, least = 0x10000;
        } else {
            return notUtf8;
        }
        // A sequence cut off by the end of the text.
        if (i + length > t.size())
            return notUtf8;
        for (size_t k = 1; k < length; ++k) {
            const unsigned char cc = static_cast<unsigned char>(t[i + k]);
            if ((cc & 0xC0) != 0x80)
                return notUtf8;
            // E2 82 AC builds 0x2, then 0x82, then 0x20AC, which is at least 0x800 and is kept; C0
            // 80 builds 0, which is below 0x80 and is refused as overlong.
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return notUtf8;
        if (cp == 0xFFFE || cp == 0xFFFF)
            return std::string("the non-character U+") + (cp == 0xFFFE ? "FFFE" : "FFFF") + " at byte "
                   + std::to_string(i);
        i += length;
    }
    return {};
}

// A value XML cannot carry is refused, naming the element (and attribute):
// every XML file written is well-formed.
std::string Xml_To_String(const pugi::xml_document& doc)
{
    // The check runs before serializing, so a refused document yields no text at all.
    checkValues(doc, "");
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void Save_Xml_File(const pugi::xml_document& doc, const std::filesystem::path& path, FileAccess access)
{
    // An Error from Xml_To_String leaves before Write_File_Atomic is reached, so the file on disk
    // stays as it was.
    Write_File_Atomic(path, Xml_To_String(doc), access);
}

std::optional<std::string> Child_Text(const pugi::xml_node& parent, const char* name)
{
    pugi::xml_node child = parent.child(name);
    if (!child)
        return std::nullopt;
    // An element without text yields an empty string, not nullopt.
    return std::string(child.text().get());
}

} // namespace fabrello
