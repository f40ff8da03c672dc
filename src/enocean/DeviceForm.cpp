/*
 * The device dialog's logic without its window: the fixed choice lists, copying between a device
 * and the form, which secure fields show, and the ID check. Prepare_Add and Prepare_Modify set
 * Mode, which Change_Form_Size reads for the title and description messages, while SecType picks
 * the visible fields. Check_Data_Device parses ID and compares it with every device of Devices
 * except Modified_Device.
 */
#include "enocean/DeviceForm.h"

#include "base/IntFromText.h"
#include "base/Text.h"
#include "shell/Message.h"

#include <cctype>

namespace fabrello::enocean {

const std::array<const char*, 3> kSecureTypeItems = {"Unsecure", "Secure Pre Shared Key",
                                                     "Secure with Manual Setting"};
const std::array<const char*, 3> kRollCodeAlgItems = {"No RLC algorithm", "16-bit", "24-bit"};
const std::array<const char*, 2> kRollCodeTxItems = {"No", "Yes"};
const std::array<const char*, 3> kCMACAlgItems = {"No MAC", "AES128 - 3 bytes", "AES128 - 4 bytes"};
const std::array<const char*, 3> kDataEncItems = {"No data encryption", "VAES - AES128",
                                                  "AES - CBC - AES128"};
const std::array<const char*, 2> kPTMItems = {"No PTM", "PTM"};

namespace {
constexpr int kSecurePreSharedKey = 1;
constexpr int kSecureManual = 2;
constexpr int64_t kLargestDeviceId = 0xFFFFFFFFLL;
constexpr int kMessageBadId = 1026;
constexpr int kMessageHexWithoutPrefix = 1027;
constexpr int kMessageIdOver32Bits = 1028;
constexpr int kMessageIdTaken = 1029;

// "FEF1A2B3": hexadecimal digits with at least one letter and no prefix. The
// number rules read such a text as no number at all; the user meant hexadecimal.
bool bareHexWithLetter(std::string_view text)
{
    // Example: "FEF1A2B3" gives true, since all are hexadecimal digits and F is a letter.
    // "12345678" has no letter and gives false.
    const std::string_view t = Trim(text);
    if (t.empty())
        return false;
    bool letter = false;
    for (unsigned char c : t) {
        if (!std::isxdigit(c))
            return false;
        letter = letter || std::isalpha(c);
    }
    return letter;
}
} // namespace

// Assigning a default form also sets Devices and Modified_Device back to null.
void EnOceanDeviceForm::Reset()
{
    *this = EnOceanDeviceForm();
}

void EnOceanDeviceForm::Prepare_Add()
{
    Mode = 0;
    ID.clear();
    SecType = 0;
}

void EnOceanDeviceForm::Prepare_Modify(const TDevice_EnOcean& device)
{
    Mode = 1;
    ID = device.FId;
    SecType = device.FSecure_Type;
    Key = device.FKey;
    RollCode = device.FRollCode;
    RollCodeAlg = device.FRollCodeAlg;
    RollCodeTx = device.FRollCodeTx;
    CMACAlg = device.FCMACAlg;
    DataEnc = device.FDataCript;
    PTM = device.FPTM;
}

void EnOceanDeviceForm::Store_Into(TDevice_EnOcean& device) const
{
    device.FId = ID;
    device.FSecure_Type = SecType;
    device.FKey = Key;
    device.FRollCode = RollCode;
    device.FRollCodeAlg = RollCodeAlg;
    device.FRollCodeTx = RollCodeTx;
    device.FCMACAlg = CMACAlg;
    device.FDataCript = DataEnc;
    device.FPTM = PTM;
}

DeviceFormLayout EnOceanDeviceForm::Change_Form_Size() const
{
    DeviceFormLayout layout;
    // 1000 and 1002 when adding, 1001 and 1003 when modifying.
    layout.Title_Message = Mode == 0 ? 1000 : 1001;
    layout.Description_Message = Mode == 0 ? 1002 : 1003;
    // Hidden fields keep their values: they are only out of sight.
    if (SecType == kSecurePreSharedKey) {
        // A pre-shared key shows the key alone, manual setting shows all seven fields, and any
        // other code leaves every field hidden with Last at SecType.
        layout.Visible[int(SecureField::Key)] = true;
        layout.Last = LastControl::Key;
    } else if (SecType == kSecureManual) {
        layout.Visible.fill(true);
        layout.Last = LastControl::PTM;
    }
    return layout;
}

bool EnOceanDeviceForm::Is_Valid_Device_Id(const std::string& text)
{
    // The device keeps the ID in 32 bits: 4294967296 would reach it as 0.
    int64_t value = Int64_From_Text(text, -1);
    return value >= 0 && value <= kLargestDeviceId;
}

bool EnOceanDeviceForm::Check_Data_Device(Prompter& prompter, const shell::MessageTable& messages) const
{
    // -1 is returned for text that is no number, so such an ID takes the negative branch below.
    const int64_t value = Int64_From_Text(ID, -1);
    // Tested before the negative case, so a number above 32 bits gets 1028, never 1026.
    if (value > kLargestDeviceId) {
        prompter.Error(messages.Text(kMessageIdOver32Bits));
        return false;
    }
    if (value < 0) {
        prompter.Error(messages.Text(bareHexWithLetter(ID) ? kMessageHexWithoutPrefix : kMessageBadId));
        return false;
    }
    if (Devices) {
        for (const auto& other : *Devices) {
            // Compared by address, so a modified device may keep its own ID.
            if (other.get() == Modified_Device)
                continue;
            // 0x01020304 and 16909060 name the same sender.
            if (Int64_From_Text(other->FId, -1) == value) {
                prompter.Error(shell::Format_Message(shell::Msg(kMessageIdTaken, {ID, other->FId}), messages));
                return false;
            }
        }
    }
    return true;
}

} // namespace fabrello::enocean
