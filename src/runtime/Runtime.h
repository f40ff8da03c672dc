#pragma once
// The converter's receiving half, driven only by the bank files: it finds the
// sender of each radio telegram in bank 2, picks the EEP by RORG and the
// telegram's cases, and copies each configured variable's bits into the data
// array. The rules are those of doc/virtual-converter.md:
//
// - bit offsets in a telegram count from the most significant bit of its first
//   data byte (offset 0) onwards; a value is read most significant bit first;
// - a value is written into the array at byte Position from bit BitStart
//   (0 = least significant), least significant bit first, continuing into the
//   following bytes; other bits of those bytes are kept;
// - cases: RPS (0xF6) by (status AND 0x30) = case identification, VLD (0xD2)
//   by the data bits at the case's identification offset and size, every
//   other RORG always;
// - 4BS and 1BS telegrams with the learn bit DB0.3 at 0 and UTE telegrams
//   (0xD4) are teach-in telegrams: reported with what they announce, not decoded.
//
// The tables are built once from the banks; feeding a telegram allocates
// nothing. Not thread-safe: one thread feeds and reads.
#include "runtime/DataArray.h"

#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "image/Inspector.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace fabrello::runtime {

// What became of one telegram.
enum class Outcome : uint8_t {
    Decoded,        // the device's EEP and at least one case matched; see the variables
    Teach_In,       // a teach-in telegram, reported, not decoded
    Unknown_Sender, // no device of bank 2 has this ID
    Unknown_Rorg,   // the device has no EEP of this RORG
    Secure,         // the device is secure: counted, not decoded (no decryption yet)
    No_Case,        // the device's EEP matched, but none of its cases
    Not_Erp1,       // another packet type, or a RADIO_ERP1 frame too short to hold a telegram
};

// "decoded", "teach-in", "unknown sender", ... (the reason a telegram was not decoded).
const char* Outcome_Text(Outcome outcome);

enum class TeachInKind : uint8_t { None, Four_BS, One_BS, Ute };
const char* Teach_In_Kind_Text(TeachInKind kind); // "4BS", "1BS", "UTE", ""

// What a teach-in telegram announces: the EEP for a 4BS teach-in with the EEP
// bit (DB0.7) set and for UTE, the manufacturer ID likewise (11 bits).
struct TeachIn {
    TeachInKind Kind = TeachInKind::None;
    bool Has_Eep = false;
    uint8_t Rorg = 0, Func = 0, Type = 0;
    uint16_t Manufacturer = 0;
};

// Reads a telegram's teach-in fields; Kind None when it is no teach-in telegram.
TeachIn Teach_In_Of(const esp3::Erp1& telegram);

// Reads 'bits' (1 ... 64) bits at 'offset' (0 = most significant bit of the
// first byte), most significant first; false when they do not all lie in 'data'.
bool Read_Telegram_Bits(std::span<const uint8_t> data, uint64_t offset, unsigned bits, uint64_t& value);

// One variable of bank 2, with its array place normalised (a BitStart of 8 or
// more continues into the following bytes, as bit Position * 8 + BitStart).
struct VarEntry {
    uint32_t BitSize = 0, BitOffset = 0, Position = 0, BitStart = 0; // as in the bank
    uint64_t First_Bit = 0; // Position * 8 + BitStart: the first array bit written
};
struct CaseEntry {
    uint32_t IdSize = 0, IdOffset = 0, Id = 0;
    uint32_t First_Var = 0, Var_Count = 0; // into Variables()
};
struct EepEntry {
    uint32_t Rorg = 0;
    uint32_t First_Case = 0, Case_Count = 0; // into Cases()
};
struct DeviceEntry {
    uint32_t Id = 0;
    uint32_t Security = 0; // 0 unsecure
    uint32_t First_Eep = 0, Eep_Count = 0; // into Eeps(); unidirectional EEPs only
};

enum class VarStatus : uint8_t {
    Written,   // written into the array (Write says where and whether anything changed)
    Too_Short, // the telegram ends before the variable's last bit
    Past_End,  // the array ends before the variable's last bit: nothing written
    Too_Wide,  // more than 64 bits: not a value the converter handles
    No_Bits,   // a bit size of 0: nothing to write
};
const char* Var_Status_Text(VarStatus status);

struct VarResult {
    uint32_t Variable = 0; // index into Runtime::Variables()
    uint32_t Case = 0;     // index into Runtime::Cases()
    uint64_t Raw = 0;
    VarStatus Status = VarStatus::Written;
    WriteResult Write;
};

// The answer for the last telegram fed; valid until the next Feed.
struct DecodeReport {
    Outcome What = Outcome::Not_Erp1;
    const esp3::Erp1* Telegram = nullptr; // null for Not_Erp1
    int32_t Device = -1;                  // index into Devices(), -1 when unknown
    int32_t Eep = -1;                     // index into Eeps()
    TeachIn Teach;
    std::span<const uint32_t> Cases;      // indices into Cases() that matched
    std::span<const VarResult> Variables; // in bank order
    bool Changed = false;                 // some byte of the array changed
};

