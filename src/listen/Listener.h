#pragma once
// Bytes from a telegram source in, decoded rows out: the frame reader of
// esp3 and the converter's decoding of the configuration being edited. The
// source itself (serial port, network socket, replay file) is the caller's;
// it hands over bytes as they arrive, in pieces of any size. Listening only
// reads: nothing heard is written anywhere, and the data array the decoding
// fills belongs to this listener alone.
#include "listen/Converter.h"
#include "listen/TelegramRow.h"

#include "enocean/Catalog.h"
#include "esp3/Frame.h"

#include <cstdint>
#include <functional>
#include <span>

namespace fabrello::listen {

struct ListenCounters {
    uint64_t Frames = 0;         // frames read whole with both CRCs right
    uint64_t Crc_Errors = 0;     // headers and frames dropped for a wrong CRC
    uint64_t Junk_Bytes = 0;     // bytes between frames
    uint64_t Cut_Frames = 0;     // frames a replay line ended inside
};

class Listener {
public:
    Listener(Converter converter, const enocean::TCatalog_EnOcean& catalog);

    // A configuration compiled anew (the editor changed): later frames are
    // decoded with it; a frame begun stays in the reader.
    void Set_Converter(Converter converter);
    const Converter& Current_Converter() const { return m_conv; }

    // Takes the bytes that arrived at 'timeMs' (since listening began) and
    // calls 'onRow' for each frame they complete. Never throws on any bytes.
    void Feed(std::span<const uint8_t> bytes, uint64_t timeMs, const std::function<void(TelegramRow&&)>& onRow);
    // A replay line ended: a frame begun on it and not ended is dropped.
    void End_Line();

    ListenCounters Counters() const;

private:
    TelegramRow rowOf(const esp3::Frame& frame, const runtime::DecodeReport& report, uint64_t timeMs) const;

    Converter m_conv;
    const enocean::TCatalog_EnOcean& m_catalog;
    esp3::FrameReader m_reader;
    uint64_t m_cut = 0;
};

} // namespace fabrello::listen
