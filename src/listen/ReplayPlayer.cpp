/*
 * Schedules a replay's pieces. Each text line gets a due time, while a binary capture is cut into
 * Binary_Piece chunks that are all due at 0. Take_Due hands out in order whatever is due,
 * advancing m_next, which Next_Due, Taken and Total read.
 */
#include "listen/ReplayPlayer.h"

#include <algorithm>

namespace fabrello::listen {

ReplayPlayer::ReplayPlayer(esp3::Replay replay) : m_replay(std::move(replay))
{
    // A line without a time inherits the previous due time, and lines before any timed line are
    // due at 0: none, 50, none gives 0, 50, 50.
    uint64_t last = 0;
    for (const auto& line : m_replay.Lines) {
        if (line.Time_Ms)
            last = *line.Time_Ms;
        m_due.push_back(last);
    }
}

size_t ReplayPlayer::Total() const
{
    if (m_replay.Binary)
        return (m_replay.Raw.size() + Binary_Piece - 1) / Binary_Piece;
    return m_replay.Lines.size();
}

uint64_t ReplayPlayer::dueOf(size_t i) const
{
    // m_due is filled only for text lines; binary pieces are always due at 0.
    return m_replay.Binary ? 0 : m_due[i];
}

std::optional<uint64_t> ReplayPlayer::Next_Due() const
{
    if (m_next >= Total())
        return std::nullopt;
    return dueOf(m_next);
}

size_t ReplayPlayer::Take_Due(uint64_t elapsedMs, size_t maxPieces,
                              const std::function<void(std::span<const uint8_t>, bool)>& piece)
{
    size_t n = 0;
    // Stops at maxPieces even when more are due; the next call continues from m_next.
    while (n < maxPieces && m_next < Total() && dueOf(m_next) <= elapsedMs) {
        if (m_replay.Binary) {
            const size_t from = m_next * Binary_Piece;
            // The last piece may be shorter: 10000 bytes leave 1808 for the third piece.
            const size_t len = std::min(Binary_Piece, m_replay.Raw.size() - from);
            // lineEnd is false for binary pieces, because their boundaries are arbitrary cuts that
            // do not end a frame.
            piece(std::span<const uint8_t>(m_replay.Raw).subspan(from, len), false);
        } else {
            piece(m_replay.Lines[m_next].Bytes, true);
        }
        ++m_next;
        ++n;
    }
    return n;
}

} // namespace fabrello::listen
