#pragma once
// The checks run before the topic tables are saved.
#include "base/Prompter.h"
#include "mqtt/TopicTables.h"
#include "shell/MessageTable.h"

#include <optional>
#include <string>

namespace fabrello::mqtt {

// The text of the first failing rule ("Error row " + row + the rule's message),
// walking the used publish rows, then the used subscribe rows; nullopt when all pass.
std::optional<std::string> Topic_Check_Failure(const TopicTables& tables,
                                               const shell::MessageTable& messages,
                                               int byteIn = kDataArrayBytes,
                                               int byteOut = kDataArrayBytes);

// Runs the checks; a failure is shown as an error box and gives false.
bool Controllo_dati(const TopicTables& tables, const shell::MessageTable& messages,
                    Prompter& prompter, int byteIn = kDataArrayBytes,
                    int byteOut = kDataArrayBytes);

} // namespace fabrello::mqtt
