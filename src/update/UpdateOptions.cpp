/*
 * Maps the update dialog's option index to the files the updater sends. Also moves the dialog's
 * values (address fields, option, read-back) between an UpdateChoice and the stored AppSettings.
 */
#include "update/UpdateOptions.h"

#include "base/Error.h"
#include "shell/MessageTable.h"

namespace fabrello::update {

bool Is_Update_Option(int index)
{
    return index >= 0 && index < kUpdateOptionCount;
}

std::vector<Transfer> Transfers_Of(int option)
{
    switch (option) {
    // In every option that sends firmware, it comes first, ahead of the three banks.
    case int(UpdateOption::Firmware_And_Configuration):
        return {Transfer::Firmware, Transfer::Bank1, Transfer::Bank2, Transfer::Bank3};
    case int(UpdateOption::Firmware):
        return {Transfer::Firmware};
    case int(UpdateOption::Configuration):
        return {Transfer::Bank1, Transfer::Bank2, Transfer::Bank3};
    }
    // Any index outside 0 to 2 ends here; Is_Update_Option tests for it without the throw.
    throw Error("Unknown update option " + std::to_string(option));
}

std::vector<std::string> Update_Option_Texts(const shell::MessageTable& messages)
{
    // The order must match UpdateOption: item 0 is message 915.
    return {messages.Text(915), messages.Text(916), messages.Text(917)};
}

std::string UpdateChoice::Address() const
{
    return ipFields[0] + "." + ipFields[1] + "." + ipFields[2] + "." + ipFields[3];
}

AddressKey Address_Field_Key(int field, char32_t key)
{
    AddressKey k;
    if (key != U'.')
        return k;
    k.swallow = true;
    // A point in field 3, or in any field outside 0 to 2, is swallowed and nextField stays -1.
    if (field >= 0 && field < 3)
        k.nextField = field + 1;
    return k;
}

void Restore_Update_Choice(UpdateChoice& choice, const shell::AppSettings& settings,
                           const std::optional<std::array<std::string, 4>>& ipParts)
{
    if (ipParts)
        choice.ipFields = *ipParts;
    choice.option = settings.Last_Update_Option;
    choice.readBack = settings.Last_Read_Back;
}

void Remember_Update_Choice(shell::AppSettings& settings, const UpdateChoice& choice)
{
    settings.ipaddress = choice.Address();
    Remember_Update_Options(settings, choice);
}

void Remember_Update_Options(shell::AppSettings& settings, const UpdateChoice& choice)
{
    settings.Last_Update_Option = choice.option;
    settings.Last_Read_Back = choice.readBack;
}

} // namespace fabrello::update
