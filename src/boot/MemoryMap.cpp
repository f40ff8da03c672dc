/*
 * Holds the device's fixed table of regions and finds the region an address range falls in.
 */
#include "boot/MemoryMap.h"

#include <array>

namespace fabrello::boot {
namespace {

constexpr std::array<Region, 6> kRegions{{
    {"bank 1", RegionKind::Bank, kBank1Start, 0x800, 1},
    {"protected area", RegionKind::Protected, kProtectedStart, 0x200, 0},
    {"checksum record", RegionKind::Checksum_Record, kChecksumRecordStart, 0x100, 0},
    {"firmware", RegionKind::Firmware, kFirmwareStart, kBank3Start - kFirmwareStart, 0},
    {"bank 3", RegionKind::Bank, kBank3Start, 0x20000, 3},
    {"bank 2", RegionKind::Bank, kBank2Start, 0x20000, 2},
}};

} // namespace

std::span<const Region> Device_Regions()
{
    return kRegions;
}

const Region* Region_Of(uint32_t address, uint64_t length)
{
    // The first region holding 'address' decides: Region_Of(0x7700, 0x200) finds bank 1, which
    // ends at 0x7800 with only 0x100 bytes left, and returns nullptr rather than reaching into the
    // protected area.
    for (const Region& r : kRegions)
        if (address >= r.start && address < r.End() && length <= uint64_t(r.End() - address))
            return &r;
    return nullptr;
}

} // namespace fabrello::boot
