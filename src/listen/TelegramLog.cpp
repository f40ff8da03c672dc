#include "listen/TelegramLog.h"

#include "esp3/ReplayFile.h"

#include <algorithm>

namespace fabrello::listen {

TelegramLog::TelegramLog(size_t capacity) : m_rows(std::max<size_t>(capacity, 1)) {}

void TelegramLog::Add(TelegramRow row)
{
    const size_t cap = m_rows.size();
    if (m_size < cap) {
        m_rows[(m_first + m_size) % cap] = std::move(row);
        ++m_size;
        return;
    }
    // Full: the new row takes the oldest row's place.
    m_rows[m_first] = std::move(row);
    m_first = (m_first + 1) % cap;
    ++m_dropped;
}

void TelegramLog::Clear()
{
    for (size_t i = 0; i < m_size; ++i)
        m_rows[(m_first + i) % m_rows.size()] = TelegramRow{};
    m_first = 0;
    m_size = 0;
    m_dropped = 0;
}

std::string Replay_Text(const std::vector<const TelegramRow*>& rows, const std::string& comment)
{
    std::string out;
    if (!comment.empty()) {
        // One comment line: a line end inside would start a line of bytes.
        std::string c = comment;
        std::replace(c.begin(), c.end(), '\n', ' ');
        std::replace(c.begin(), c.end(), '\r', ' ');
        out += "# " + c + "\n";
    }
    if (rows.empty())
        return out;
    const uint64_t start = rows.front()->Time_Ms;
    uint64_t last = 0;
    for (const TelegramRow* r : rows) {
        // Times never go back in a replay file, even if the clock did.
        const uint64_t t = std::max(last, r->Time_Ms >= start ? r->Time_Ms - start : 0);
        last = t;
        out += esp3::Replay_Line(r->Frame, t);
        out += '\n';
    }
    return out;
}

} // namespace fabrello::listen
