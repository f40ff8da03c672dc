#pragma once
// Bank 2: the EnOcean device table. It tells the converter which senders to
// accept, how to authenticate and decrypt their telegrams, and which bits of
// each telegram case go to which byte of its data array.
//
// Bank layout, without gaps: device count and first device address; all device
// records; all security records; per device its unidirectional then Smart ACK
// EEP records; per EEP its case records; per case its in- then out-variables.
// The fields of each record: BankFormat.h.
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::image {

struct TEnOcean_Var_Info {
    uint32_t BitSize = 0;
    uint32_t BitOffset = 0;
    uint32_t Position = 0; // byte index in the converter's data array
    uint32_t BitStart = 0; // the variable's start bit inside that byte

    bool operator==(const TEnOcean_Var_Info&) const = default;
};

struct TEnOcean_Case_Info {
    uint32_t InCaseIdSize = 0;
    uint32_t InCaseIdOffset = 0;
    uint32_t InCase = 0;
    uint32_t InVarNum = 0;
    uint32_t InVarAdd = 0;
    uint32_t OutCaseIdSize = 0;
    uint32_t OutCaseIdOffset = 0;
    uint32_t OutCase = 0;
    uint32_t OutVarNum = 0;
    uint32_t OutVarAdd = 0;
    std::vector<TEnOcean_Var_Info> InVarTable;
    std::vector<TEnOcean_Var_Info> OutVarTable;

    bool operator==(const TEnOcean_Case_Info&) const = default;
};

struct TEnOcean_Eep_Info {
    uint32_t Rorg = 0;
    uint32_t CaseNum = 0;
    uint32_t CaseAdd = 0;
    std::vector<TEnOcean_Case_Info> CaseTable;

    bool operator==(const TEnOcean_Eep_Info&) const = default;
};

struct TEnOcean_Security_Info {
    std::string PreSharedKey; // key texts; only their first 16 characters reach the bank
    std::string PrivateKey;
    uint32_t RollingCode = 0;
    uint8_t RLCAlgorithm = 0;
    uint8_t RLCTx = 0;
    uint8_t MACAlgorithm = 0;
    uint8_t DataEncryption = 0;
    uint8_t SenderIsPTM = 0;
    uint8_t UnusedChar = 0;
    uint16_t UnusedShort = 0;

    bool operator==(const TEnOcean_Security_Info&) const = default;
};

struct TEnOcean_ID_Info {
    uint32_t Id = 0;
    uint32_t SecurityOption = 0;
    uint32_t SecAdd = 0;
    uint32_t UniEepNum = 0;
    uint32_t UniEepAdd = 0;
    uint32_t SAEepNum = 0;
    uint32_t SAEepAdd = 0;
    TEnOcean_Security_Info Security_Info;
    std::vector<TEnOcean_Eep_Info> UniEepTable;
    std::vector<TEnOcean_Eep_Info> SAEepTable;

    bool operator==(const TEnOcean_ID_Info&) const = default;
};

using EnOceanDeviceTable = std::vector<TEnOcean_ID_Info>;

// A variable's place in EnOcean.xml, each 0-based: the device among the Device
// elements of DevicesList, the EEP entry in its UnidirectionalList, the
// variable in that entry's VariablesList. The same positions index the
// editor's model (enocean::TDevList) of a file read completely.
struct EnOceanPlace {
    uint32_t Device = 0, Eep = 0, Variable = 0;

    bool operator==(const EnOceanPlace&) const = default;
};

// What the compiler made of each variable of the file.
struct EnOceanOrigins {
    struct Kept {
        EnOceanPlace Place;
        const enocean::TCase* Case = nullptr; // its catalogue case; never null
        uint32_t Case_Record = 0;             // its record in the EEP's CaseTable
    };
    // One per variable record of the tables, in bank order: device by device,
    // per device its EEPs, per EEP its case records, per record its variables.
    // Variables of cases with the same identification share a record, so where
    // the variables of two such groups interleave in the file, this order
    // differs from the file's.
    std::vector<Kept> Variables;
    // The variables left out because the catalogue does not know their case,
    // in file order.
    std::vector<EnOceanPlace> Skipped;
};

// Reads EnOcean.xml into 'devices' (emptied first) with EnOcean_Compiler_Policy.
// A missing file, EnOcean or DevicesList element leaves the table empty;
// variables whose case the catalogue does not know are left out. When
// 'origins' is given it is filled to match the table. Throws fabrello::Error
// for a file that cannot be parsed and for missing or non-numeric required
// attributes (the table and origins then hold what was read before).
void Read_EnOcean_Tables(EnOceanDeviceTable& devices, const std::filesystem::path& file,
                         const enocean::TCatalog_EnOcean& catalog, EnOceanOrigins* origins = nullptr);
// The same from the text of an EnOcean.xml (a configuration held in memory);
// throws alike.
void Read_EnOcean_Tables_Xml(EnOceanDeviceTable& devices, std::string_view xml,
                             const enocean::TCatalog_EnOcean& catalog, EnOceanOrigins* origins = nullptr);

// The variable part of the tables for the editor's model, made by the same
// rules as the tables of a file (which variables are kept, which case record
// each joins, in which order), with their origins. For the commissioning
// tools, which also look at configurations the compiler refuses (an ID that is
// not a number, a file read only in part): the device records carry neither ID
// nor security settings, so this table is not one for a bank. Never throws for
// the model's values.
EnOceanDeviceTable EnOcean_Variable_Tables(const enocean::TDevList& model, const enocean::TCatalog_EnOcean& catalog,
                                           EnOceanOrigins& origins);

// The number of bytes the table takes in bank 2.
uint64_t EnOcean_Bank_Size(const EnOceanDeviceTable& devices);

// Assigns every address (and sets the counts from the tables) for a bank placed
// at device address 'base'; returns the bank size. Throws when it exceeds a bank.
size_t Layout_EnOcean_Tables(EnOceanDeviceTable& devices, uint32_t base);

// Writes the laid-out table from offset 0 of 'bank'; returns the bytes written.
size_t Serialise_EnOcean_Tables(const EnOceanDeviceTable& devices, uint32_t base, uint8_t* bank,
                                size_t capacity);

} // namespace fabrello::image
