#pragma once
// The checks run before the topic tables are saved.
#include "base/Prompter.h"
#include "mqtt/TopicTables.h"
#include "shell/MessageTable.h"

#include <optional>
#include <string>

namespace fabrello::mqtt {

// Where the first failing rule failed, and the text its error box shows.
struct TopicFailure {
    bool publish = true; // the publish table, else the subscribe table
    int row = 0;         // table row (1 ... 1024)
    std::string text;    // "Error row " + row + the rule's message
};
std::optional<TopicFailure> Find_Topic_Failure(const TopicTables& tables,
                                               const shell::MessageTable& messages,
                                               int byteIn = kDataArrayBytes,
                                               int byteOut = kDataArrayBytes);

// The text of the first failing rule ("Error row " + row + the rule's message),
// walking the used publish rows, then the used subscribe rows; nullopt when all pass.
std::optional<std::string> Topic_Check_Failure(const TopicTables& tables,
                                               const shell::MessageTable& messages,
                                               int byteIn = kDataArrayBytes,
                                               int byteOut = kDataArrayBytes);

// The message of the first rule that one used row fails (without the "Error
// row" prefix), or nullopt when it passes; 'publish' chooses the table.
std::optional<std::string> Topic_Row_Failure(const TopicTables& tables, bool publish, int row,
                                             const shell::MessageTable& messages,
                                             int byteCount = kDataArrayBytes);

// Runs the checks; a failure is shown as an error box and gives false.
bool Controllo_dati(const TopicTables& tables, const shell::MessageTable& messages,
                    Prompter& prompter, int byteIn = kDataArrayBytes,
                    int byteOut = kDataArrayBytes);

} // namespace fabrello::mqtt
