#pragma once
// The PROFIBUS GSD export: the keyword text (GSD revision 5) that PROFIBUS
// configuration tools read. Fixed but for the input and output lengths and
// the modules and slots that follow from them. Windows-1252, CR LF after
// every line.
#include "base/Prompter.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::fieldbus {

// Input and output lengths in bytes. Read crossed from ParGen.xml: the input
// length from PROFINET_NB_OUT, the output length from PROFINET_NB_IN; missing
// or not a number: 0. Not checked against any bound.
struct GsdLengths {
    int64_t in = 0;
    int64_t out = 0;
};

// Throws fabrello::Error when the file is missing or not well-formed XML.
GsdLengths Read_Gsd_Lengths(const std::filesystem::path& parGenFile);

// Each module carries at most this many bytes.
constexpr int64_t kGsdModuleBytes = 64;

// Number of modules for a length (0 for a length of 0 or below).
int64_t Gsd_Module_Count(int64_t length);

// The lines of the module definitions (three per module: the module line, its
// number, "EndModule"), input modules first.
std::vector<std::string> Gsd_Module_Lines(const GsdLengths& lengths);

// A section banner: rule, title line, rule, all 'width' characters wide.
std::vector<std::string> Gsd_Banner(std::string_view title, size_t width);

// Every line of the file, without line ends.
std::vector<std::string> Gsd_Lines(const GsdLengths& lengths);

// The bytes of the file: the lines in Windows-1252, CR LF after each.
std::string Gsd_File_Bytes(const GsdLengths& lengths);

// Reads ParGen.xml of the configuration and writes the file atomically to
// 'target', replacing an old file. Throws fabrello::Error; a failed write
// leaves an old file as it was.
void Export_Gsd(const shell::Workspace& workspace, const std::filesystem::path& target);

// The name the step exports to: the chosen name, with ".gsd" appended unless
// it already ends in ".gsd" in any letter case.
std::string Gsd_File_Name(std::string_view chosen);

// First step of the main window's "PROFIBUS GSD": without ParGen.xml shows
// message 1704 as an error and returns false (the file-save dialog is not
// shown then).
bool PROFIBUS_GSD_Can_Start(const shell::Workspace& workspace, const shell::MessageTable& messages,
                            Prompter& prompter);

// The rest of the step after the file-save dialog ('chosen', nullopt when the
// user cancelled): completes the name, asks message 1703 with Yes and No when
// the file exists and goes on only on Yes, then exports. Returns the file
// written, or nullopt when the user stopped.
std::optional<std::filesystem::path> PROFIBUS_GSD(const shell::Workspace& workspace,
                                                  const std::optional<std::string>& chosen,
                                                  const shell::MessageTable& messages,
                                                  Prompter& prompter);

} // namespace fabrello::fieldbus
