#pragma once
// What differs, by meaning, between two configurations as the converter gets
// them. Each side is either a configuration folder (compiled in memory, as the
// update step would) or a folder of bank files; both are decoded by the bank
// inspector into the same records, then matched by what they mean: parameters
// by name, devices by ID, EEPs by RORG number, cases by their identification,
// variables by the telegram bits they take, topics by topic name. The order of
// rows and devices and the byte offsets do not count.
#include "enocean/Catalog.h"
#include "image/Inspector.h"
#include "shell/Workspace.h"

#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::commission {

struct Change {
    enum class Kind { Added, Removed, Changed };
    Kind What = Kind::Changed;
    std::string Subject; // "parameter MQTT_Keep_Alive", "device 0x0182B1C4", "publish topic \"a/b\""
    std::string Field;   // for Changed: the value that differs ("position"); empty for a parameter
    std::string From, To;

    bool operator==(const Change&) const = default;
};

const char* Kind_Name(Change::Kind kind); // "added", "removed", "changed"

// One side of a comparison.
struct DiffSide {
    std::filesystem::path Dir;
    bool Banks = false;          // a folder of bank files, not a configuration
    image::InspectReport Report; // decoded banks
    // For a configuration folder: the full number ("A5-02-05") of each EEP the
    // banks hold, per device in bank order. Banks keep only the RORG.
    std::vector<std::vector<std::string>> Eep_Numbers;
};

// True when 'dir' holds bank files directly (bank1.bin, bank2.bin or bank3.bin).
bool Is_Bank_Folder(const std::filesystem::path& dir);

// A configuration folder compiled in memory, exactly as the update step would
// (nothing is written). Throws fabrello::Error when the build fails.
DiffSide Compile_Side(const std::filesystem::path& projectDir, const shell::Workspace& program,
                      const enocean::TCatalog_EnOcean& catalog);

// The bank files of a folder (bank1.bin ... bank3.bin directly inside it).
DiffSide Bank_Side(const std::filesystem::path& binDir);

// Either of the two, by what the folder holds.
DiffSide Load_Side(const std::filesystem::path& dir, const shell::Workspace& program,
                   const enocean::TCatalog_EnOcean& catalog);

// The changes that turn 'a' into 'b'. EEPs are matched by RORG (all that the
// banks keep); where a side knows the full EEP number it names it, and where
// both know it a different FUNC or TYPE is a change of its own.
std::vector<Change> Diff_Reports(const image::InspectReport& a, const image::InspectReport& b);
std::vector<Change> Diff_Sides(const DiffSide& a, const DiffSide& b);

// One line per change; JSON with the list.
std::string Changes_Text(const std::vector<Change>& changes);
std::string Changes_Json(const std::vector<Change>& changes);

} // namespace fabrello::commission
