#pragma once
// The "check" command runs every registered editor check on a project folder.
// Each editor's check lives beside its subsystem's commands and registers here.
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <string>
#include <vector>

namespace fabrello::cli {

// Loads the editor's file as its editor does and runs its OK checks. Returns
// the texts the editor's error boxes would show (empty when all is well).
// 'workspace' has Project_Dir and the file paths set; 'messages' holds the defaults.
using CheckFn = std::vector<std::string> (*)(const shell::Workspace& workspace,
                                             const shell::MessageTable& messages);

struct CheckRegistration {
    // 'order' fixes the order of the report lines; 'file' is the name printed before each text.
    CheckRegistration(int order, const char* file, CheckFn fn);
};

} // namespace fabrello::cli
