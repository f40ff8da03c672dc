/*
 * Builds small commissioning configurations in memory and turns them into the three project files
 * that a test can load and lint. Config holds the devices with their EEP variables, the publish
 * and subscribe topic rows, and the parameter overrides. Write_Config renders each part as XML
 * text into a folder. Lint_Config writes into a fresh scratch folder, loads the files, builds the
 * data array map against the shipped catalogue and returns the findings. The catalogue is read on
 * first use and shared by all later calls.
 */
#pragma once
// Small configurations for the commissioning tests: a plain description of
// devices, topic rows and parameters, written as the three project files into
// a scratch folder, and the shipped EEP catalogue.
#include "TestSupport.h"

#include "commission/DataArrayMap.h"
#include "commission/Lint.h"
#include "commission/Project.h"
#include "enocean/Catalog.h"

#include <map>
#include <string>
#include <vector>

namespace fabrello::commission::test {

using fabrello::test::TempDir;

// The catalogue shipped with the program, read once.
inline const enocean::TCatalog_EnOcean& Shipped_Catalog()
{
    // The lambda runs once, on the first call; a function-local static is initialised only once,
    // even across threads. The object is allocated with new and never deleted, so the reference
    // stays valid for the whole process.
    static enocean::TCatalog_EnOcean* catalog = [] {
        auto* c = new enocean::TCatalog_EnOcean;
        c->Read_Cat_EnOcean_XML(FABRELLO_SOURCE_DIR "/resources/CAT_EnOcean/eep.xml");
        return c;
    }();
    return *catalog;
}

// The defaults describe one 8-bit variable at bit offset 16, placed at position 10. Row's default
// position is also "10", so a default row reads this variable.
struct Var {
    std::string Data = "Temperature";
    int Case = 0, BitOffs = 16, BitSize = 8, Position = 10, BitStart = 0;
};
struct Eep {
    // The defaults are RORG 165, FUNC 2, TYPE 5, and Clean names the same numbers explicitly.
    int Rorg = 165, Func = 2, Type = 5; // A5-02-05: case 0 is "Data telegram"
    std::vector<Var> Vars;
};
struct Device {
    std::string Id = "0x0182B1C4";
    std::vector<Eep> Eeps;
    std::vector<Eep> SmartAck;
};
struct Row {
    std::string Topic;
    std::string Type;
    std::string Dimension;
    std::string Position;
    std::string QoS = "1";
    bool OnTimer = false;
    std::string Time;

    // Type, dimension and position are kept as text and written into their attributes unescaped;
    // only the topic passes through Xml_Escape.
    Row(std::string topic, std::string type = "Int", std::string dimension = "1", std::string position = "10")
        : Topic(std::move(topic)), Type(std::move(type)), Dimension(std::move(dimension)),
          Position(std::move(position))
    {
    }
};

struct Config {
    std::vector<Device> Devices;
    std::vector<Row> Publish;
    std::vector<Row> Subscribe;
    // ParGen.xml elements; those not named here are written with sound values.
    std::map<std::string, std::string> Params;
    // When set, written as MQTT_Set_Topic.xml instead of the rows above.
    std::string Topics_File;
    bool No_ParGen = false;

    // One device with one variable at byte 10, published by one row, one
    // subscription at byte 100, and sound MQTT session settings: no findings.
    static Config Clean()
    {
        Config c;
        c.Devices = {Device{"0x0182B1C4", {Eep{165, 2, 5, {Var{}}}}, {}}};
        c.Publish = {Row{"plant/office/temperature"}};
        c.Subscribe = {Row{"plant/office/setpoint", "Int", "1", "100"}};
        return c;
    }
};

// Makes text safe inside a double-quoted attribute or element body; for example, a<"b" becomes
// a&lt;&quot;b&quot;. The apostrophe is left as is because every attribute here is quoted with
// double quotes.
inline std::string Xml_Escape(const std::string& s)
{
    std::string out;
    for (char ch : s) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        default: out += ch;
        }
    }
    return out;
}

