#pragma once
// Where the converter's ESP3 bytes come from: a serial gateway (57600 baud,
// 8N1, raw), a network transceiver over TCP, or a replay file played back in
// its own time (scaled by a speed factor; speed 0 plays as fast as the
// converter takes it). The converter polls Fd() when there is one and asks
// Next_Due() for replayed bytes.
//
// A network transceiver whose connection closes (or breaks) is connected
// again after 1, 2, 4 ... up to 30 seconds, the converter running on
// meanwhile; a gateway or replay that fails ends its source.
#include "base/Error.h"
#include "esp3/ReplayFile.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <span>
#include <string>

namespace fabrello::device {

// A source that lost its peer and will connect again by itself: the
// converter tells what() and goes on.
class SourceInterrupted : public Error {
public:
    using Error::Error;
};

class TelegramSource {
public:
    virtual ~TelegramSource() = default;
    // "serial /dev/ttyUSB0", "ESP3 over TCP 127.0.0.1:9000", "replay day.txt".
    virtual std::string Describe() const = 0;
    // True for a replay: its times run from the converter's first connection.
    virtual bool Timed() const { return false; }
    // A descriptor to wait on for bytes; -1 when there is none (a timed
    // source, or a transceiver waiting to connect again).
    virtual int Fd() const { return -1; }
    // When Read must be called without a readable Fd(), in ms (a timed
    // source: since its start; otherwise on the converter's clock), INT64_MAX
    // when never.
    virtual int64_t Next_Due() const { return std::numeric_limits<int64_t>::max(); }
    // Reads the bytes available (or due at 'nowMs') into 'buf', without
    // waiting; returns how many. Throws SourceInterrupted when the peer went
    // away or could not be reached again (the source retries later), and
    // fabrello::Error when the source failed for good (a gateway unplugged).
    virtual size_t Read(std::span<uint8_t> buf, int64_t nowMs) = 0;
    // True once a replay has given every byte.
    virtual bool Finished() const { return false; }
};

// Opens a serial port at 57600 baud, 8 data bits, no parity, 1 stop bit, no
// flow control, raw. Throws fabrello::Error naming the device when it cannot.
std::unique_ptr<TelegramSource> Open_Serial(const std::string& device);
// Connects to HOST:PORT (giving up after 5 seconds). Throws fabrello::Error
// when it cannot; once connected, a lost connection is made again.
std::unique_ptr<TelegramSource> Open_Esp3_Tcp(const std::string& hostPort);
// Reads a replay file (text or binary capture). 'speed' > 0 divides its
// times; 0 gives every line at once. Throws fabrello::Error for a file that
// cannot be read or parsed.
std::unique_ptr<TelegramSource> Open_Replay(const std::filesystem::path& file, double speed);

} // namespace fabrello::device