struct RuntimeCounters {
    uint64_t Telegrams = 0;      // RADIO_ERP1 telegrams fed
    uint64_t Other_Packets = 0;  // frames of other packet types
    uint64_t Malformed = 0;      // RADIO_ERP1 frames too short for a telegram
    uint64_t Decoded = 0;
    uint64_t Teach_In = 0;
    uint64_t Unknown_Sender = 0;
    uint64_t Unknown_Rorg = 0;
    uint64_t Secure = 0;         // "secure, not decoded"
    uint64_t No_Case = 0;
    uint64_t Variables_Written = 0;
    uint64_t Too_Short = 0;      // variables
    uint64_t Past_End = 0;       // variables
    uint64_t Too_Wide = 0;       // variables
};

class Runtime {
public:
    // Builds the tables from banks decoded and checked by the bank inspector.
    // Throws fabrello::Error when bank 2 is missing or the inspector found a
    // problem in any bank: the converter does not run a damaged image.
    explicit Runtime(image::InspectReport banks);

    // Reads bin/bank1.bin ... bin/bank3.bin of 'dir' (or the bank files
    // directly in 'dir') through the inspector; throws like the constructor.
    static std::unique_ptr<Runtime> Load_Bank_Folder(const std::filesystem::path& dir);

    // Decodes one telegram into the data array.
    const DecodeReport& Feed(const esp3::Erp1& telegram);
    // A frame of any packet type: RADIO_ERP1 is decoded, others are counted.
    const DecodeReport& Feed(const esp3::Frame& frame);

    DataArray& Array() { return m_array; }
    const DataArray& Array() const { return m_array; }
    const RuntimeCounters& Counters() const { return m_counters; }
    // The decoded banks: bank 1's general block and bank 3's MQTT configuration included.
    const image::InspectReport& Banks() const { return m_banks; }

    std::span<const DeviceEntry> Devices() const { return m_devices; }
    std::span<const EepEntry> Eeps() const { return m_eeps; }
    std::span<const CaseEntry> Cases() const { return m_cases; }
    std::span<const VarEntry> Variables() const { return m_vars; }

    // The first device of bank 2 with this ID, -1 when none.
    int32_t Find_Device(uint32_t id) const;

private:
    // What decoding needs of the tables, worked out once, small enough to stay
    // in the cache. A field of the telegram's data that ends within its first
    // 64 bits is a shift of the data loaded as one big-endian word.
    struct WordRead {
        uint8_t End_Bit = 0;     // offset + size, 1 ... 64; 0: not such a field
        uint8_t Shift_Left = 0;  // offset
        uint8_t Shift_Right = 0; // 64 - size
    };
    // Plain: read from the word, written within the eight array bytes from
    // its position; every other variable (no bits, over 64 bits, at or past
    // the array's end, beyond the first 64 data bits) goes the long way
    // through Variables().
    struct VarPlan {
        uint16_t Position = 0;
        uint8_t Bit_Start = 0;
        uint8_t Bits = 0;
        WordRead Read;
        bool Plain = false;
    };
    enum class IdRule : uint8_t { Zero_Size, In_Word, Other };
    struct CasePlan {
        uint32_t Id = 0;
        uint32_t First_Var = 0, Var_Count = 0;
        WordRead Id_Read;
        IdRule Rule = IdRule::Zero_Size; // how a VLD case is identified
    };
    enum class CaseRule : uint8_t { Always, Rps, Vld };
    struct EepPlan {
        uint32_t Rorg = 0;
        uint32_t First_Case = 0, Case_Count = 0;
        CaseRule Rule = CaseRule::Always;
    };
    struct IdSlot {
        uint32_t Id = 0;
        int32_t Device = -1; // -1: empty slot
        uint32_t First_Eep = 0, Eep_Count = 0;
        bool Secure = false;
    };

    const IdSlot* findSlot(uint32_t id) const;
    const DecodeReport& decode(const esp3::Erp1& telegram);
    // A variable that is not Plain, or a telegram too short for it.
    void decodeOther(const esp3::Erp1& telegram, uint64_t word, uint32_t var, uint64_t stamp, VarResult& result);
    // A VLD case identified otherwise than from the word.
    bool otherCaseMatches(const esp3::Erp1& telegram, uint32_t c) const;

    image::InspectReport m_banks;
    std::vector<DeviceEntry> m_devices;
    std::vector<EepEntry> m_eeps;
    std::vector<CaseEntry> m_cases;
    std::vector<VarEntry> m_vars;
    std::vector<VarPlan> m_varPlans;      // by variable
    std::vector<CasePlan> m_casePlans;    // by case
    std::vector<EepPlan> m_eepPlans;      // by EEP
    std::vector<IdSlot> m_idSlots;        // open addressing by ID, the first device of each ID
    uint32_t m_idShift = 32;              // hash: (ID * odd constant) >> m_idShift

    DataArray m_array;
    RuntimeCounters m_counters;
    DecodeReport m_report;
    esp3::Erp1 m_frameTelegram;
    std::vector<uint32_t> m_caseHits;     // capacity: the most cases of one EEP
    std::vector<VarResult> m_varResults;  // capacity: the most variables of one EEP
};

} // namespace fabrello::runtime
