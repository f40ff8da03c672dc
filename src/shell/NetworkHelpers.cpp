#include "shell/NetworkHelpers.h"

#include "base/IntFromText.h"
#include "base/Text.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fabrello::shell {
namespace {

constexpr int kPortsPerBlock = 32;
constexpr int kLastPortNumber = 256;

// Splits 'rest' at its first "."; false when there is none.
bool takePart(std::string_view& rest, std::string& part)
{
    size_t dot = rest.find('.');
    if (dot == std::string_view::npos)
        return false;
    part = std::string(Trim(rest.substr(0, dot)));
    rest = Trim(rest.substr(dot + 1));
    return true;
}

bool isOnBoardNode(const std::filesystem::path& device)
{
    return device.filename().string().rfind("ttyS", 0) == 0;
}

// The kernel creates ttyS nodes for ports that may not exist; its port type
// (0 = unknown) tells whether a UART answered. Readable without opening the port.
bool sysfsSaysNoUart(const std::filesystem::path& device)
{
    std::ifstream in("/sys/class/tty/" + device.filename().string() + "/type");
    int type = -1;
    if (in >> type)
        return type == 0;
    return false;
}

} // namespace

bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts)
{
    std::string_view rest = Trim(text);
    if (!takePart(rest, parts[0]) || !takePart(rest, parts[1]) || !takePart(rest, parts[2]))
        return false;
    parts[3] = std::string(rest);
    for (const auto& part : parts) {
        // A part that does not convert counts as out of range.
        int32_t v = Int_From_Text(part, 1000);
        if (v < 0 || v > 255)
            return false;
    }
    return true;
}

std::filesystem::path COM_Port_Device(int number)
{
    static const char* const kBlocks[] = {"/dev/ttyS", "/dev/ttyUSB", "/dev/ttyACM"};
    if (number < 1)
        return {};
    int block = (number - 1) / kPortsPerBlock;
    if (block >= int(std::size(kBlocks)))
        return {};
    return std::string(kBlocks[block]) + std::to_string((number - 1) % kPortsPerBlock);
}

bool Probe_Serial_Device(const std::filesystem::path& device)
{
    struct stat st {};
    if (::stat(device.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
        return false;
    // Non-blocking, so a port waiting for carrier does not hang the dialog;
    // not as the controlling terminal of this program.
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        switch (errno) {
        case EBUSY:  // held exclusively by another program
            return true;
        case EACCES:
        case EPERM:  // the user may not open it (not in the dialout group)
            return !(isOnBoardNode(device) && sysfsSaysNoUart(device));
        default:     // EIO, ENXIO, ENODEV: no hardware behind the node
            return false;
        }
    }
    // A character device that is no terminal (a null device, a disk) is no port.
    bool port = ::isatty(fd) == 1;
    if (port && isOnBoardNode(device)) {
        struct serial_struct info {};
        if (::ioctl(fd, TIOCGSERIAL, &info) == 0 && info.type == PORT_UNKNOWN)
            port = false;
    }
    ::close(fd);
    return port;
}

std::vector<std::string> List_COM_Ports(
    const std::function<bool(const std::filesystem::path&)>& probe)
{
    std::vector<std::string> out;
    for (int n = 1; n <= kLastPortNumber; ++n) {
        std::filesystem::path device = COM_Port_Device(n);
        if (!device.empty() && probe(device))
            out.push_back(std::to_string(n));
    }
    return out;
}

} // namespace fabrello::shell
