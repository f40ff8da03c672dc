#pragma once
// Configurations: one folder per configuration below PROJECTS. Creating one,
// listing the existing ones for the open dialog, and making one active. The
// dialogs only show what these operations return: a message index to show in
// an error box (0 when there is none) or the list and its preselection.
#include "shell/Workspace.h"

#include <string>
#include <string_view>
#include <vector>

namespace fabrello::shell {

// Message indices of the name errors of the new configuration dialog.
constexpr int kMsgNameNotValid = 105;     // the folder cannot be created
constexpr int kMsgNameExists = 106;       // the folder exists already
constexpr int kMsgNameEmpty = 107;        // nothing typed

// True when 'name' names a folder directly inside PROJECTS: not empty, not "."
// or "..", and without a path separator or NUL character. Every other rule on
// the characters is left to the file system.
bool Is_Configuration_Name(std::string_view name);

// Creates the configuration 'name' (taken exactly as typed) and makes it active:
// its folder, its "bin" sub-folder, Project_Name, Project_Dir, Set_Files.
// Returns 0 on success, otherwise the message index to show (107 empty name,
// 105 a name that is not a plain folder name, 106 the folder exists, 105 the
// folder cannot be created); the workspace is then unchanged.
int Create_Configuration(Workspace& ws, const std::string& name);

// Names of the folders in 'projectsDir' that are offered as configurations: not
// hidden, in the order the file system lists them. A missing folder gives none.
std::vector<std::string> Load_Existing_Configuration(const std::filesystem::path& projectsDir);

// Index of the first entry equal to 'name' ignoring the case of ASCII letters, or -1.
int Search_Open_Conf(const std::vector<std::string>& list, std::string_view name);

// The active configuration's name as its folder says (the part of Project_Dir
// after Projects_Dir and the separator); empty when none is active.
std::string Active_Configuration_Name(const Workspace& ws);

// What the open dialog shows when it appears.
struct OpenDialogState {
    std::vector<std::string> SL; // the names, in listing order
    int selected = -1;           // preselected entry, -1 for none
    std::string Name_Conf;       // the preselected name (the result if nothing is clicked)
};
// Lists the configurations and preselects the active one (ignoring ASCII case),
// else the first entry, else nothing.
OpenDialogState Prepare_Open_Dialog(const Workspace& ws);

// Makes 'Name_Conf' the active configuration after the open dialog ended with
// OK. An empty name leaves no configuration active. Returns 0, or 105 for a name
// that is not a plain folder name (the workspace is then unchanged).
int Open_Configuration(Workspace& ws, const std::string& Name_Conf);

} // namespace fabrello::shell
