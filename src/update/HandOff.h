#pragma once
// Writing the hand-off file Ethernet_Update.xml (its names: updater/HandOffNames.h):
// it tells the external updater which device to reach and which files to send
// to which device address.
#include "shell/Workspace.h"
#include "updater/HandOffNames.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace fabrello::update {

inline constexpr const char* kHandOffFileName = updater::hand_off::kFileName;
inline constexpr const char* kFirmwareFileName = "SimZRC.sim";

// The folder as an absolute path without "." or ".." parts: the updater runs
// with its own working folder, so every file it is told about is named in full.
std::filesystem::path Full_Path(const std::filesystem::path& path);

// True for the device addresses an update accepts (the update dialog before
// its echo check, the hand-off writer, `fabrello-cli handoff --ip`): four
// decimal numbers from 0 to 255 joined with ".", without blanks, signs or
// leading zeros. A leading zero is refused because the system's resolver reads
// "010" as octal: the echo check would reach another device than the updater.
bool Is_Device_Address(std::string_view text);

// The error text for an address Is_Device_Address refuses, quoting it.
std::string Device_Address_Error(std::string_view text);

// The bytes of the hand-off file for the device 'ipAddress' and the update
// option 'option' (0, 1 or 2). The bank files are taken from the active
// configuration, the firmware image from Master_Dir. Throws fabrello::Error for
// an address Is_Device_Address refuses, an unknown option, a folder path that
// XML cannot carry, or when the option sends banks and no configuration is active.
std::string Hand_Off_Xml(const shell::Workspace& workspace, const std::string& ipAddress, int option,
                         bool readBack);

// Writes Program_Dir/Ethernet_Update.xml atomically, replacing the old file.
// Throws fabrello::Error when it cannot be written; the old file then stays as it was.
void Compile_XML_Parameter_New_Boot(const shell::Workspace& workspace, const std::string& ipAddress,
                                    int option, bool readBack);

} // namespace fabrello::update
