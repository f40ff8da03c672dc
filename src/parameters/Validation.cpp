/*
 * Checks the dialog's numeric fields against a fixed table of ranges and decides how the "." key
 * moves the focus between the Ethernet octet edits. First_Failing_Rule walks kRules in order, and
 * Controllo_Dati reports only the first failure through the Prompter. The octet chain is a
 * separate list that Next_Octet_Edit and KeyPress step through. Cancel_May_Close asks the user
 * before edits are discarded.
 */
#include "parameters/Validation.h"

#include "base/IntFromText.h"

namespace fabrello::parameters {
namespace {

using PS = ParameterSet;

constexpr int32_t kOctetMax = 255;
constexpr int32_t kPollTimeMax = 10000000;  // ten million seconds

// Rules run top to bottom, so with both a bad IP1 and a bad poll time only the IP1 message
// appears. Gateway and DNS octets are skipped while their check box is cleared.
const std::array<ValidationRule, Validation_Rule_Count> kRules = {{
    {&PS::E_Ethernet_IP1, "E_Ethernet_IP1", nullptr, 0, kOctetMax, 527},
    {&PS::E_Ethernet_IP2, "E_Ethernet_IP2", nullptr, 0, kOctetMax, 528},
    {&PS::E_Ethernet_IP3, "E_Ethernet_IP3", nullptr, 0, kOctetMax, 529},
    {&PS::E_Ethernet_IP4, "E_Ethernet_IP4", nullptr, 0, kOctetMax, 530},
    {&PS::E_Ethernet_SM1, "E_Ethernet_SM1", nullptr, 0, kOctetMax, 531},
    {&PS::E_Ethernet_SM2, "E_Ethernet_SM2", nullptr, 0, kOctetMax, 532},
    {&PS::E_Ethernet_SM3, "E_Ethernet_SM3", nullptr, 0, kOctetMax, 533},
    {&PS::E_Ethernet_SM4, "E_Ethernet_SM4", nullptr, 0, kOctetMax, 534},
    {&PS::E_Ethernet_GAT1, "E_Ethernet_GAT1", &PS::CB_Ethernet_En_GAT, 0, kOctetMax, 535},
    {&PS::E_Ethernet_GAT2, "E_Ethernet_GAT2", &PS::CB_Ethernet_En_GAT, 0, kOctetMax, 536},
    {&PS::E_Ethernet_GAT3, "E_Ethernet_GAT3", &PS::CB_Ethernet_En_GAT, 0, kOctetMax, 537},
    {&PS::E_Ethernet_GAT4, "E_Ethernet_GAT4", &PS::CB_Ethernet_En_GAT, 0, kOctetMax, 538},
    {&PS::E_Ethernet_DNS1, "E_Ethernet_DNS1", &PS::CB_Ethernet_DNS, 0, kOctetMax, 539},
    {&PS::E_Ethernet_DNS2, "E_Ethernet_DNS2", &PS::CB_Ethernet_DNS, 0, kOctetMax, 540},
    {&PS::E_Ethernet_DNS3, "E_Ethernet_DNS3", &PS::CB_Ethernet_DNS, 0, kOctetMax, 541},
    {&PS::E_Ethernet_DNS4, "E_Ethernet_DNS4", &PS::CB_Ethernet_DNS, 0, kOctetMax, 542},
    {&PS::E_NTP_Poll_Time, "E_NTP_Poll_Time", nullptr, 0, kPollTimeMax, 545},
}};

// This is the order of the "." walk. It lists the same sixteen controls as the first sixteen
// rules.
constexpr std::array<std::string_view, 16> kOctetChain = {
    "E_Ethernet_IP1",  "E_Ethernet_IP2",  "E_Ethernet_IP3",  "E_Ethernet_IP4",
    "E_Ethernet_SM1",  "E_Ethernet_SM2",  "E_Ethernet_SM3",  "E_Ethernet_SM4",
    "E_Ethernet_GAT1", "E_Ethernet_GAT2", "E_Ethernet_GAT3", "E_Ethernet_GAT4",
    "E_Ethernet_DNS1", "E_Ethernet_DNS2", "E_Ethernet_DNS3", "E_Ethernet_DNS4",
};

} // namespace

const std::array<ValidationRule, Validation_Rule_Count>& Validation_Rules()
{
    return kRules;
}

std::optional<size_t> First_Failing_Rule(const ParameterSet& values)
{
    for (size_t i = 0; i < kRules.size(); ++i) {
        const ValidationRule& rule = kRules[i];
        if (rule.enabledBy && !(values.*rule.enabledBy))
            continue;
        // A text that does not convert counts as -1, below every range.
        int32_t v = Int_From_Text(values.*rule.field, -1);
        // For example, an empty IP4 gives -1 and fails the range 0..255, "256" fails the upper
        // bound, and a poll time of "0" passes.
        if (v < rule.min || v > rule.max)
            return i;
    }
    return std::nullopt;
}

bool Controllo_Dati(const ParameterSet& values, const shell::MessageTable& messages,
                    Prompter& prompter)
{
    auto failing = First_Failing_Rule(values);
    if (!failing)
        return true;
    // Only one error box is shown per OK press, carrying the failing rule's message from the
    // table.
    prompter.Error(messages.Text(kRules[*failing].message));
    return false;
}

std::optional<std::string_view> Next_Octet_Edit(std::string_view edit)
{
    // The bound keeps i + 1 inside the array, which is what leaves the last entry without a
    // successor.
    for (size_t i = 0; i + 1 < kOctetChain.size(); ++i)
        if (kOctetChain[i] == edit)
            return kOctetChain[i + 1];
    return std::nullopt;
}

OctetKeyResult KeyPress(std::string_view edit, char32_t key,
                        const std::function<bool(std::string_view)>& canFocus)
{
    OctetKeyResult result;
    if (key != U'.')
        return result;
    // A "." is dropped even when no focus change follows, so it never lands in any edit, including
    // the last one of the chain.
    result.swallow = true;
    // The focus moves one step only. If canFocus refuses the next edit, say GAT1, the focus stays
    // rather than skipping on to DNS1, and an empty canFocus never moves it.
    if (auto next = Next_Octet_Edit(edit); next && canFocus && canFocus(*next))
        result.focus = *next;
    return result;
}

bool Cancel_May_Close(bool isChange, const shell::MessageTable& messages, Prompter& prompter)
{
    if (!isChange)
        return true;
    // Closing after a change depends only on the answer to the discard question.
    return prompter.Ask_Discard(messages.Text(Message_Cancel_Changed));
}

} // namespace fabrello::parameters
