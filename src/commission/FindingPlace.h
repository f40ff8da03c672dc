#pragma once
// Where a finding points inside its file, read back from its place message:
// the device, EEP entry and variable of EnOcean.xml, or the row of a topic
// table, so that a window can open the editor on it.
#include "commission/Finding.h"
#include "enocean/EnOceanModel.h"

#include <string>

namespace fabrello::commission {

struct FindingPlace {
    enum class Kind { None, Device, Variable, PublishRow, SubscribeRow };
    Kind What = Kind::None;
    int Device = -1;         // position in the device list, when the place gives it
    std::string Device_Id;   // the device's ID text, when the place names the device by it
    std::string Eep;         // "A5-02-05", when the place names an EEP
    int Case_Index = -1;     // the variable's case (0-based)
    std::string Data_Quoted; // the variable's data name as Quoted_One_Line shows it
    int Row = 0;             // the table row (1-based)
};

// The place of 'finding'; Kind::None for a place that is not a device, a
// variable or a topic row (a setting, a file). Never throws.
FindingPlace Finding_Place(const Finding& finding);

// Positions in 'devices' of what 'place' names (-1 where it names nothing or
// nothing matches): the device, its unidirectional EEP entry and the variable.
struct DeviceSpot {
    int Device = -1, Eep = -1, Var = -1;
};
DeviceSpot Find_Device_Spot(const FindingPlace& place, const enocean::TDevList& devices);

} // namespace fabrello::commission
