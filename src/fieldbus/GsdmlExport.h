#pragma once
// The PROFINET GSDML export: the XML device description (GSDML schema 2.31)
// that PROFINET engineering tools import. The document is fixed but for the
// name of station and the two data lengths, taken from ParGen.xml.
#include "base/Prompter.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace fabrello::fieldbus {

// Fixed part 1 of the file name (L_XML_Fix1).
inline constexpr std::string_view Gsdml_Fixed_Part_1 = "GSDML-V2.31-Corvane-ZEDAR";

// Fixed part 2 of the file name (L_XML_Fix2): "-" and the date as yyyymmdd,
// then ".xml". The dialog builds it once, from the date the program started.
std::string Gsdml_Fixed_Part_2(int year, int month, int day);
// The same for a local time (the start of the program).
std::string Gsdml_Fixed_Part_2(const std::tm& localTime);

// The file name the dialog composes on OK (Name_File_XML): a blank user part
// gives the two fixed parts alone; a user part beginning with "_" joins them
// as it is; any other is joined with a "_" before it. The user part is not
// otherwise checked.
std::string Compose_Gsdml_Name(std::string_view userPart, std::string_view fixedPart2);

// What the export takes from ParGen.xml. The lengths are crossed on purpose:
// the device's outputs are the controller's inputs.
struct GsdmlValues {
    int inputLength = 1438;        // PROFINET_NB_OUT
    int outputLength = 1438;       // PROFINET_NB_IN
    std::string stationName = "SERIAL";  // PROFINET_NAME_STA, untrimmed; blank gives "SERIAL"
};

// Reads the values; a missing file or element, or a length that is not a
// number, gives the default. Throws fabrello::Error when the file is not
// well-formed XML.
GsdmlValues Read_Gsdml_Values(const std::filesystem::path& parGenFile);

// The bytes of the GSDML document: UTF-8 with byte-order mark, one element
// or comment per line, indented by depth, CR LF line ends. Throws
// fabrello::Error when the name of station holds a character XML cannot carry.
std::string Gsdml_Document(const GsdmlValues& values);

// Reads ParGen.xml of the configuration and writes the document atomically to
// 'target', replacing an old file. Throws fabrello::Error; a failed write
// leaves an old file as it was.
void Export_Gsdml(const shell::Workspace& workspace, const std::filesystem::path& target);

// The target of the step: the folder of the path chosen in the file-save
// dialog, and the composed name (a different file name typed there is ignored).
std::filesystem::path Gsdml_Target(const std::string& chosenPath, std::string_view composedName);

// The main-window step after the name dialog (OK gave 'composedName') and the
// file-save dialog ('chosen', nullopt when the user cancelled): when the target
// exists asks message 1811 with Yes and No and goes on only on Yes; then
// exports. Returns the file written, or nullopt when the user stopped.
std::optional<std::filesystem::path> PROFINET_XML(const shell::Workspace& workspace,
                                                  std::string_view composedName,
                                                  const std::optional<std::string>& chosen,
                                                  const shell::MessageTable& messages,
                                                  Prompter& prompter);

} // namespace fabrello::fieldbus
