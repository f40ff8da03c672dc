#pragma once
// One frame heard while listening, decoded as the converter would decode it:
// what a monitor shows in one row, what learning decides from, and the frame's
// bytes, so that what was heard can be saved as a replay file. The texts a
// person reads (outcome, byte places) are made by the window from these values
// in the user's language.
#include "runtime/Runtime.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fabrello::listen {

struct RowVariable {
    std::string Name;   // the data field's name; empty when the configuration does not name it
    uint64_t Raw = 0;
    bool Has_Value = false; // the engineering value of the catalogue's scale
    double Value = 0;
    int Decimals = 0;
    std::string Unit;   // may be empty
    std::string Text;   // the enumeration entry of the raw value; may be empty
    uint32_t Position = 0, Bit_Start = 0, Bits = 0; // where it writes in the data array
    runtime::VarStatus Status = runtime::VarStatus::Written;
};

struct TelegramRow {
    uint64_t Time_Ms = 0;        // when its last byte arrived, since listening began
    std::vector<uint8_t> Frame;  // the whole ESP3 frame, sync byte to data CRC
    uint8_t Packet_Type = 0;
    runtime::Outcome What = runtime::Outcome::Not_Erp1;

    bool Erp1 = false;           // the fields below hold a radio telegram
    uint32_t Sender = 0;
    uint8_t Rorg = 0;
    uint8_t Status = 0;
    std::optional<int> Dbm;      // from the optional data; none without it
    unsigned Repeaters = 0;
    bool Known = false;          // a device of the configuration has this ID
    int32_t Device = -1;         // its place in the configuration's device list
    runtime::TeachIn Teach;
    std::string Eep;             // "A5-02-05": the device's EEP that decoded it, or the announced one
    std::vector<int32_t> Cases;  // catalogue case indices (0-based) that matched
    std::vector<RowVariable> Variables;
    std::vector<std::string> Candidates; // unknown sender: the catalogue EEPs that fit
};

} // namespace fabrello::listen
