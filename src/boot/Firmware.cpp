/*
 * Builds and checks firmware image files. Build_Firmware_Image writes the 32-byte header with the
 * protocol's little-endian helpers, then appends the body. Check_Firmware_Image tests magic,
 * header CRC, format, load address, length, region fit and body CRC, in that order. It stops at
 * the first failure and puts that failure's sentence into 'reason' when one is given.
 */
#include "boot/Firmware.h"

#include "boot/Crc32.h"
#include "boot/MemoryMap.h"
#include "boot/Protocol.h"

#include <cstdio>
#include <cstring>

namespace fabrello::boot {

std::string FirmwareInfo::Version_Text() const
{
    // The longest text, "65535.65535", is 11 characters plus the terminator, so 16 bytes always
    // suffice; major 1, minor 2 gives "1.002".
    char buf[16];
    std::snprintf(buf, sizeof buf, "%u.%03u", unsigned(major), unsigned(minor));
    return buf;
}

std::string Build_Firmware_Image(uint16_t major, uint16_t minor, std::string_view body,
                                 uint32_t loadAddress)
{
    std::string out = "FSIM";
    Put_U16(out, kFirmwareFormat);
    Put_U16(out, uint16_t(kFirmwareHeaderSize));
    Put_U16(out, major);
    Put_U16(out, minor);
    Put_U32(out, uint32_t(body.size()));
    Put_U32(out, Crc32(body));
    Put_U32(out, loadAddress);
    // The CRC of the 24 bytes written so far, header bytes 0 ... 23; the reserved word after it is
    // not covered.
    Put_U32(out, Crc32(out));
    Put_U32(out, 0);
    out.append(body);
    return out;
}

std::optional<FirmwareInfo> Check_Firmware_Image(std::string_view image, std::string* reason)
{
    auto fail = [&](const char* why) -> std::optional<FirmwareInfo> {
        if (reason)
            *reason = why;
        return std::nullopt;
    };
    if (image.size() < kFirmwareHeaderSize)
        return fail("the firmware image is shorter than its header");
    if (std::memcmp(image.data(), "FSIM", 4) != 0)
        return fail("the firmware image does not start with \"FSIM\"");
    // The header CRC is tested before the format, length and address fields, so no field of a
    // damaged header is believed.
    if (Crc32(image.substr(0, 24)) != Get_U32(image, 24))
        return fail("the firmware image header is damaged (CRC)");
    if (Get_U16(image, 4) != kFirmwareFormat || Get_U16(image, 6) != kFirmwareHeaderSize)
        return fail("the firmware image has an unknown format");
    FirmwareInfo info;
    info.major = Get_U16(image, 8);
    info.minor = Get_U16(image, 10);
    info.length = Get_U32(image, 12);
    info.bodyCrc = Get_U32(image, 16);
    info.loadAddress = Get_U32(image, 20);
    if (info.loadAddress != kFirmwareStart)
        return fail("the firmware image is not made for the firmware region (load address)");
    if (image.size() - kFirmwareHeaderSize != info.length)
        return fail("the firmware image length does not match its header");
    // The whole file, header included, must fit from the firmware start; that region runs from
    // 0x08000 to 0x80000, so it holds at most 0x78000 bytes.
    const Region* r = Region_Of(kFirmwareStart, image.size());
    if (!r || r->kind != RegionKind::Firmware)
        return fail("the firmware image is larger than the firmware region");
    if (Crc32(image.substr(kFirmwareHeaderSize)) != info.bodyCrc)
        return fail("the firmware image body is damaged (CRC)");
    return info;
}

} // namespace fabrello::boot
