#include "enocean/DeviceForm.h"

#include "base/IntFromText.h"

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
constexpr int64_t kLargestDeviceId = 4294967296LL;
} // namespace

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
    layout.Title_Message = Mode == 0 ? 1000 : 1001;
    layout.Description_Message = Mode == 0 ? 1002 : 1003;
    // Hidden fields keep their values: they are only out of sight.
    if (SecType == kSecurePreSharedKey) {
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
    // The range ends at 4294967296, one above the largest 32-bit value: projects
    // may already hold that ID, so it stays accepted.
    int64_t value = Int64_From_Text(text, -1);
    return value >= 0 && value <= kLargestDeviceId;
}

bool EnOceanDeviceForm::Check_Data_Device(Prompter& prompter, const shell::MessageTable& messages) const
{
    if (!Is_Valid_Device_Id(ID)) {
        prompter.Error(messages.Text(1026));
        return false;
    }
    return true;
}

} // namespace fabrello::enocean
