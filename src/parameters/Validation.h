#pragma once
// The OK check of the parameter dialog (Controllo_Dati), the "." key that steps
// from one address octet to the next (KeyPress), and the question asked when
// the user cancels after editing.
#include "parameters/ParameterSet.h"

#include "base/Prompter.h"
#include "shell/MessageTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace fabrello::parameters {

// One range check of Controllo_Dati: the field's text, converted with
// Int_From_Text (-1 when it does not convert), must lie in [min, max] while
// 'enabledBy' (when set) is checked; otherwise message 'message' is shown.
struct ValidationRule {
    std::string ParameterSet::* field;
    std::string_view control;
    bool ParameterSet::* enabledBy;  // nullptr: always checked
    int32_t min;
    int32_t max;
    int message;
};

inline constexpr size_t Validation_Rule_Count = 17;

// The rules in the order they run.
const std::array<ValidationRule, Validation_Rule_Count>& Validation_Rules();

// The position in Validation_Rules() of the first rule the values break, or
// nullopt when all pass.
std::optional<size_t> First_Failing_Rule(const ParameterSet& values);

// Runs the rules in order; the first that fails shows its message as an error
// box with OK and the pass returns false. Returns true when all pass. Nothing
// else happens: no value is changed or normalised.
bool Controllo_Dati(const ParameterSet& values, const shell::MessageTable& messages,
                    Prompter& prompter);

// The edit that follows 'edit' in the Ethernet octet chain
// (IP1..IP4, SM1..SM4, GAT1..GAT4, DNS1..DNS4); nullopt after E_Ethernet_DNS4
// and for every other edit.
std::optional<std::string_view> Next_Octet_Edit(std::string_view edit);

struct OctetKeyResult {
    bool swallow = false;       // the character must not reach the edit
    std::string_view focus;     // edit to give the focus to; empty: the focus stays
};

// The key-press decision shared by every four-octet address edit of the
// dialog: any character but "." passes untouched; a "." is never typed, and
// in the Ethernet panel's octet edits it moves the focus to the next edit of
// the chain when 'canFocus' says that edit is visible and enabled.
OctetKeyResult KeyPress(std::string_view edit, char32_t key,
                        const std::function<bool(std::string_view)>& canFocus);

// Index of the question Cancel asks when the user changed something.
inline constexpr int Message_Cancel_Changed = 770;

// Cancel: true when the dialog may close. With no change it closes at once;
// after a change it asks message Message_Cancel_Changed (Yes/No) and closes on Yes.
bool Cancel_May_Close(bool isChange, const shell::MessageTable& messages, Prompter& prompter);

} // namespace fabrello::parameters
