/*
 * Exports the used rows of both topic tables as one CSV list, and reads such a list back into a
 * copy of the tables. gridColumns maps each CSV attribute column to a grid column through the
 * table's saved-column list, so export and import share one layout. An import first checks the
 * header, then each record in turn: the table name, values in columns the table lacks, the choices
 * of lists and check boxes, and a blank Topic. It then writes the record into the copy, runs the
 * row check, and undoes the write on failure. A counter per table and Topic picks the existing row
 * that a record replaces; other records are appended after the used rows, and the whole copy is
 * checked once more at the end.
 */
#include "mqtt/TopicCsv.h"

#include "base/Csv.h"
#include "base/Text.h"
#include "mqtt/TopicCheck.h"
#include "mqtt/TopicFile.h"
#include "shell/Message.h"

#include <algorithm>
#include <map>
#include <optional>

namespace fabrello::mqtt {
namespace {

using shell::Format_Message;
using shell::ImportAction;
using shell::ImportEntry;
using shell::Msg;
namespace msg = shell::csv_msg;

// The columns after Table: the publish attributes, with the subscribe
// table's Port and EthType where that table has them.
const std::vector<std::string>& attributeColumns()
{
    // The union of both tables' attributes, in publish order, with the subscribe-only Port and
    // EthType placed after IPAddress.
    static const std::vector<std::string> names = {
        "Topic", "Retained", "QoS", "DataType", "Dimension", "Position", "IPAddress", "Port",
        "EthType", "InputTemplate", "Template", "OnChange", "OnCMD", "OnTimer", "Time", "Mnemonic"};
    return names;
}

// For each CSV column after Table, the grid column of the table, or -1.
std::vector<int> gridColumns(bool publish)
{
    const std::vector<int>& saved = publish ? Publish_Saved_Columns() : Subscribe_Saved_Columns();
    const char* const* attrs = publish ? Publish_Attributes : Subscribe_Attributes;
    const size_t count = publish ? size_t(pub_attr::Count) : size_t(sub_attr::Count);
    std::vector<int> out;
    // Each name is looked up in the table's attribute list, and saved[i] gives the grid column of
    // attribute i. A name the table lacks stays -1; for example, Port on the publish side gives -1
    // because Publish_Attributes has no Port.
    for (const auto& name : attributeColumns()) {
        int col = -1;
        for (size_t i = 0; i < count; ++i)
            if (name == attrs[i])
                col = saved[i];
        out.push_back(col);
    }
    return out;
}

// Wraps each value in double quotes and joins them with ", ". For example, {"Publish",
// "Subscribe"} gives "Publish", "Subscribe" with the quotes. An empty list gives an empty string.
std::string quotedList(const std::vector<std::string>& values)
{
    std::string out;
    for (const auto& v : values)
        out += (out.empty() ? "\"" : ", \"") + v + "\"";
    return out;
}

} // namespace

const std::vector<std::string>& Topic_Csv_Columns()
{
    // Built once: "Table" followed by the 16 attribute names, so each record has 17 columns.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"Table"};
        for (const auto& a : attributeColumns())
            n.push_back(a);
        return n;
    }();
    return names;
}

std::string Topics_Csv(const TopicTables& tables)
{
    std::vector<std::vector<std::string>> rows;
    rows.push_back(Topic_Csv_Columns());
    // Publish rows are written first, then subscribe rows, each with its Table value in column 0.
    for (bool publish : {true, false}) {
        const TextGrid& g = publish ? tables.pub : tables.sub;
        const std::vector<int> cols = gridColumns(publish);
        for (int r = 1, used = Used_Topic_Rows(g); r <= used; ++r) {
            std::vector<std::string> row{publish ? kCsvPublish : kCsvSubscribe};
            for (int c : cols)
                row.push_back(c < 0 ? std::string() : g.cell(r, c));
            rows.push_back(std::move(row));
        }
    }
    return Csv_File(rows);
}

