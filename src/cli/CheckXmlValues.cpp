// The part of "check" that finds values XML cannot carry (control characters,
// bytes that are not UTF-8): the program reads such files, but every XML file
// it writes must be well-formed, so saving the file in its editor, an export
// that carries the value, or the update's hand-off file would be refused.
#include "cli/Check.h"

#include "base/Xml.h"
#include "base/XmlText.h"
#include "update/HandOff.h"

namespace fabrello::cli {
namespace {

// No file the program writes nests its elements more than a few levels; a
// deeper file was not written by it and is not walked further.
constexpr size_t kMaxDepth = 64;

void report(const std::string& where, const char* value, std::vector<std::string>& problems)
{
    const std::string problem = Xml_Text_Problem(value);
    if (!problem.empty())
        problems.push_back("the value of " + where + " holds " + problem
                           + ", which XML cannot carry: saving this file, or an export or update that "
                             "carries the value, would be refused");
}

// Visits every element below 'root' in document order without recursion: a
// hostile file may nest elements as deep as its size allows. The path of the
// element is one text that grows and shrinks with the walk.
void collect(const pugi::xml_node& root, std::vector<std::string>& problems)
{
    std::string path;
    std::vector<size_t> pathLength; // the length of 'path' above each open element
    bool tooDeep = false;
    pugi::xml_node node = root.first_child();
    while (node) {
        bool descended = false;
        if (node.type() == pugi::node_element) {
            if (pathLength.size() >= kMaxDepth) {
                tooDeep = true;
            } else {
                pathLength.push_back(path.size());
                if (!path.empty())
                    path += '/';
                path += node.name();
                for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
                    report(path + "@" + a.name(), a.value(), problems);
                if (node.first_child()) {
                    node = node.first_child();
                    descended = true;
                } else {
                    path.resize(pathLength.back());
                    pathLength.pop_back();
                }
            }
        } else if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
            report(path, node.value(), problems);
        }
        if (descended)
            continue;
        // On to the next sibling, closing the elements whose children are all seen.
        while (node && !node.next_sibling() && node.parent() != root) {
            node = node.parent();
            path.resize(pathLength.back());
            pathLength.pop_back();
        }
        node = node ? node.next_sibling() : node;
    }
    if (tooDeep)
        problems.push_back("its elements are nested more than " + std::to_string(kMaxDepth)
                           + " levels deep, deeper than any file the program writes; the values below that "
                             "depth were not checked");
}

// A file that is missing or not XML at all is the editor check's to report.
std::vector<std::string> valuesOf(const std::filesystem::path& file)
{
    std::vector<std::string> problems;
    pugi::xml_document doc;
    if (Load_Xml_File(file, doc))
        collect(doc, problems);
    return problems;
}

std::vector<std::string> parGen(const shell::Workspace& ws, const shell::MessageTable&)
{
    return valuesOf(ws.ParGen_File);
}
std::vector<std::string> topics(const shell::Workspace& ws, const shell::MessageTable&)
{
    return valuesOf(ws.MQTT_Set_Topic_File);
}
std::vector<std::string> access(const shell::Workspace& ws, const shell::MessageTable&)
{
    return valuesOf(ws.BACnet_Slave_File);
}
std::vector<std::string> enocean(const shell::Workspace& ws, const shell::MessageTable&)
{
    return valuesOf(ws.EnOcean_File);
}

// The hand-off file names the bank files by their full path.
std::vector<std::string> handOff(const shell::Workspace& ws, const shell::MessageTable&)
{
    const std::string path = update::Full_Path(ws.Project_Dir).string();
    const std::string problem = Xml_Text_Problem(path);
    if (problem.empty())
        return {};
    return {"the path of the configuration folder " + path + " holds " + problem
            + ", which the hand-off file cannot carry: the update would be refused"};
}

const CheckRegistration regParGen(11, "ParGen.xml", parGen);
const CheckRegistration regTopics(21, "MQTT_Set_Topic.xml", topics);
const CheckRegistration regAccess(31, "BACnet_Slave.xml", access);
const CheckRegistration regEnOcean(41, "EnOcean.xml", enocean);
const CheckRegistration regHandOff(90, "Ethernet_Update.xml", handOff);

} // namespace
} // namespace fabrello::cli
