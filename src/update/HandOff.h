#pragma once
// The hand-off file Ethernet_Update.xml: it tells the external updater which
// device to reach and which files to send to which device address.
#include "shell/Workspace.h"

#include <filesystem>
#include <string>

namespace fabrello::update {

inline constexpr const char* kHandOffFileName = "Ethernet_Update.xml";
inline constexpr const char* kFirmwareFileName = "SimZRC.sim";

// The folder as an absolute path without "." or ".." parts: the updater runs
// with its own working folder, so every file it is told about is named in full.
std::filesystem::path Full_Path(const std::filesystem::path& path);

// The bytes of the hand-off file for the device 'ipAddress' and the update
// option 'option' (0, 1 or 2). The bank files are taken from the active
// configuration, the firmware image from Master_Dir. Throws fabrello::Error for
// an unknown option, or when the option sends banks and no configuration is active.
std::string Hand_Off_Xml(const shell::Workspace& workspace, const std::string& ipAddress, int option,
                         bool readBack);

// Writes Program_Dir/Ethernet_Update.xml atomically, replacing the old file.
// Throws fabrello::Error when it cannot be written; the old file then stays as it was.
void Compile_XML_Parameter_New_Boot(const shell::Workspace& workspace, const std::string& ipAddress,
                                    int option, bool readBack);

} // namespace fabrello::update
