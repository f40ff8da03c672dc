#pragma once
// One commissioning finding: a stable code, a level, where it is, and one
// plain sentence.
#include <string>
#include <vector>

namespace fabrello::commission {

enum class Level { Error, Warning, Note };

struct Finding {
    std::string Code;  // stable, for example "A001"
    Level Severity = Level::Error;
    std::string File;  // "EnOcean.xml", "MQTT_Set_Topic.xml", "ParGen.xml"
    std::string Where; // row, device or value inside the file
    std::string Text;  // one sentence

    bool operator==(const Finding&) const = default;
};

const char* Level_Name(Level level); // "error", "warning", "note"

struct FindingCounts {
    int Errors = 0, Warnings = 0, Notes = 0;
};
FindingCounts Count_Findings(const std::vector<Finding>& findings);

} // namespace fabrello::commission