TopicImport Import_Topics_Csv(std::string_view bytes, const TopicTables& current,
                              const shell::MessageTable& messages)
{
    TopicImport out;
    // The result starts as a copy of the current tables, so a refused record leaves its row as it
    // was.
    out.Result = current;
    const CsvText csv = Read_Csv(bytes);
    auto refuse = [&](size_t line, std::string subject, std::string reason) {
        out.Preview.Add(ImportEntry{line, ImportAction::Refuse, std::move(subject), std::move(reason)});
    };
    const std::vector<std::string>& columns = Topic_Csv_Columns();

    if (!csv.Records.empty()) {
        const CsvRecord& header = csv.Records.front();
        // The header needs at least every column name, matched after trimming and ignoring ASCII
        // case. Header fields beyond those must be blank. When the file has no records at all,
        // only the reader's fault is reported.
        bool headerOk = header.Fields.size() >= columns.size();
        for (size_t c = 0; headerOk && c < header.Fields.size(); ++c)
            headerOk = c < columns.size() ? Equal_Ignore_Ascii_Case(Trim(header.Fields[c]), columns[c])
                                          : Trim(header.Fields[c]).empty();
        if (!headerOk) {
            std::string names;
            for (const auto& n : columns)
                names += (names.empty() ? "" : ", ") + n;
            refuse(header.Line, "", Format_Message(Msg(msg::Header, {names}), messages));
        } else {
            const std::vector<int> pubCols = gridColumns(true), subCols = gridColumns(false);
            // The used-row counts of publish [0] and subscribe [1]. They grow as records are
            // appended, so each later record is appended below the ones before it.
            int used[2] = {Used_Topic_Rows(out.Result.pub), Used_Topic_Rows(out.Result.sub)};
            // Keyed by table and by the Topic exactly as written (untrimmed), so " a" and "a" are
            // counted apart.
            std::map<std::pair<bool, std::string>, int> occurrences; // rows of a Topic in the file so far

            for (size_t i = 1; i < csv.Records.size(); ++i) {
                const CsvRecord& rec = csv.Records[i];
                std::vector<std::string> f = rec.Fields;
                bool extra = false;
                for (size_t c = columns.size(); c < f.size(); ++c)
                    extra = extra || !f[c].empty();
                // Trailing fields are allowed only when empty. Resizing pads a short record with
                // empty fields, so a missing column reads as an empty value.
                f.resize(columns.size());
                const std::string& topic = f[1];
                if (extra) {
                    refuse(rec.Line, topic,
                           Format_Message(Msg(msg::Field_Count, {std::to_string(rec.Fields.size()),
                                                                 std::to_string(columns.size())}),
                                          messages));
                    continue;
                }
                const std::string_view tableName = Trim(f[0]);
                bool publish;
                if (Equal_Ignore_Ascii_Case(tableName, kCsvPublish)) {
                    publish = true;
                } else if (Equal_Ignore_Ascii_Case(tableName, kCsvSubscribe)) {
                    publish = false;
                } else {
                    refuse(rec.Line, topic,
                           Format_Message(Msg(msg::Not_A_Choice, {columns[0], f[0],
                                                                  quotedList({kCsvPublish, kCsvSubscribe})}),
                                          messages));
                    continue;
                }
                // The table's name in the language of 'messages', used in the refusal texts.
                const std::string table = messages.Text(publish ? msg::Table_Publish : msg::Table_Subscribe);
                TextGrid& g = publish ? out.Result.pub : out.Result.sub;
                const std::vector<int>& cols = publish ? pubCols : subCols;

                std::optional<std::string> reason;
                // Grid columns that no CSV column maps to stay empty here, and they are written
                // empty into the target row.
                std::vector<std::string> cells(size_t(g.cols()));
                for (size_t k = 0; k < cols.size() && !reason; ++k) {
                    const std::string& value = f[k + 1];
                    const int c = cols[k];
                    // A value in a column the row's table lacks is refused, for example a Port on
                    // a Publish record. An empty value there passes.
                    if (c < 0) {
                        if (!value.empty())
                            reason = Format_Message(Msg(msg::Not_A_Column, {columns[k + 1], table}), messages);
                        continue;
                    }
                    cells[size_t(c)] = value;
                    // Choices the table's lists and check boxes offer; the
                    // hidden columns carry their values as they are.
                    const ColumnKind kind = g.columnKind(c);
                    if (g.isHidden(c) || (kind != ColumnKind::List && kind != ColumnKind::CheckBox)
                        || value.empty())
                        continue;
                    // Check boxes accept Y or N. A match ignores ASCII case and stores the
                    // choice's own spelling, so "y" is stored as "Y".
                    const std::vector<std::string> choices =
                        kind == ColumnKind::CheckBox ? std::vector<std::string>{"Y", "N"} : g.columnValues(c);
                    auto hit = std::find_if(choices.begin(), choices.end(),
                                            [&](const std::string& v) { return Equal_Ignore_Ascii_Case(v, value); });
                    if (hit == choices.end())
                        reason = Format_Message(Msg(msg::Not_A_Choice, {columns[k + 1], value, quotedList(choices)}),
                                                messages);
                    else
                        cells[size_t(c)] = *hit;
                }
                // The Topic is tested only after every column has passed, and it is refused when
                // it is blank after trimming.
                if (!reason && Trim(topic).empty())
                    reason = messages.Text(msg::Topic_Empty);
                if (reason) {
                    refuse(rec.Line, topic, *reason);
                    continue;
                }

                // The n-th row of this Topic in the file replaces the n-th one in the table.
                const int nth = ++occurrences[{publish, topic}];
                // For example, the second record with Topic "a" in the publish table takes the
                // second used row whose column 1 equals "a". When the table has only one such row,
                // the record is appended instead.
                int target = -1, seen = 0;
                for (int r = 1; r <= used[publish ? 0 : 1] && target < 0; ++r)
                    if (g.cell(r, 1) == topic && ++seen == nth)
                        target = r;
                const bool replace = target > 0;
                if (!replace) {
                    // Appending past kTopicRows is refused; a replacing record is never refused
                    // for this reason.
                    if (used[publish ? 0 : 1] >= kTopicRows) {
                        refuse(rec.Line, topic, Format_Message(Msg(msg::Table_Full, {table}), messages));
                        continue;
                    }
                    target = used[publish ? 0 : 1] + 1;
                }
                // The row's old cells are kept from column 1 onwards, so a row that fails the
                // check can be put back.
                std::vector<std::string> before(size_t(g.cols()));
                for (int c = 1; c < g.cols(); ++c) {
                    before[size_t(c)] = g.cell(target, c);
                    g.setCell(target, c, cells[size_t(c)]);
                }
                // The check sees the written row within the whole result. On failure the old cells
                // return, so later records match against an unchanged table.
                if (auto rule = Topic_Row_Failure(out.Result, publish, target, messages)) {
                    for (int c = 1; c < g.cols(); ++c)
                        g.setCell(target, c, before[size_t(c)]);
                    refuse(rec.Line, topic, *rule);
                    continue;
                }
                // The used count grows only after an appended row passes, so the next record
                // reuses the row index of a refused append.
                if (!replace)
                    ++used[publish ? 0 : 1];
                // The preview names the Topic and, as its reason, the table row that was added or
                // replaced.
                const std::string where = Format_Message(
                    Msg(publish ? msg::Publish_Row : msg::Subscribe_Row, {std::to_string(target)}), messages);
                out.Preview.Add(ImportEntry{rec.Line, replace ? ImportAction::Replace : ImportAction::Add, topic, where});
            }
            // The editor's OK checks every used row, those kept from the project too.
            if (out.Preview.Acceptable())
                if (auto failure = Find_Topic_Failure(out.Result, messages))
                    refuse(0, "", failure->text);
        }
    }
    // A fault of the CSV reader is reported as well, with its own line, even when records before
    // it were taken.
    if (csv.Fault != CsvFault::None)
        refuse(csv.Fault_Line, "", shell::Csv_Fault_Text(csv.Fault, messages));
    return out;
}

} // namespace fabrello::mqtt
