#pragma once
// Replay files: recorded ESP3 traffic to run through the converter again.
//
// Text form, one frame per line:
//   # a comment, to the end of the line
//   1500ms 55 00 0A 07 01 EB A5 00 00 55 08 01 81 B7 44 00 ...
//   55000A0701EBA500005508...
// A line holds the frame's bytes as hexadecimal digit pairs, with or without
// blanks between them, optionally preceded by the time in milliseconds since
// the start of the replay ("1500ms"); times never go back. Blank lines and
// comment lines are skipped.
//
// Binary form: the bytes exactly as read from the gateway's serial port, junk
// and split frames included. A file with a control byte other than tab, CR or
// LF is read as binary (every ESP3 header holds such bytes; a text line never).
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::esp3 {

struct ReplayLine {
    size_t Line = 0;                // 1-based line of the file
    std::optional<uint64_t> Time_Ms;
    std::vector<uint8_t> Bytes;
};

struct Replay {
    bool Binary = false;
    std::vector<ReplayLine> Lines;  // text form
    std::vector<uint8_t> Raw;       // binary form
};

// True when 'content' is read as a binary capture.
bool Is_Binary_Capture(std::string_view content);

// Reads a replay file's content. Throws fabrello::Error naming the line for a
// text line that is not hexadecimal digit pairs, an odd number of digits, a
// time that is not a number of milliseconds or goes back, or a line without bytes.
Replay Read_Replay(std::string_view content);

// Hexadecimal digit pairs, blanks between bytes allowed; false (and 'error'
// set) otherwise. The bytes are appended to 'out'.
bool Parse_Hex(std::string_view text, std::vector<uint8_t>& out, std::string& error);

// One line of the text form: "1500ms 55 00 0A ..." (no time when not given), no line end.
std::string Replay_Line(std::span<const uint8_t> frame, std::optional<uint64_t> timeMs = std::nullopt);

} // namespace fabrello::esp3
