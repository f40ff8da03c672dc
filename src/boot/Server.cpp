#include "boot/Server.h"

namespace fabrello::boot {

BootServer::BootServer(RequestHandler& handler, size_t remembered)
    : m_handler(handler), m_remembered(remembered < 16 ? 16 : remembered)
{
}

void BootServer::Forget()
{
    m_peers.clear();
}

std::optional<std::string> BootServer::Handle(std::string_view datagram, const Endpoint& from,
                                              uint16_t localPort)
{
    Decoded d = Decode(datagram);
    Packet& p = d.packet;
    auto reply = [&](Status status, std::string_view payload = {}) {
        std::string out;
        Encode_To(out, p.command, true, status, p.sequence, p.address, payload);
        return out;
    };
    switch (d.error) {
    case DecodeError::None:
        break;
    case DecodeError::Too_Short:
    case DecodeError::Not_Ours:
        ++m_counts.ignored;
        return std::nullopt;
    case DecodeError::Bad_Length:
    case DecodeError::Bad_Crc:
        // The header may be damaged too; the client matches the answer only if
        // the sequence number survived, else its time-out sends the request again.
        ++m_counts.damaged;
        if (p.answer)
            return std::nullopt;
        return reply(Status::Bad_Crc);
    case DecodeError::Bad_Version:
        return p.answer ? std::nullopt : std::optional(reply(Status::Bad_Version));
    case DecodeError::Bad_Command:
        return p.answer ? std::nullopt : std::optional(reply(Status::Bad_Request));
    }
    if (p.answer) {
        ++m_counts.ignored;
        return std::nullopt;
    }

    // Every updater run talks from a new port; keep the few most recent.
    if (m_peers.size() >= 32 && !m_peers.count(key(from)))
        m_peers.clear();
    Peer& peer = m_peers[key(from)];
    if (auto it = peer.answers.find(p.sequence); it != peer.answers.end()) {
        ++m_counts.repeats;
        return it->second;
    }
    if (peer.seen) {
        // Sequence numbers wrap: compare by signed distance.
        const int32_t behind = int32_t(peer.highest - p.sequence);
        const uint32_t distance = behind < 0 ? 0u - uint32_t(behind) : uint32_t(behind);
        if (p.command == Command::Identify && distance >= m_remembered) {
            // A run begins with identify, from a port the system chose for it,
            // which an earlier run may have had: far from that run's numbers,
            // it is a new run, not a late copy. Identify changes nothing, so
            // starting the client afresh is safe.
            peer = Peer{};
        }
    }
    if (peer.seen) {
        const int32_t behind = int32_t(peer.highest - p.sequence);
        if (behind > 0 && uint32_t(behind) >= m_remembered) {
            ++m_counts.stale;
            return std::nullopt;
        }
        if (behind < 0)
            peer.highest = p.sequence;
    } else {
        peer.seen = true;
        peer.highest = p.sequence;
    }

    ++m_counts.executed;
    const Answer a = m_handler.Execute(p, from, localPort);
    std::string out = reply(a.status, a.payload);
    peer.answers.emplace(p.sequence, out);
    peer.order.push_back(p.sequence);
    while (peer.order.size() > m_remembered) {
        peer.answers.erase(peer.order.front());
        peer.order.pop_front();
    }
    return out;
}

} // namespace fabrello::boot
