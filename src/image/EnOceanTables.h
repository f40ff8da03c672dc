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

// Reads EnOcean.xml into 'devices' (emptied first) with EnOcean_Compiler_Policy.
// A missing file, EnOcean or DevicesList element leaves the table empty;
// variables whose case the catalogue does not know are left out. Throws
// fabrello::Error for a file that cannot be parsed and for missing or
// non-numeric required attributes.
void Read_EnOcean_Tables(EnOceanDeviceTable& devices, const std::filesystem::path& file,
                         const enocean::TCatalog_EnOcean& catalog);
// The same from the text of an EnOcean.xml (a configuration held in memory);
// throws alike.
void Read_EnOcean_Tables_Xml(EnOceanDeviceTable& devices, std::string_view xml,
                             const enocean::TCatalog_EnOcean& catalog);

// The number of bytes the table takes in bank 2.
uint64_t EnOcean_Bank_Size(const EnOceanDeviceTable& devices);

// Assigns every address (and sets the counts from the tables) for a bank placed
// at device address 'base'; returns the bank size. Throws when it exceeds a bank.
size_t Layout_EnOcean_Tables(EnOceanDeviceTable& devices, uint32_t base);

// Writes the laid-out table from offset 0 of 'bank'; returns the bytes written.
size_t Serialise_EnOcean_Tables(const EnOceanDeviceTable& devices, uint32_t base, uint8_t* bank,
                                size_t capacity);

} // namespace fabrello::image
