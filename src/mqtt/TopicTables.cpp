#include "mqtt/TopicTables.h"

#include "base/Error.h"
#include "base/Xml.h"
#include "shell/TableHelpers.h"

#include "base/RawXml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>

namespace fabrello::mqtt {
namespace {

// How a column is loaded and saved.
enum class Load { Required, Optional, DefaultN, Empty, ResetN };

struct ColumnSpec {
    int col;
    ColumnKind kind;
    bool shown;
    int header;       // message index of the header text
    int hint;         // message index of the header hint
    const char* attr; // attribute in the file, nullptr when never saved
    Load load;
};

const std::vector<std::string> kQoS = {"0", "1", "2"};
const std::vector<std::string> kTypes = {"Int", "Float", "String", "Base64"};
const std::vector<std::string> kEthTypes = {"TCP", "UDP"};

std::vector<std::string> channelValues()
{
    std::vector<std::string> v;
    for (int i = 0; i <= 63; ++i)
        v.push_back(std::to_string(i));
    v.push_back("All");
    return v;
}

// In column order; the file's attribute order is fileOrder() below.
const std::vector<ColumnSpec>& publishSpec()
{
    static const std::vector<ColumnSpec> layout = {
        {pub::Topic, ColumnKind::Text, true, 1415, 1419, "Topic", Load::Required},
        {pub::Retained, ColumnKind::CheckBox, true, 1416, 1420, "Retained", Load::Required},
        {pub::QoS, ColumnKind::List, true, 1417, 1421, "QoS", Load::Required},
        {pub::DataType, ColumnKind::List, true, 1437, 1440, "DataType", Load::Optional},
        {pub::Dimension, ColumnKind::Number, true, 1438, 1441, "Dimension", Load::Optional},
        {pub::Position, ColumnKind::Number, true, 1439, 1442, "Position", Load::Optional},
        {pub::IPAddress, ColumnKind::Text, false, 1462, 1464, "IPAddress", Load::Optional},
        {pub::InputTemplate, ColumnKind::Text, false, 1463, 1465, "InputTemplate", Load::Optional},
        {pub::Template, ColumnKind::Suggest, true, 1435, 1436, "Template", Load::Optional},
        {pub::OnChange, ColumnKind::CheckBox, true, 1481, 1482, "OnChange", Load::DefaultN},
        {pub::OnCMD, ColumnKind::CheckBox, true, 1483, 1486, "OnCMD", Load::DefaultN},
        {pub::OnTimer, ColumnKind::CheckBox, true, 1484, 1487, "OnTimer", Load::DefaultN},
        {pub::Time, ColumnKind::Number, true, 1485, 1488, "Time", Load::Optional},
        {pub::Channel, ColumnKind::List, false, 1490, 1491, nullptr, Load::Empty},
        {pub::Swap, ColumnKind::CheckBox, false, 1493, 1495, nullptr, Load::ResetN},
        {pub::SwapWord, ColumnKind::CheckBox, false, 1494, 1496, nullptr, Load::ResetN},
        {pub::Mnemonic, ColumnKind::Text, true, 1418, 1422, "Mnemonic", Load::Required},
    };
    return layout;
}

const std::vector<ColumnSpec>& subscribeSpec()
{
    static const std::vector<ColumnSpec> layout = {
        {sub::Topic, ColumnKind::Text, true, 1425, 1429, "Topic", Load::Required},
        {sub::Retained, ColumnKind::CheckBox, false, 1426, 1430, "Retained", Load::Required},
        {sub::QoS, ColumnKind::List, true, 1427, 1431, "QoS", Load::Required},
        {sub::DataType, ColumnKind::List, true, 1443, 1447, "DataType", Load::Optional},
        {sub::Dimension, ColumnKind::Number, true, 1444, 1448, "Dimension", Load::Optional},
        {sub::Position, ColumnKind::Number, true, 1445, 1449, "Position", Load::Optional},
        {sub::IPAddress, ColumnKind::Text, false, 1466, 1470, "IPAddress", Load::Optional},
        {sub::Port, ColumnKind::Number, false, 1467, 1471, "Port", Load::Optional},
        {sub::EthType, ColumnKind::List, false, 1468, 1472, "EthType", Load::Optional},
        {sub::InputTemplate, ColumnKind::Text, false, 1469, 1473, "InputTemplate", Load::Optional},
        {sub::Template, ColumnKind::Suggest, true, 1446, 1450, "Template", Load::Optional},
        {sub::Swap, ColumnKind::CheckBox, false, 1493, 1497, nullptr, Load::ResetN},
        {sub::SwapWord, ColumnKind::CheckBox, false, 1494, 1498, nullptr, Load::ResetN},
        {sub::Mnemonic, ColumnKind::Text, true, 1428, 1432, "Mnemonic", Load::Required},
    };
    return layout;
}

const std::vector<ColumnSpec>& specOf(bool publish)
{
    return publish ? publishSpec() : subscribeSpec();
}

void prepare(TextGrid& grid, const std::vector<ColumnSpec>& layout)
{
    grid.setRowCount(kTopicRows + 1);
    grid.clearData();
    for (const auto& s : layout) {
        grid.setColumnKind(s.col, s.kind);
        grid.setHidden(s.col, !s.shown);
    }
}

void setLists(TextGrid& grid, int qos, int type, int tmpl)
{
    grid.setColumnValues(qos, kQoS);
    grid.setColumnValues(type, kTypes);
    grid.setColumnValues(tmpl, {kValueKeyword});
}

// The attributes of 'row' per column of 'layout' (the first of a name counts), in
// one pass over the row: files written by the program hold them in file order,
// so the expected next name is tried first.
const pugi::xml_attribute* attributesOf(const pugi::xml_node& row,
                                        const std::vector<ColumnSpec>& layout,
                                        std::vector<pugi::xml_attribute>& found)
{
    std::fill(found.begin(), found.end(), pugi::xml_attribute());
    size_t hint = 0;
    for (pugi::xml_attribute a : row.attributes()) {
        const char* name = a.name();
        for (size_t k = 0; k < layout.size(); ++k) {
            const size_t i = (hint + k) % layout.size();
            if (layout[i].attr && std::strcmp(layout[i].attr, name) == 0) {
                if (!found[i])
                    found[i] = a;
                hint = i + 1;
                break;
            }
        }
    }
    return found.data();
}

// Reads the rows of one section; at most the table's 1024 rows are taken.
void loadSection(const pugi::xml_node& root, const char* name, bool publish, TextGrid& grid,
                 const std::string& source)
{
    pugi::xml_node section = root.child(name);
    if (!section)
        throw Error("The file " + source + " has no section " + name);
    const auto& layout = specOf(publish);
    std::vector<pugi::xml_attribute> attrs(layout.size());
    int r = 1;
    for (pugi::xml_node row : section.children()) {
        if (r > kTopicRows)
            break;
        // A faulty row is refused whole, so the table holds only complete rows.
        const pugi::xml_attribute* found = attributesOf(row, layout, attrs);
        for (size_t i = 0; i < layout.size(); ++i)
            if (layout[i].load == Load::Required && !found[i])
                throw Error("Row " + std::to_string(r) + " of " + std::string(name)
                            + " in the file " + source + " has no attribute " + layout[i].attr);
        for (size_t i = 0; i < layout.size(); ++i) {
            const ColumnSpec& s = layout[i];
            switch (s.load) {
            case Load::Required:
            case Load::Optional:
                grid.setCell(r, s.col, found[i] ? found[i].value() : "");
                break;
            case Load::DefaultN:
                grid.setCell(r, s.col, found[i] ? found[i].value() : "N");
                break;
            case Load::Empty:
                grid.setCell(r, s.col, "");
                break;
            case Load::ResetN:
                grid.setCell(r, s.col, "N");
                break;
            }
        }
        ++r;
    }
}

// 'source' names the file in error texts.
void loadDocument(const pugi::xml_document& doc, TopicTables& tables, const std::string& source)
{
    pugi::xml_node root = doc.first_child();
    loadSection(root, "MQTT_Publish", true, tables.pub, source);
    loadSection(root, "MQTT_Subscribe", false, tables.sub, source);
}

// Attribute order of the file (it differs from the column order).
const std::vector<int>& fileOrder(bool publish)
{
    static const std::vector<int> pubOrder = {
        pub::Topic, pub::Retained, pub::QoS, pub::DataType, pub::Dimension, pub::Position,
        pub::IPAddress, pub::InputTemplate, pub::Template, pub::OnChange, pub::OnCMD,
        pub::OnTimer, pub::Time, pub::Mnemonic};
    static const std::vector<int> subOrder = {
        sub::Topic, sub::Retained, sub::QoS, sub::DataType, sub::Dimension, sub::Position,
        sub::IPAddress, sub::Port, sub::EthType, sub::InputTemplate, sub::Template,
        sub::Mnemonic};
    return publish ? pubOrder : subOrder;
}

const char* attrOf(bool publish, int col)
{
    for (const auto& s : specOf(publish))
        if (s.col == col)
            return s.attr;
    return nullptr;
}

void saveSection(std::string& out, const char* name, bool publish, const TextGrid& grid)
{
    const int used = Used_Topic_Rows(grid);
    if (used == 0) {
        out += '<';
        out += name;
        out += "/>";
        return;
    }
    out += '<';
    out += name;
    out += '>';
    // Column and attribute name of each attribute, in file order.
    static const auto columns = [](bool pub) {
        std::vector<std::pair<int, const char*>> v;
        for (int c : fileOrder(pub))
            v.emplace_back(c, attrOf(pub, c));
        return v;
    };
    static const std::vector<std::pair<int, const char*>> pubColumns = columns(true);
    static const std::vector<std::pair<int, const char*>> subColumns = columns(false);
    const auto& order = publish ? pubColumns : subColumns;
    for (int r = 1; r <= used; ++r) {
        out += "<row";
        for (const auto& [c, attr] : order)
            Append_Xml_Attribute(out, attr, grid.cell(r, c));
        out += "/>";
    }
    out += "</";
    out += name;
    out += '>';
}

} // namespace

TopicTables::TopicTables() : pub(kTopicRows + 1, pub::Count), sub(kTopicRows + 1, sub::Count)
{
    Prepare_Topic_Tables(*this);
}

void Prepare_Topic_Tables(TopicTables& tables)
{
    prepare(tables.pub, publishSpec());
    prepare(tables.sub, subscribeSpec());
    setLists(tables.pub, pub::QoS, pub::DataType, pub::Template);
    tables.pub.setColumnValues(pub::Channel, channelValues());
    setLists(tables.sub, sub::QoS, sub::DataType, sub::Template);
    tables.sub.setColumnValues(sub::EthType, kEthTypes);
}

void Set_Topic_Headers(TopicTables& tables, const shell::MessageTable& messages)
{
    tables.pub.setHeader(0, messages.Text(1414));
    for (const auto& s : publishSpec())
        tables.pub.setHeader(s.col, messages.Text(s.header));
    tables.sub.setHeader(0, messages.Text(1424));
    for (const auto& s : subscribeSpec())
        tables.sub.setHeader(s.col, messages.Text(s.header));
}

std::vector<std::string> Publish_Hints(const shell::MessageTable& messages)
{
    std::vector<std::string> hints(pub::Count - 1);
    for (const auto& s : publishSpec())
        hints[size_t(s.col - 1)] = messages.Text(s.hint);
    return hints;
}

std::vector<std::string> Subscribe_Hints(const shell::MessageTable& messages)
{
    std::vector<std::string> hints(sub::Count - 1);
    for (const auto& s : subscribeSpec())
        hints[size_t(s.col - 1)] = messages.Text(s.hint);
    return hints;
}

void Load_Topic_File(const std::filesystem::path& file, TopicTables& tables)
{
    Prepare_Topic_Tables(tables);
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    pugi::xml_document doc;
    Load_Xml_File_Or_Throw(file, doc);
    loadDocument(doc, tables, file.string());
}

void Load_Topic_Xml(std::string_view xml, TopicTables& tables)
{
    Prepare_Topic_Tables(tables);
    pugi::xml_document doc;
    pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!r)
        throw Error("The file MQTT_Set_Topic.xml is not valid XML (" + std::string(r.description())
                    + " at offset " + std::to_string(r.offset) + ")");
    loadDocument(doc, tables, "MQTT_Set_Topic.xml");
}

std::string Topic_File_Xml(const TopicTables& tables)
{
    std::string out;
    out.reserve(size_t(Used_Topic_Rows(tables.pub) + Used_Topic_Rows(tables.sub)) * 256 + 128);
    out += "<MQTT_Set_Topic>";
    saveSection(out, "MQTT_Publish", true, tables.pub);
    saveSection(out, "MQTT_Subscribe", false, tables.sub);
    out += "</MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
    return out;
}

void Save_Topic_File(const std::filesystem::path& file, const TopicTables& tables)
{
    Write_File_Atomic(file, Topic_File_Xml(tables));
}

int Used_Topic_Rows(const TextGrid& table)
{
    return shell::Grid_Used_Rows(table, 1); // Topic is column 1 in both tables
}

const std::vector<int>& Publish_Saved_Columns()
{
    return fileOrder(true);
}

const std::vector<int>& Subscribe_Saved_Columns()
{
    return fileOrder(false);
}

} // namespace fabrello::mqtt
