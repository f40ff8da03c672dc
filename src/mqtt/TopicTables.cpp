/*
 * Maps the topic editor's publish and subscribe tables to and from the topic file. Each table has
 * a static column layout that gives every column its kind, visibility, header and hint message
 * indices, the file attribute slot it is saved to, and the rule for loading its cell.
 * Prepare_Topic_Tables resets both grids from these layouts. A load prepares the grids and then
 * streams the file's rows through TableSink, which fills each row by the layout. A save writes
 * only the used rows, those before the first blank Topic, with the attributes in the file order
 * derived from the same layouts.
 */
#include "mqtt/TopicTables.h"

#include "mqtt/DataType.h"
#include "mqtt/TopicFile.h"

#include "base/AtomicFile.h"
#include "base/RawXml.h"
#include "shell/TableHelpers.h"

namespace fabrello::mqtt {
namespace {

// How a column is loaded. Which attributes a row must have is the editor's
// reading rule (Topic_Editor_Policy).
enum class Load {
    Value,    // the attribute as written; empty when absent
    DefaultN, // the attribute as written; "N" when absent
    Empty,    // never saved: emptied
    ResetN    // never saved: "N"
};

// Marks ColumnSpec::attr for a column that the file does not store. fillRow and savedColumns test
// for it before using attr as an index, so it never reaches a row or the order vector.
constexpr int kNotSaved = -1;

// Describes one grid column. A table's layout is a vector of these, and loading, saving, headers
// and hints all read from it.
struct ColumnSpec {
    // The grid column index, a value of pub::Col or sub::Col.
    int col;
    ColumnKind kind;
    // When false, prepare hides the column. A hidden column is still loaded, and it is still saved
    // when attr names a slot.
    bool shown;
    int header; // message index of the header text
    int hint;   // message index of the header hint
    int attr;   // the column's attribute (pub_attr or sub_attr), kNotSaved when never saved
    // Selects the case that fillRow uses when it writes this column's cell.
    Load load;
};

// The list values of the QoS column in both tables.
const std::vector<std::string> kQoS = {"0", "1", "2"};
// Built once during static initialisation from kDataTypes, keeping that table's order.
const std::vector<std::string> kTypes = [] {
    std::vector<std::string> names;
    for (const DataTypeName& t : kDataTypes)
        names.push_back(t.Name);
    return names;
}();
// The list values of the subscribe EthType column.
const std::vector<std::string> kEthTypes = {"TCP", "UDP"};

// Builds the values of the publish Channel list: "0" through "63" followed by "All", 65 entries in
// all.
std::vector<std::string> channelValues()
{
    std::vector<std::string> v;
    for (int i = 0; i <= 63; ++i)
        v.push_back(std::to_string(i));
    v.push_back("All");
    return v;
}

// In column order; the file's attribute order is that of pub_attr and sub_attr.
const std::vector<ColumnSpec>& publishSpec()
{
    // Built on the first call. Channel, Swap and SwapWord are not saved: Channel loads empty and
    // both swap flags load "N", whatever the file holds. The three trigger check boxes load "N"
    // when their attribute is absent.
    static const std::vector<ColumnSpec> layout = {
        {pub::Topic, ColumnKind::Text, true, 1415, 1419, pub_attr::Topic, Load::Value},
        {pub::Retained, ColumnKind::CheckBox, true, 1416, 1420, pub_attr::Retained, Load::Value},
        {pub::QoS, ColumnKind::List, true, 1417, 1421, pub_attr::QoS, Load::Value},
        {pub::DataType, ColumnKind::List, true, 1437, 1440, pub_attr::DataType, Load::Value},
        {pub::Dimension, ColumnKind::Number, true, 1438, 1441, pub_attr::Dimension, Load::Value},
        {pub::Position, ColumnKind::Number, true, 1439, 1442, pub_attr::Position, Load::Value},
        {pub::IPAddress, ColumnKind::Text, false, 1462, 1464, pub_attr::IPAddress, Load::Value},
        {pub::InputTemplate, ColumnKind::Text, false, 1463, 1465, pub_attr::InputTemplate, Load::Value},
        {pub::Template, ColumnKind::Suggest, true, 1435, 1436, pub_attr::Template, Load::Value},
        {pub::OnChange, ColumnKind::CheckBox, true, 1481, 1482, pub_attr::OnChange, Load::DefaultN},
        {pub::OnCMD, ColumnKind::CheckBox, true, 1483, 1486, pub_attr::OnCMD, Load::DefaultN},
        {pub::OnTimer, ColumnKind::CheckBox, true, 1484, 1487, pub_attr::OnTimer, Load::DefaultN},
        {pub::Time, ColumnKind::Number, true, 1485, 1488, pub_attr::Time, Load::Value},
        {pub::Channel, ColumnKind::List, false, 1490, 1491, kNotSaved, Load::Empty},
        {pub::Swap, ColumnKind::CheckBox, false, 1493, 1495, kNotSaved, Load::ResetN},
        {pub::SwapWord, ColumnKind::CheckBox, false, 1494, 1496, kNotSaved, Load::ResetN},
        {pub::Mnemonic, ColumnKind::Text, true, 1418, 1422, pub_attr::Mnemonic, Load::Value},
    };
    // Each call returns the same static vector, so references into it stay valid for the life of
    // the program.
    return layout;
}

const std::vector<ColumnSpec>& subscribeSpec()
{
    // In the subscribe layout, Swap and SwapWord are the only unsaved columns. No column uses
    // DefaultN, so any absent attribute loads as an empty cell.
    static const std::vector<ColumnSpec> layout = {
        {sub::Topic, ColumnKind::Text, true, 1425, 1429, sub_attr::Topic, Load::Value},
        {sub::Retained, ColumnKind::CheckBox, false, 1426, 1430, sub_attr::Retained, Load::Value},
        {sub::QoS, ColumnKind::List, true, 1427, 1431, sub_attr::QoS, Load::Value},
        {sub::DataType, ColumnKind::List, true, 1443, 1447, sub_attr::DataType, Load::Value},
        {sub::Dimension, ColumnKind::Number, true, 1444, 1448, sub_attr::Dimension, Load::Value},
        {sub::Position, ColumnKind::Number, true, 1445, 1449, sub_attr::Position, Load::Value},
        {sub::IPAddress, ColumnKind::Text, false, 1466, 1470, sub_attr::IPAddress, Load::Value},
        {sub::Port, ColumnKind::Number, false, 1467, 1471, sub_attr::Port, Load::Value},
        {sub::EthType, ColumnKind::List, false, 1468, 1472, sub_attr::EthType, Load::Value},
        {sub::InputTemplate, ColumnKind::Text, false, 1469, 1473, sub_attr::InputTemplate, Load::Value},
        {sub::Template, ColumnKind::Suggest, true, 1446, 1450, sub_attr::Template, Load::Value},
        {sub::Swap, ColumnKind::CheckBox, false, 1493, 1497, kNotSaved, Load::ResetN},
        {sub::SwapWord, ColumnKind::CheckBox, false, 1494, 1498, kNotSaved, Load::ResetN},
        {sub::Mnemonic, ColumnKind::Text, true, 1428, 1432, sub_attr::Mnemonic, Load::Value},
    };
    return layout;
}

const std::vector<ColumnSpec>& specOf(bool publish)
{
    // true selects the publish layout and false the subscribe layout.
    return publish ? publishSpec() : subscribeSpec();
}

// Column 0, the row-number column, appears in neither layout, so its kind and visibility are not
// touched here.
void prepare(TextGrid& grid, const std::vector<ColumnSpec>& layout)
{
    // kTopicRows data rows plus header row 0, so the data rows are 1 through kTopicRows.
    grid.setRowCount(kTopicRows + 1);
    grid.clearData();
    for (const auto& s : layout) {
        grid.setColumnKind(s.col, s.kind);
        grid.setHidden(s.col, !s.shown);
    }
}

// The template column is a Suggest column, and its only offered value is kValueKeyword.
void setLists(TextGrid& grid, int qos, int type, int tmpl)
{
    grid.setColumnValues(qos, kQoS);
    grid.setColumnValues(type, kTypes);
    grid.setColumnValues(tmpl, {kValueKeyword});
}

// Puts one row as read into table row 'row.Row'.
template <size_t N>
void fillRow(TextGrid& grid, const std::vector<ColumnSpec>& layout, const TopicRowValues<N>& row)
{
    // The reader's row number is used directly as the grid row. Every column in the layout is
    // written, so any earlier content of that row is replaced.
    const int r = int(row.Row);
    for (const ColumnSpec& s : layout) {
        // An unsaved column never indexes the row. A null value means the attribute was absent,
        // which Value and DefaultN treat differently.
        const char* value = s.attr == kNotSaved ? nullptr : row[size_t(s.attr)];
        switch (s.load) {
        case Load::Value:
            grid.setCell(r, s.col, value ? value : "");
            break;
        case Load::DefaultN:
            // For example, a publish row read without an OnChange attribute shows "N" in the
            // OnChange column.
            grid.setCell(r, s.col, value ? value : "N");
            break;
        // The value is ignored, so whatever the file held, this cell starts empty.
        case Load::Empty:
            grid.setCell(r, s.col, "");
            break;
        // The value is ignored, so the check box always starts unchecked as "N".
        case Load::ResetN:
            grid.setCell(r, s.col, "N");
            break;
        }
    }
}

// The rows of the file into the tables (prepared before).
class TableSink : public TopicSink {
public:
    // Holds a reference to the tables. The Load_Topic_* functions keep the tables and the sink in
    // the same call, so the tables outlive the sink.
    explicit TableSink(TopicTables& tables) : m_tables(tables) {}
    // The reader calls these once per row it reads, publish rows into pub and subscribe rows into
    // sub.
    void Publish(const PublishRow& row) override { fillRow(m_tables.pub, publishSpec(), row); }
    void Subscribe(const SubscribeRow& row) override { fillRow(m_tables.sub, subscribeSpec(), row); }

private:
    TopicTables& m_tables;
};

// The columns of each table that the file stores, in file order.
std::vector<int> savedColumns(bool publish)
{
    // Slot i receives the grid column of attribute i, so the result lists grid columns in file
    // attribute order. For example, slot pub_attr::Topic holds pub::Topic, which is column 1.
    const size_t count = publish ? size_t(pub_attr::Count) : size_t(sub_attr::Count);
    std::vector<int> columns(count);
    for (const auto& s : specOf(publish))
        if (s.attr != kNotSaved)
            columns[size_t(s.attr)] = s.col;
    return columns;
}

const std::vector<int>& fileOrder(bool publish)
{
    // Each order is computed once, on the first call to fileOrder.
    static const std::vector<int> pubOrder = savedColumns(true);
    static const std::vector<int> subOrder = savedColumns(false);
    return publish ? pubOrder : subOrder;
}

// With no used rows the section is written self-closed as "<name/>". Otherwise one Topic_Row
// element is written per used row, with Append_Xml_Attribute called for every saved attribute.
void saveSection(std::string& out, const char* name, bool publish, const TextGrid& grid)
{
    // Counting stops at the first blank Topic, so rows after such a gap are not written.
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
    const std::vector<int>& order = fileOrder(publish);
    // names[i] and order[i] both follow the pub_attr or sub_attr order, so each attribute name is
    // paired with its own column.
    const char* const* names = publish ? Publish_Attributes : Subscribe_Attributes;
    // Data rows start at 1 because row 0 is the header.
    for (int r = 1; r <= used; ++r) {
        out += '<';
        out += Topic_Row;
        for (size_t i = 0; i < order.size(); ++i)
            Append_Xml_Attribute(out, names[i], grid.cell(r, order[i]));
        out += "/>";
    }
    out += "</";
    out += name;
    out += '>';
}

} // namespace

// Both grids get kTopicRows + 1 rows and Count columns, with column 0 as the row number, before
// they are prepared.
TopicTables::TopicTables() : pub(kTopicRows + 1, pub::Count), sub(kTopicRows + 1, sub::Count)
{
    Prepare_Topic_Tables(*this);
}

// Each load also calls this first, so a loaded file never mixes with rows that were in the tables
// before.
void Prepare_Topic_Tables(TopicTables& tables)
{
    prepare(tables.pub, publishSpec());
    prepare(tables.sub, subscribeSpec());
    setLists(tables.pub, pub::QoS, pub::DataType, pub::Template);
    // Only the publish table has a Channel list, and only the subscribe table has an EthType list.
    tables.pub.setColumnValues(pub::Channel, channelValues());
    setLists(tables.sub, sub::QoS, sub::DataType, sub::Template);
    tables.sub.setColumnValues(sub::EthType, kEthTypes);
}

// Column 0 of each table has its own header message. Every other column, 1 through Count - 1,
// appears exactly once in its layout, so every column gets a header.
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
    // Column 0 has no hint, so the vector has Count - 1 entries and column c fills entry c - 1.
    // Each entry is filled because each column appears once in the layout.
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

// Preparing first leaves empty every row that the file does not supply.
void Load_Topic_File(const std::filesystem::path& file, TopicTables& tables)
{
    Prepare_Topic_Tables(tables);
    TableSink sink(tables);
    Read_Topic_File(file, Topic_Editor_Policy, sink);
}

// Does the same as Load_Topic_File, but reads from XML text instead of a file path.
void Load_Topic_Xml(std::string_view xml, TopicTables& tables)
{
    Prepare_Topic_Tables(tables);
    TableSink sink(tables);
    Read_Topic_Xml(xml, Topic_Editor_Policy, sink);
}

std::string Topic_File_Xml(const TopicTables& tables)
{
    std::string out;
    // This is only a capacity hint of 256 bytes per used row plus 128. For example, 10 publish and
    // 5 subscribe rows reserve 3968 bytes, and the string still grows if it needs more.
    out.reserve(size_t(Used_Topic_Rows(tables.pub) + Used_Topic_Rows(tables.sub)) * 256 + 128);
    out += '<';
    out += Topic_Root;
    out += '>';
    // The publish section is always written before the subscribe section.
    saveSection(out, Topic_Publish_Section, true, tables.pub);
    saveSection(out, Topic_Subscribe_Section, false, tables.sub);
    out += "</";
    out += Topic_Root;
    // The version comment is placed after the closing root tag.
    out += "><!--";
    out += Topic_Version_Comment;
    out += "-->";
    return out;
}

void Save_Topic_File(const std::filesystem::path& file, const TopicTables& tables)
{
    // The whole XML is built in memory before any write begins.
    Write_File_Atomic(file, Topic_File_Xml(tables));
}

int Used_Topic_Rows(const TextGrid& table)
{
    return shell::Grid_Used_Rows(table, 1); // Topic is column 1 in both tables
}

// These return the static orders from fileOrder, so the references stay valid for the program's
// life.
const std::vector<int>& Publish_Saved_Columns()
{
    return fileOrder(true);
}

const std::vector<int>& Subscribe_Saved_Columns()
{
    return fileOrder(false);
}

} // namespace fabrello::mqtt
