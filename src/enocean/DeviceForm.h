#pragma once
// What the EnOcean device dialog decides, without its window: the fields it
// edits, which of them it shows for a secure type, its titles and its check.
// The dialog only copies control values into this form and back.
#include "base/Prompter.h"
#include "enocean/EnOceanModel.h"
#include "shell/MessageTable.h"

#include <array>
#include <cstdint>
#include <string>

namespace fabrello::enocean {

// The fixed choices of the device dialog; a choice's position is the code stored.
extern const std::array<const char*, 3> kSecureTypeItems;
extern const std::array<const char*, 3> kRollCodeAlgItems;
extern const std::array<const char*, 2> kRollCodeTxItems;
extern const std::array<const char*, 3> kCMACAlgItems;
extern const std::array<const char*, 3> kDataEncItems;
extern const std::array<const char*, 2> kPTMItems;
// The message-table texts of those choices (their English texts are the ones
// above), item i of a list at its first index + i.
constexpr int kSecureTypeMessage = 1030;
constexpr int kRollCodeAlgMessage = 1033;
constexpr int kRollCodeTxMessage = 1036;
constexpr int kCMACAlgMessage = 1038;
constexpr int kDataEncMessage = 1041;
constexpr int kPTMMessage = 1044;

// The key and the rolling code are limited to 16 characters by their edit fields.
constexpr int kSecureTextMaxLength = 16;

// The device fields the secure type shows or hides, in the dialog's order.
enum class SecureField { Key, RollCode, RollCodeAlg, RollCodeTx, CMACAlg, DataEnc, PTM };
constexpr int kSecureFieldCount = 7;

// The control the dialog's client area ends below (51 pixels under its bottom).
enum class LastControl { SecType, Key, PTM };

struct DeviceFormLayout {
    int Title_Message = 0;       // title bar
    int Description_Message = 0; // L_SW_Desc
    std::array<bool, kSecureFieldCount> Visible{}; // label and control of each SecureField
    LastControl Last = LastControl::SecType;
};

class EnOceanDeviceForm {
public:
    int Mode = 0; // 0 adding, 1 modifying

    // Control values: texts as typed, choices as positions.
    std::string ID;
    int SecType = 0;
    std::string Key;
    std::string RollCode;
    int RollCodeAlg = 0;
    int RollCodeTx = 0;
    int CMACAlg = 0;
    int DataEnc = 0;
    int PTM = 0;

    // The devices of the editor, for the check that an ID is not taken twice;
    // the device being modified is not compared with itself. Set by the editor
    // before each showing; without a list no duplicate is looked for.
    const TDevList* Devices = nullptr;
    const TDevice_EnOcean* Modified_Device = nullptr;

    // Adding starts from an empty ID and "Unsecure"; the other fields keep
    // what the dialog held at its previous use.
    void Prepare_Add();
    // Modifying shows all nine fields of the device.
    void Prepare_Modify(const TDevice_EnOcean& device);
    // The dialog's fields into a device (all nine, hidden ones included).
    void Store_Into(TDevice_EnOcean& device) const;

    // Titles and visible fields for the current mode and secure type.
    DeviceFormLayout Change_Form_Size() const;

    // The ID must be a number (decimal or with a hexadecimal prefix) that fits
    // the device's 32 bits and that no other device of Devices has, in any
    // notation. Otherwise one error and false: 1027 for bare hexadecimal digits
    // with a letter (the prefix is missing), 1028 for a number above 0xFFFFFFFF,
    // 1029 for an ID another device has, 1026 for anything else.
    bool Check_Data_Device(Prompter& prompter, const shell::MessageTable& messages) const;
    static bool Is_Valid_Device_Id(const std::string& text);

    // Back to the state of a dialog never used: empty texts, first choices.
    void Reset();
};

} // namespace fabrello::enocean
