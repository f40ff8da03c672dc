/*
 * Reads the two sections of a BACnet_Slave.xml document into SlaveRow lists, from a file or from
 * text, under a SlavePolicy that sets the required attributes and the row limit. Both entry points
 * parse with pugixml and pass the document to readDocument, which reads the read section and then
 * the write section. A fault stops reading and is reported in Problem, and the rows taken before
 * it stay.
 */
#include "bacnet/SlaveFile.h"

#include "base/Xml.h"

#include <pugixml.hpp>

#include <cstring>

namespace fabrello::bacnet {
namespace {

// Reads one section into 'rows'; false (with the problem set) at a fault.
bool readSection(const pugi::xml_node& root, const char* name, const SlavePolicy& policy,
                 const std::string& source, std::vector<SlaveRow>& rows, std::string& problem)
{
    pugi::xml_node section = root.child(name);
    if (!section) {
        problem = "The file " + source + " has no section " + name;
        return false;
    }
    int r = 0;
    for (pugi::xml_node node : section.children()) {
        // A negative maxRows means no limit; child nodes past the limit are skipped without a
        // problem.
        if (policy.maxRows >= 0 && r >= policy.maxRows)
            break;
        ++r;
        SlaveRow row;
        // One pass over the row's attributes (the first of a name counts); files
        // written by the program hold them in column order, tried first.
        int hint = col::Data_Type;
        for (pugi::xml_attribute a : node.attributes()) {
            for (int k = 0; k < col::Count - 1; ++k) {
                // The search starts at the column after the last match and wraps around, so
                // attributes in column order each match on the first comparison; unknown names
                // match nothing and are ignored.
                const int c = col::Data_Type + (hint - col::Data_Type + k) % (col::Count - 1);
                if (std::strcmp(Slave_Attributes[c], a.name()) == 0) {
                    // A repeated name keeps its first value but still moves the hint.
                    if (!row.values[size_t(c)])
                        row.values[size_t(c)] = a.value();
                    hint = c + 1 < col::Count ? c + 1 : int(col::Data_Type);
                    break;
                }
            }
        }
        // A faulty row is refused whole, so a reader gets only complete rows.
        for (int c = col::Data_Type; c < col::Count; ++c) {
            if (policy.required[size_t(c)] && !row.values[size_t(c)]) {
                problem = "Row " + std::to_string(r) + " of " + name + " in the file " + source
                          + " has no attribute " + Slave_Attributes[c];
                return false;
            }
        }
        rows.push_back(std::move(row));
    }
    return true;
}

SlaveRead readDocument(const pugi::xml_document& doc, const SlavePolicy& policy, const std::string& source)
{
    SlaveRead out;
    out.Exists = true;
    pugi::xml_node root = doc.first_child();
    if (readSection(root, Slave_Read_Section, policy, source, out.read, out.Problem))
        readSection(root, Slave_Write_Section, policy, source, out.write, out.Problem);
    return out;
}

} // namespace

SlavePolicy Slave_Editor_Policy(int tableRows)
{
    // The flags are indexed by column, and the first and seventh are not required. tableRows
    // becomes the row limit.
    return {{false, true, true, true, true, true, false, true}, tableRows};
}

SlaveRead Read_Slave_File(const std::filesystem::path& file, const SlavePolicy& policy)
{
    std::error_code ec;
    // An error while checking counts as a missing file.
    if (!std::filesystem::exists(file, ec))
        return {};
    pugi::xml_document doc;
    if (XmlLoad load = Load_Xml_File(file, doc); !load) {
        SlaveRead out;
        out.Exists = true;
        out.Problem = load.Problem;
        return out;
    }
    return readDocument(doc, policy, file.string());
}

SlaveRead Read_Slave_Xml(std::string_view xml, const SlavePolicy& policy, const std::string& name)
{
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!r) {
        SlaveRead out;
        out.Exists = true;
        // The offset counts bytes into 'xml'.
        out.Problem = "The file " + name + " is not valid XML (" + std::string(r.description()) + " at offset "
                      + std::to_string(r.offset) + ")";
        return out;
    }
    return readDocument(doc, policy, name);
}

} // namespace fabrello::bacnet
