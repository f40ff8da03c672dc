// Writes the simulated converter's firmware image (MASTER/SimZRC.sim) at build
// time: a header (boot/Firmware.h) and a body that stands for the application,
// the same bytes on every build of the same version.
#include "boot/Firmware.h"
#include "boot/MemoryMap.h"

#include "base/AtomicFile.h"
#include "base/Error.h"

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    using namespace fabrello;
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_firmware OUT MAJOR MINOR\n");
        return 2;
    }
    const auto major = uint16_t(std::atoi(argv[2]));
    const auto minor = uint16_t(std::atoi(argv[3]));
    std::string body = "ZRC EnOcean / MQTT - Converter, simulated application " + std::to_string(major)
                       + "." + std::to_string(minor) + "\n";
    // 48 KiB of code-like filler from a fixed xorshift sequence.
    uint32_t x = 0x2545F491u ^ (uint32_t(major) << 16 | minor);
    while (body.size() < 48 * 1024) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        body.push_back(char(x & 0xFF));
    }
    try {
        Write_File_Atomic(argv[1], boot::Build_Firmware_Image(major, minor, body, boot::kFirmwareStart));
    } catch (const Error& e) {
        std::fprintf(stderr, "make_firmware: %s\n", e.what());
        return 1;
    }
    return 0;
}
