/*
 * Reads and writes the program settings as XML through pugixml. Read loads the file, takes its
 * root element and pulls each value from a fixed wrapper child; a missing file or element falls
 * back to the member defaults. To_Xml builds the same tree under a Conf_Settings root. It leaves
 * out lasttelegram while all five telegram values equal a default-constructed AppSettings.
 * Save_Setting hands that text to Write_File_Atomic. The helpers flag and leaf are the read and
 * write sides of a single element.
 */
#include "shell/AppSettings.h"

#include "base/Xml.h"

namespace fabrello::shell {
namespace {

// Only the exact text "1" gives true: an absent element, "0", "true" or anything else gives false,
// which matches the "1"/"0" that To_Xml writes.
bool flag(const pugi::xml_node& parent, const char* name)
{
    auto text = Child_Text(parent, name);
    return text && *text == "1";
}

// An empty value is written as an element without content: <projectname/>.
void leaf(pugi::xml_node parent, const char* name, const std::string& value)
{
    pugi::xml_node node = parent.append_child(name);
    if (!value.empty())
        node.text().set(value.c_str());
}

} // namespace

AppSettings AppSettings::Read(const std::filesystem::path& file)
{
    AppSettings s;
    pugi::xml_document doc;
    // A file that cannot be loaded returns the default-constructed settings untouched, which is
    // how Read never fails.
    if (!Load_Xml_File(file, doc))
        return s;
    // The root is the first element of the document, whatever its name. A comment
    // before it (hand-made files) is skipped rather than taken for the root.
    pugi::xml_node root = doc.document_element();
    s.projectname = Child_Text(root.child("lastproj"), "projectname").value_or("");
    s.ipaddress = Child_Text(root.child("lastipadd"), "ipaddress").value_or("192.168.2.205");
    s.language = Child_Text(root.child("lastlang"), "language").value_or("English");
    pugi::xml_node internet = root.child("lastinternet");
    s.enable_internet = flag(internet, "enable_internet");
    s.enable_update = flag(internet, "enable_update");
    s.enable_jump_field_tables = flag(internet, "enable_jump_field_tables");
    s.Double_Click_Auto_Size = flag(internet, "Double_Click_Auto_Size");
    pugi::xml_node telegram = root.child("lasttelegram");
    const std::string source = Child_Text(telegram, "source").value_or("serial");
    // Any value other than "network" or "replay", an empty or misspelled one included, becomes
    // "serial". Only the three known sources survive a round trip.
    s.telegram_source = source == "network" || source == "replay" ? source : "serial";
    s.serial_port = Child_Text(telegram, "serialport").value_or("");
    s.network_host = Child_Text(telegram, "host").value_or("");
    s.network_port = Child_Text(telegram, "port").value_or("");
    s.replay_file = Child_Text(telegram, "replayfile").value_or("");
    return s;
}

std::string AppSettings::To_Xml() const
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Conf_Settings");
    leaf(root.append_child("lastproj"), "projectname", projectname);
    leaf(root.append_child("lastipadd"), "ipaddress", ipaddress);
    leaf(root.append_child("lastlang"), "language", language);
    pugi::xml_node internet = root.append_child("lastinternet");
    internet.append_child("enable_internet").text().set(enable_internet ? "1" : "0");
    internet.append_child("enable_update").text().set(enable_update ? "1" : "0");
    internet.append_child("enable_jump_field_tables").text().set(enable_jump_field_tables ? "1" : "0");
    internet.append_child("Double_Click_Auto_Size").text().set(Double_Click_Auto_Size ? "1" : "0");
    // Written once a telegram source was set: until then the file keeps the
    // form every earlier version wrote and reads.
    const AppSettings d;
    // The comparison is against a default-constructed object, so it follows the defaults in the
    // struct. Example: with source "serial" and all strings empty, no lasttelegram is written.
    // With serial_port "/dev/ttyUSB0" the element is written with all five children.
    if (telegram_source == d.telegram_source && serial_port.empty() && network_host.empty()
        && network_port.empty() && replay_file.empty())
        return Xml_To_String(doc);
    pugi::xml_node telegram = root.append_child("lasttelegram");
    // Every child is written, even an empty one. On reading, an empty source maps back to "serial"
    // and the other strings to "".
    leaf(telegram, "source", telegram_source);
    leaf(telegram, "serialport", serial_port);
    leaf(telegram, "host", network_host);
    leaf(telegram, "port", network_port);
    leaf(telegram, "replayfile", replay_file);
    return Xml_To_String(doc);
}

void AppSettings::Save_Setting(const std::filesystem::path& file) const
{
    // The whole text is built before the write starts, so a failure while building it leaves the
    // file as it was.
    Write_File_Atomic(file, To_Xml());
}

} // namespace fabrello::shell
