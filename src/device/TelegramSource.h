#pragma once
// Where the converter's ESP3 bytes come from: a serial gateway (57600 baud,
// 8N1, raw), a network transceiver over TCP, or a replay file played back in
// its own time (scaled by a speed factor; speed 0 plays as fast as the
// converter takes it). The converter polls Fd() when there is one and asks
// Next_Due() for replayed bytes.
#include "esp3/ReplayFile.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>

namespace fabrello::device {

class TelegramSource {
public:
    virtual ~TelegramSource() = default;
    // "serial /dev/ttyUSB0", "ESP3 over TCP 127.0.0.1:9000", "replay day.txt".
    virtual std::string Describe() const = 0;
    // A descriptor to wait on for bytes; -1 when the source is timed instead.
    virtual int Fd() const { return -1; }
    // When the next bytes are due, in ms since Start (INT64_MAX: none timed).
    virtual int64_t Next_Due() const { return std::numeric_limits<int64_t>::max(); }
    // Reads the bytes available (or due at 'nowMs') into 'buf', without
    // waiting; returns how many. Throws fabrello::Error when the source failed
    // or ended (a gateway unplugged, the transceiver closed the connection).
    virtual size_t Read(std::span<uint8_t> buf, int64_t nowMs) = 0;
    // True once a replay has given every byte.
    virtual bool Finished() const { return false; }
};

// Opens a serial port at 57600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, raw. Throws fabrello::Error naming the device when it cannot.
std::unique_ptr<TelegramSource> Open_Serial(const std::string& device);
// Connects to HOST:PORT. Throws fabrello::Error when it cannot.
std::unique_ptr<TelegramSource> Open_Esp3_Tcp(const std::string& hostPort);
// Reads a replay file (text or binary capture). 'speed' > 0 divides its
// times; 0 gives every line at once. Throws fabrello::Error for a file that
// cannot be read or parsed.
std::unique_ptr<TelegramSource> Open_Replay(const std::filesystem::path& file, double speed);

} // namespace fabrello::device
