#pragma once
// What a person watching the simulated converter wants to see after an update:
// the active configuration in a few lines (network, broker, EnOcean devices
// with their EEPs and variables, topics) and the firmware.
#include "boot/Firmware.h"

#include <array>
#include <optional>
#include <string>

namespace fabrello::device {

std::string Describe_Device(const std::array<std::string, 3>& banks,
                            const std::optional<boot::FirmwareInfo>& firmware, bool bootMode);

} // namespace fabrello::device
