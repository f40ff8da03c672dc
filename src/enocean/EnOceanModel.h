#pragma once
// The project's EnOcean configuration: the devices the converter listens to,
// the EEPs each device sends and the variables taken from each EEP into the
// converter's internal data array. Every object is owned by the list that holds
// it, so removing a device, an EEP entry or a variable destroys all below it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fabrello::enocean {

// One data field of one case of an EEP, and where its value goes.
struct TVarEnOcean {
    std::string FData;     // FData of the catalogue data field
    int32_t FBitOffs = 0;  // copied from the catalogue data field
    int32_t FBitSize = 0;  // copied from the catalogue data field
    int32_t FPosition = 0; // byte of the internal data array
    int32_t FBitStart = 0; // bit inside that byte
    int32_t FCaseIndex = 0; // 0-based position of the case in the catalogue TYPE
};

using TVarList = std::vector<std::unique_ptr<TVarEnOcean>>;

// One EEP of a device, by catalogue numbers (not list positions).
struct TRorFunTyp {
    int32_t FRorgNum = 0;
    int32_t FFuncNum = 0;
    int32_t FTypeNum = 0;
    TVarList VariableList;
};

using TEepList = std::vector<std::unique_ptr<TRorFunTyp>>;

// Security codes are positions of the device dialog's choices.
struct TDevice_EnOcean {
    std::string FId = "0"; // as typed: decimal or hexadecimal with its prefix
    int32_t FSecure_Type = 0;
    std::string FKey;
    std::string FRollCode;
    int32_t FRollCodeAlg = 0;
    int32_t FRollCodeTx = 0;
    int32_t FCMACAlg = 0;
    int32_t FDataCript = 0;
    int32_t FPTM = 0;
    TEepList UnidirectionalList;
    // Smart ACK EEPs keep the shape of unidirectional ones: the file and the
    // editor have no other form for them, and the image compiler skips them.
    TEepList SmartACKList;
    // Belongs to the hidden "Remote" tab; always empty.
    TEepList RemoteList;

    // EEP entries in both lists together: a device takes at most kMaxEeps.
    size_t Eep_Count() const { return UnidirectionalList.size() + SmartACKList.size(); }
};

constexpr size_t kMaxEeps = 4;

using TDevList = std::vector<std::unique_ptr<TDevice_EnOcean>>;

// Destroys every device with all its EEP entries and variables, last first.
void Cancel_Devices_List(TDevList& DevList);

} // namespace fabrello::enocean
