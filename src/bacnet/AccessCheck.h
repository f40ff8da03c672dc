#pragma once
// The checks run before the BACnet access tables are saved.
#include "bacnet/AccessTables.h"
#include "base/Prompter.h"
#include "shell/MessageTable.h"

#include <optional>
#include <string>

namespace fabrello::bacnet {

// The text of the first failing rule, walking the used read rows, then the used
// write rows, then the object limit; nullopt when all pass.
std::optional<std::string> Access_Check_Failure(const AccessTables& tables,
                                                const shell::MessageTable& messages,
                                                int nbyteIn = kBacnetArrayBytes,
                                                int nbyteOut = kBacnetArrayBytes);

// Runs the checks; a failure is shown as an error box and gives false.
bool Controllo_dati(const AccessTables& tables, const shell::MessageTable& messages,
                    Prompter& prompter, int nbyteIn = kBacnetArrayBytes,
                    int nbyteOut = kBacnetArrayBytes);

} // namespace fabrello::bacnet
