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

void collect(const pugi::xml_node& node, const std::string& path, std::vector<std::string>& problems)
{
    auto report = [&](const std::string& where, const char* value) {
        const std::string problem = Xml_Text_Problem(value);
        if (!problem.empty())
            problems.push_back("the value of " + where + " holds " + problem
                               + ", which XML cannot carry: saving this file, or an export or update that "
                                 "carries the value, would be refused");
    };
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        report(path + "@" + a.name(), a.value());
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_element)
            collect(child, path.empty() ? std::string(child.name()) : path + "/" + child.name(), problems);
        else if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            report(path, child.value());
    }
}

// A file that is missing or not XML at all is the editor check's to report.
std::vector<std::string> valuesOf(const std::filesystem::path& file)
{
    std::vector<std::string> problems;
    pugi::xml_document doc;
    if (Load_Xml_File(file, doc))
        collect(doc, "", problems);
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
