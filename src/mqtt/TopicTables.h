#pragma once
// The publish and subscribe tables of the topic editor and their file
// MQTT_Set_Topic.xml. The tables are the editor's only data: text cells with a
// header row and a row-number column, 1024 data rows each.
#include "shell/DataArraySize.h"

#include "base/TextGrid.h"
#include "shell/MessageTable.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::mqtt {

constexpr int kTopicRows = 1024;   // data rows per table
using shell::kDataArrayBytes; // Byte_IN and Byte_OUT

// Publish table columns.
namespace pub {
enum Col {
    N = 0, Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, InputTemplate,
    Template, OnChange, OnCMD, OnTimer, Time, Channel, Swap, SwapWord, Mnemonic, Count
};
}
// Subscribe table columns.
namespace sub {
enum Col {
    N = 0, Topic, Retained, QoS, DataType, Dimension, Position, IPAddress, Port, EthType,
    InputTemplate, Template, Swap, SwapWord, Mnemonic, Count
};
}

// The keyword a Template cell suggests.
inline constexpr const char* kValueKeyword = "$VALUE$";

struct TopicTables {
    TextGrid pub;
    TextGrid sub;
    TopicTables();
};

// Both tables emptied to 1024 data rows with their row numbers, column kinds,
// list values and visibility; the header texts are left alone.
void Prepare_Topic_Tables(TopicTables& tables);

// Header texts of both tables from the message table.
void Set_Topic_Headers(TopicTables& tables, const shell::MessageTable& messages);
// Header hints of columns 1 onwards (entry c - 1 is the hint of column c).
std::vector<std::string> Publish_Hints(const shell::MessageTable& messages);
std::vector<std::string> Subscribe_Hints(const shell::MessageTable& messages);

// Prepares the tables, then reads 'file' into them when it exists (a missing file
// leaves them empty). Throws fabrello::Error naming the fault when the file cannot
// be parsed, lacks a section or has a row without a required attribute; the rows
// read before the fault stay in the tables.
void Load_Topic_File(const std::filesystem::path& file, TopicTables& tables);
// The same from the text of a file.
void Load_Topic_Xml(std::string_view xml, TopicTables& tables);

// The exact bytes of MQTT_Set_Topic.xml for the used rows of both tables.
std::string Topic_File_Xml(const TopicTables& tables);
// Writes them atomically; throws fabrello::Error when the file cannot be written.
void Save_Topic_File(const std::filesystem::path& file, const TopicTables& tables);

// Number of used rows (rows 1.. up to the first blank Topic).
int Used_Topic_Rows(const TextGrid& table);

// The columns of each table that the file stores, in file order.
const std::vector<int>& Publish_Saved_Columns();
const std::vector<int>& Subscribe_Saved_Columns();

} // namespace fabrello::mqtt
