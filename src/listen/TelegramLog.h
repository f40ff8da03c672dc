#pragma once
// The rows heard, bounded: a fixed number of rows, the oldest dropped when a
// new one comes, so that listening for days takes no more memory than
// listening for a minute. Also the replay file of the rows kept.
#include "listen/TelegramRow.h"

#include <cstddef>
#include <string>
#include <vector>

namespace fabrello::listen {

class TelegramLog {
public:
    static constexpr size_t Default_Capacity = 2000;

    // 'capacity' of at least 1.
    explicit TelegramLog(size_t capacity = Default_Capacity);

    // Adds a row; when full, the oldest row goes first (Dropped counts it).
    void Add(TelegramRow row);
    void Clear();

    size_t Size() const { return m_size; }
    size_t Capacity() const { return m_rows.size(); }
    // Row i, oldest first.
    const TelegramRow& At(size_t i) const { return m_rows[(m_first + i) % m_rows.size()]; }
    // Rows dropped for room since the last Clear.
    uint64_t Dropped() const { return m_dropped; }

private:
    std::vector<TelegramRow> m_rows;
    size_t m_first = 0;
    size_t m_size = 0;
    uint64_t m_dropped = 0;
};

// The text form of a replay file holding 'rows' (any row source: all rows of a
// log, or those a filter keeps): a comment line, then one line per row with its
// time relative to the first row ("0ms 55 00 ..."). Reading it back with
// esp3::Read_Replay gives the same frames in the same order and spacing.
std::string Replay_Text(const std::vector<const TelegramRow*>& rows, const std::string& comment);

} // namespace fabrello::listen
