#pragma once
// Small helpers of the update dialog: splitting a dotted IPv4 address typed by
// the user, and listing the serial ports of the machine.
#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::shell {

// Splits "a.b.c.d" into its four parts, each trimmed but otherwise as written
// ("010" stays "010"). Succeeds when there are at least three points and each
// part converts (decimal, or hexadecimal after "$" or "0x") to 0..255; a part
// that does not convert fails. The fourth part is everything after the third
// point, so "1.2.3.4.5" fails. 'parts' is meaningful only on success.
bool Split_IP_Address(std::string_view text, std::array<std::string, 4>& parts);

// Serial ports are numbered as the update dialog shows them ("COM" + number).
// On this platform the numbers map to device nodes in fixed blocks of 32, so a
// port keeps its number whatever else is plugged in:
//   1 ..  32  /dev/ttyS0   .. /dev/ttyS31    (on-board and PCI ports)
//  33 ..  64  /dev/ttyUSB0 .. /dev/ttyUSB31  (USB serial adapters)
//  65 ..  96  /dev/ttyACM0 .. /dev/ttyACM31  (USB CDC-ACM modems and boards)
// Numbers 97 to 256 have no device. Returns an empty path for those.
std::filesystem::path COM_Port_Device(int number);

// True when the serial device node exists as a port: it opens for reading
// and writing, or it is refused only because another program holds it or the
// user may not open it. An on-board node without a UART behind it is not a port.
bool Probe_Serial_Device(const std::filesystem::path& device);

// The numbers (1 to 256) of the existing serial ports, busy ones included, in
// ascending order as decimal texts. 'probe' decides for one device node
// (Probe_Serial_Device unless a test gives its own); any port opened is
// closed at once.
std::vector<std::string> List_COM_Ports(
    const std::function<bool(const std::filesystem::path&)>& probe = Probe_Serial_Device);

} // namespace fabrello::shell
