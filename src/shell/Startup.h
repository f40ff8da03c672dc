#pragma once
// The part of program start that needs no window: folders, settings, the message
// table in the chosen language and the last configuration. The main window runs
// it while it is created, then sets its own texts and reads the EEP catalogue
// from Catalog_Dir (the catalogue belongs to a library that builds on this one).
#include "shell/AppSettings.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <filesystem>

namespace fabrello::shell {

// The state the whole run shares: one of each.
struct Shell {
    Workspace workspace;
    AppSettings settings;
    MessageTable messages; // empty until Start_Up
};

// In this order: set Program_Dir and create MASTER, PROJECTS, LANGUAGE and
// CAT_EnOcean when missing (failures ignored); clear Project_Name and reset the
// values kept for the run; read Fabrello.xml; load the message table in the
// chosen language (which may become "English"); make the remembered configuration
// active when its folder exists (else none is active, but its name is kept so it is
// written back unchanged); Set_Files. Never fails.
void Start_Up(Shell& shell, const std::filesystem::path& programDir);
// The same with the folders already decided (shell/ProgramLayout.h): in the
// installed layout the user's folders are made, the demo given at first start.
void Start_Up(Shell& shell, const Workspace& folders);

// Whether the version check runs while the program runs: both options must be on.
bool Version_Check_Enabled(const AppSettings& settings);

// The settings file: Fabrello.xml in the program folder, or in the user's
// settings folder when installed.
std::filesystem::path Settings_File(const Workspace& ws);

// Copies Project_Name into the settings and writes Fabrello.xml whole.
// Throws fabrello::Error when the file cannot be written.
void Save_Setting(Shell& shell);

} // namespace fabrello::shell
