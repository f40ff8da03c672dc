#pragma once
// The publish and subscribe tables as one CSV list (doc/csv.md): a Table
// column tells the two apart, then the columns the file MQTT_Set_Topic.xml
// saves, named as its attributes, in the order of both tables; a column the
// row's table lacks stays empty. An import runs every row through the checks
// of the topic tables and changes nothing unless all rows pass.
#include "mqtt/TopicTables.h"
#include "shell/ImportPreview.h"
#include "shell/MessageTable.h"

#include <string>
#include <string_view>
#include <vector>

namespace fabrello::mqtt {

// The first line of the file, in column order.
const std::vector<std::string>& Topic_Csv_Columns();
// The values of the Table column.
inline constexpr const char* kCsvPublish = "Publish";
inline constexpr const char* kCsvSubscribe = "Subscribe";

// The whole file for the used rows of both tables, publish rows first (UTF-8
// with byte-order mark, commas, CRLF).
std::string Topics_Csv(const TopicTables& tables);

struct TopicImport {
    shell::ImportPreview Preview;
    // The tables after the import: a row whose Topic the table already has
    // replaces that row (the n-th row of a Topic in the file replaces the
    // n-th row of that Topic in the table); other rows follow the used rows.
    // Only meaningful when Preview.Acceptable().
    TopicTables Result;
};

// Reads a CSV list against the project's tables. Never throws for the file's
// content: every fault is a refused entry of the preview, with its line and
// the reason in the language of 'messages'.
TopicImport Import_Topics_Csv(std::string_view bytes, const TopicTables& current,
                              const shell::MessageTable& messages);

} // namespace fabrello::mqtt
