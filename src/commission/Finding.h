#pragma once
// One commissioning finding: a stable code, a level, where it is, and one
// plain sentence.
#include "shell/Message.h"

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

    // The place and the sentence as message-table texts with their arguments,
    // so that a window can show them in the user's language. Where and Text
    // above are these in the built-in English texts, as the command line
    // prints them (Make_Finding derives them). Left empty, the English text is
    // shown in every language.
    shell::Message Where_Message = {};
    shell::Message Text_Message = {};

    bool operator==(const Finding&) const = default;
};

// A finding with its place and sentence as message-table texts; Where and
// Text are them formatted with the built-in English texts. A literal message
// (a parameter name as the place, a file reader's own error text as the
// sentence) reads the same in every language.
Finding Make_Finding(std::string code, Level level, std::string file, shell::Message where, shell::Message text);

const char* Level_Name(Level level); // "error", "warning", "note"

struct FindingCounts {
    int Errors = 0, Warnings = 0, Notes = 0;
};
FindingCounts Count_Findings(const std::vector<Finding>& findings);

// The place and the sentence of a finding in the language of 'table'.
std::string Finding_Where(const Finding& finding, const shell::MessageTable& table);
std::string Finding_Text(const Finding& finding, const shell::MessageTable& table);

} // namespace fabrello::commission
