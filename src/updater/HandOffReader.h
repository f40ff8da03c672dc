#pragma once
// Reading Ethernet_Update.xml as the updater needs it: every element the update
// dialog writes must be there with a value the updater understands, and every
// file it names must exist and fit its place in the device's memory. Nothing is
// sent before all of this holds.
#include "boot/MemoryMap.h"

#include "base/Error.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fabrello::updater {

// A refused hand-off file; what() names the element (or the file) and says why.
class HandOffError : public Error {
public:
    using Error::Error;
};

struct Operation {
    bool protectionEnabled = false; // unlock again before this operation
    bool goToBootBefore = false;
    bool goToAppBefore = false;
    uint16_t port = 0;
    uint16_t portSec = 0;
    bool eraseWholeRegion = false;
    std::filesystem::path fileName;
    uint32_t startAddress = 0;
    int bankType = 0; // 1 firmware image, 2 configuration bank
    bool readBack = false;
    bool writeChecksum = false;
    uint32_t checksumAddress = 0;
    uint8_t checksumCommand = 0;
    bool writeInternal = false;
    uint32_t internalAddress = 0;
    uint8_t internalCommand = 0;
    std::string internalData;
    bool goToAppAfter = false;

    // Filled by Load_Hand_Off: the file's bytes and its region.
    std::string bytes;
    const boot::Region* region = nullptr;
};

struct HandOff {
    std::string title;
    std::string deviceText; // as written in IP_Address_Dev
    uint32_t device = 0;
    uint16_t applicationPort = 0;
    uint16_t bootPort = 0;
    uint16_t bootPortSec = 0;
    uint32_t protectionAddress = 0;
    std::vector<uint16_t> protections;
    std::vector<Operation> operations;

    uint64_t Total_Bytes() const;
    // Sends everything to these ports instead of the file's, the operations'
    // own included (a simulated converter on ports the system chose).
    void Use_Ports(uint16_t boot, uint16_t bootSec, uint16_t application);
};

// Parses the hand-off XML text (no files are read). Throws HandOffError.
HandOff Parse_Hand_Off(const std::string& xml);

// Reads and parses 'file', then reads every file it names and checks it
// against its region (and a firmware image against its format). Throws HandOffError.
HandOff Load_Hand_Off(const std::filesystem::path& file);

} // namespace fabrello::updater
