#pragma once
// What an update transfers, and the choices the update dialog remembers for the
// run (option, read-back) and for later runs (the device address).
#include "shell/AppSettings.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::shell {
class MessageTable;
}

namespace fabrello::update {

// The items of the options list, by index.
enum class UpdateOption { Firmware_And_Configuration = 0, Firmware = 1, Configuration = 2 };
constexpr int kUpdateOptionCount = 3;

// One file the updater sends to the device.
enum class Transfer { Firmware, Bank1, Bank2, Bank3 };

// True for 0, 1 and 2.
bool Is_Update_Option(int index);

// The transfers of an option, in the order the updater performs them.
// Throws fabrello::Error for an index that is no option.
std::vector<Transfer> Transfers_Of(int option);

// The texts of the options list in the current language (messages 915 to 917).
std::vector<std::string> Update_Option_Texts(const shell::MessageTable& messages);

// The values of the update dialog's controls, without the controls.
struct UpdateChoice {
    std::array<std::string, 4> ipFields{"0", "0", "0", "0"};
    int option = 0;
    bool readBack = true;

    // The four address fields joined with ".", as they are sent and stored.
    std::string Address() const;
};

// A key typed into address field 'field' (0 to 3). The point is never
// inserted: it moves on to the next field (0 to 2) or does nothing (3). Every
// other key is typed as usual (no digit filter).
struct AddressKey {
    bool swallow = false; // the key does not reach the field
    int nextField = -1;   // the field that gets the focus, -1 for none
};
AddressKey Address_Field_Key(int field, char32_t key);

// Showing the dialog: the remembered option and read-back always; the address
// fields only when the stored address split into four numbers ('ipParts' holds
// the parts then, nullopt otherwise), else they keep what they showed before.
void Restore_Update_Choice(UpdateChoice& choice, const shell::AppSettings& settings,
                           const std::optional<std::array<std::string, 4>>& ipParts);

// After a device answered: remember its address and the chosen option and read-back.
void Remember_Update_Choice(shell::AppSettings& settings, const UpdateChoice& choice);

// The serial layout has no address: only the option and the read-back are remembered.
void Remember_Update_Options(shell::AppSettings& settings, const UpdateChoice& choice);

} // namespace fabrello::update
