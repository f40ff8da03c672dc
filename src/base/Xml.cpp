#include "base/Xml.h"

#include "base/Error.h"

#include <sstream>

namespace fabrello {

XmlLoad Load_Xml_File(const std::filesystem::path& path, pugi::xml_document& doc)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {XmlLoad::Status::Missing, "The file " + path.string() + " does not exist"};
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

std::string Xml_To_String(const pugi::xml_document& doc)
{
    std::ostringstream out;
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return out.str();
}

void Save_Xml_File(const pugi::xml_document& doc, const std::filesystem::path& path, FileAccess access)
{
    Write_File_Atomic(path, Xml_To_String(doc), access);
}

std::optional<std::string> Child_Text(const pugi::xml_node& parent, const char* name)
{
    pugi::xml_node child = parent.child(name);
    if (!child)
        return std::nullopt;
    return std::string(child.text().get());
}

} // namespace fabrello