// An empty list gives an empty string, so the enclosing list element is written empty.
inline std::string Eep_List_Xml(const std::vector<Eep>& eeps)
{
    std::string x;
    for (const auto& e : eeps) {
        x += "<RorgFuncType RorgNum=\"" + std::to_string(e.Rorg) + "\" FuncNum=\"" + std::to_string(e.Func)
             + "\" TypeNum=\"" + std::to_string(e.Type) + "\"><VariablesList>";
        for (const auto& v : e.Vars)
            x += "<Variable CaseInd=\"" + std::to_string(v.Case) + "\" Data=\"" + Xml_Escape(v.Data)
                 + "\" BitOffs=\"" + std::to_string(v.BitOffs) + "\" BitSize=\"" + std::to_string(v.BitSize)
                 + "\" Position=\"" + std::to_string(v.Position) + "\" BitStart=\""
                 + std::to_string(v.BitStart) + "\"/>";
        x += "</VariablesList></RorgFuncType>";
    }
    return x;
}

// Writes the configuration's three files into 'dir'.
inline void Write_Config(const Config& c, const std::filesystem::path& dir)
{
    std::string en = "<EnOcean><DevicesList>";
    for (const auto& d : c.Devices)
        en += "<Device Id=\"" + Xml_Escape(d.Id)
              + "\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" CMACAlg=\"0\" "
                "DataCript=\"0\" PTM=\"0\"><UnidirectionalList>"
              + Eep_List_Xml(d.Eeps) + "</UnidirectionalList><SmartACKList>" + Eep_List_Xml(d.SmartAck)
              + "</SmartACKList><Remote/></Device>";
    en += "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
    fabrello::test::Write_All(dir / "EnOcean.xml", en);

    std::string t = "<MQTT_Set_Topic><MQTT_Publish>";
    for (const auto& r : c.Publish)
        t += "<row Topic=\"" + Xml_Escape(r.Topic) + "\" Retained=\"N\" QoS=\"" + r.QoS + "\" DataType=\""
             + r.Type + "\" Dimension=\"" + r.Dimension + "\" Position=\"" + r.Position
             + "\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\""
             + (r.OnTimer ? "Y" : "N") + "\" Time=\"" + r.Time + "\" Mnemonic=\"\"/>";
    t += "</MQTT_Publish><MQTT_Subscribe>";
    for (const auto& r : c.Subscribe)
        t += "<row Topic=\"" + Xml_Escape(r.Topic) + "\" Retained=\"N\" QoS=\"" + r.QoS + "\" DataType=\""
             + r.Type + "\" Dimension=\"" + r.Dimension + "\" Position=\"" + r.Position
             + "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" Template=\"$VALUE$\" Mnemonic=\"\"/>";
    t += "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
    // A non-empty Topics_File replaces the generated text completely, and the rows are then
    // ignored; this lets a test supply any content it likes.
    fabrello::test::Write_All(dir / "MQTT_Set_Topic.xml", c.Topics_File.empty() ? t : c.Topics_File);

    // The defaults are filled in first. Each entry in Params then replaces the default with the
    // same key or adds a new element.
    std::map<std::string, std::string> p = {
        {"MQTT_Server_URL", "127.0.0.1"}, {"MQTT_Server_Port", "1883"}, {"MQTT_Client_ID", "converter-1"},
        {"MQTT_Keep_Alive", "60"},        {"MQTT_Clean_Session", "1"},  {"MQTT_WillFlag", "0"},
        {"TLS_Enable", "0"},
    };
    for (const auto& [k, v] : c.Params)
        p[k] = v;
    std::string g = "<Par_Gen>";
    // std::map iterates in key order, so the elements come out sorted by name rather than in the
    // order they were added. Keys become element names without escaping.
    for (const auto& [k, v] : p)
        g += "<" + k + ">" + Xml_Escape(v) + "</" + k + ">";
    g += "</Par_Gen><!--SW_VERSION = 1.001-->";
    // No_ParGen skips only this file; EnOcean.xml and MQTT_Set_Topic.xml are still written.
    if (!c.No_ParGen)
        fabrello::test::Write_All(dir / "ParGen.xml", g);
}

// Writes the configuration and lints it at 'now'.
inline std::vector<Finding> Lint_Config(const Config& c, std::time_t now = std::time(nullptr))
{
    TempDir dir;
    Write_Config(c, dir.path());
    ProjectFiles files = Load_Project_Files(dir.path());
    DataArrayMap map = Build_Data_Array_Map(files, Shipped_Catalog());
    // The caller can pass a fixed time as 'now', so checks that depend on time give repeatable
    // findings; by default it is the current time.
    return Lint_Project(files, map, now);
}

} // namespace fabrello::commission::test
