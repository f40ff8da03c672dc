#pragma once
// Learning devices from what they send: for each telegram heard while the
// EnOcean access editor listens, what the editor should do.
//
// - A sender the editor's list holds: that device is shown (highlighted).
// - A teach-in telegram of an unknown sender that announces its EEP (4BS with
//   the EEP bit, UTE): a new device with that ID, then a variable of that EEP.
// - An RPS or 1BS telegram of an unknown sender, and a 4BS teach-in without an
//   EEP: its ID is offered with the catalogue EEPs that fit it.
// - Anything else (data telegrams of unknown 4BS and VLD senders, other
//   packets) is left alone: a neighbour's sensor must not open dialogs.
#include "listen/TelegramRow.h"

#include "enocean/EnOceanModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::listen {

enum class LearnAction { None, Highlight, Teach_In, Offer };

struct LearnStep {
    LearnAction Action = LearnAction::None;
    int32_t Device = -1;                 // Highlight: the device's place in the list
    std::string Id;                      // Teach_In, Offer: "0x0181B744"
    std::optional<enocean::TRorFunTyp> Eep; // Teach_In: the announced EEP (no variables)
    std::vector<std::string> Candidates; // Offer: "F6-02-01", ...
};

// The first device of 'devices' whose ID (as typed: decimal or hexadecimal)
// is 'id'; -1 when none.
int32_t Find_Device_Id(const enocean::TDevList& devices, uint32_t id);

// "0x0181B744".
std::string Id_Text(uint32_t id);

// "A5-02-05" into numbers; false when the text is not three hexadecimal numbers
// joined by '-'.
bool Parse_Eep_Text(const std::string& text, enocean::TRorFunTyp& eep);

// What learning does with 'row' for the editor's current device list.
LearnStep Learn_From(const TelegramRow& row, const enocean::TDevList& devices);

} // namespace fabrello::listen
