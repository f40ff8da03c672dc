#pragma once
// A replay file played in its own time, as if a gateway sent it: which of its
// lines are due at a moment since the start. A line without a time follows the
// one before at once; a binary capture is all due at the start, handed out in
// pieces as a serial port would deliver it.
#include "esp3/ReplayFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace fabrello::listen {

class ReplayPlayer {
public:
    static constexpr size_t Binary_Piece = 4096;

    explicit ReplayPlayer(esp3::Replay replay);

    // Hands over, in order, the pieces due at 'elapsedMs', at most 'maxPieces'
    // of them (so that a caller keeps its event loop responsive); 'lineEnd' is
    // true for a whole text line. Returns how many were handed over.
    size_t Take_Due(uint64_t elapsedMs, size_t maxPieces,
                    const std::function<void(std::span<const uint8_t>, bool lineEnd)>& piece);
    // When the next piece is due; nullopt once everything was handed over.
    std::optional<uint64_t> Next_Due() const;
    bool Finished() const { return !Next_Due(); }
    // Pieces handed over so far and in all.
    size_t Taken() const { return m_next; }
    size_t Total() const;

private:
    uint64_t dueOf(size_t i) const;

    esp3::Replay m_replay;
    std::vector<uint64_t> m_due; // per text line
    size_t m_next = 0;
};

} // namespace fabrello::listen
