#pragma once
// The converter's memory as the boot loader sees it: the regions an update may
// change and how. Both ends know this map: the updater checks that every file
// fits its region before it sends anything, the device refuses anything else.
#include <cstdint>
#include <span>

namespace fabrello::boot {

enum class RegionKind {
    Bank,            // a configuration bank: erase, write, read
    Protected,       // internal data: written only by Write_Internal after unlocking
    Checksum_Record, // the firmware's checksum record: written only by Write_Checksum
    Firmware,        // the application image: erase, write, read
};

struct Region {
    const char* name;
    RegionKind kind;
    uint32_t start;
    uint32_t size;
    int bank; // 1 ... 3 for a bank, else 0
    uint32_t End() const { return start + size; }
};

inline constexpr uint32_t kBank1Start = 0x07000;
inline constexpr uint32_t kProtectedStart = 0x07800;
inline constexpr uint32_t kChecksumRecordStart = 0x07A00;
inline constexpr uint32_t kFirmwareStart = 0x08000;
inline constexpr uint32_t kBank3Start = 0x80000;
inline constexpr uint32_t kBank2Start = 0xA0000;
inline constexpr uint32_t kChecksumRecordSize = 16;

// Every region, by address.
std::span<const Region> Device_Regions();

// The region that holds all of [address, address + length), or nullptr. A
// length of 0 asks for the region of 'address' alone.
const Region* Region_Of(uint32_t address, uint64_t length = 0);

} // namespace fabrello::boot
