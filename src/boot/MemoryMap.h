#pragma once
// The converter's memory as the boot loader sees it: the regions an update may
// change and how, the protection word and the ports. Both ends know this map:
// the updater checks that every file fits its region before it sends anything,
// the device refuses anything else; the hand-off file is written from it.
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
// Where an update writes its internal data (four bytes in the protected area).
inline constexpr uint32_t kInternalDataAddress = 0x07810;

// The word that unlocks the protected area, written at kProtectedStart.
inline constexpr uint16_t kProtectionWord = 0x027E;

// The converter's UDP ports: the boot loader answers on two (the second for a
// client that cannot use the first), the application on its own.
inline constexpr uint16_t kBootPort = 2008;
inline constexpr uint16_t kBootPortSec = 2007;
inline constexpr uint16_t kApplicationPort = 10000;

// Every region, by address.
std::span<const Region> Device_Regions();

// The region that holds all of [address, address + length), or nullptr. A
// length of 0 asks for the region of 'address' alone.
const Region* Region_Of(uint32_t address, uint64_t length = 0);

} // namespace fabrello::boot
