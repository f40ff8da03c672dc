// The console mode of Ethernet_Update: the same progress as the window, as lines.
#include "updater/Updater.h"

#include <cstdio>

namespace fabrello::updater {

int Run_Console(const std::filesystem::path& handOffFile, std::FILE* out, std::FILE* err)
{
    HandOff h;
    try {
        h = Load_Hand_Off(handOffFile);
    } catch (const HandOffError& e) {
        std::fprintf(err, "Ethernet_Update: the hand-off file %s is refused: %s\n",
                     handOffFile.string().c_str(), e.what());
        return Exit_Bad_Hand_Off;
    }
    std::fprintf(out, "%s\n", h.title.empty() ? "Ethernet Update" : h.title.c_str());
    std::vector<int> quarter(h.operations.size(), 0);
    UpdateCallbacks cb;
    cb.line = [&](const std::string& line) {
        std::fprintf(out, "%s\n", line.c_str());
        std::fflush(out);
    };
    // A line for each file as it passes a quarter of its bytes; the files of
    // one stream advance together, so every one of them is looked at.
    cb.progress = [&](const UpdateProgress& p) {
        if (p.finished)
            return;
        for (size_t i = 0; i < p.operations.size(); ++i) {
            const OperationProgress& op = p.operations[i];
            if (op.total == 0)
                continue;
            const int q = int(op.done * 4 / op.total);
            if (q <= quarter[i])
                continue;
            quarter[i] = q;
            std::fprintf(out, "[%zu/%zu] %s: %d%% (%llu of %llu bytes), overall %d%%, %llu retries, %.2f s\n",
                         i + 1, p.operations.size(), op.name.c_str(), q * 25,
                         static_cast<unsigned long long>(op.done), static_cast<unsigned long long>(op.total),
                         p.total ? int(p.done * 100 / p.total) : 100, static_cast<unsigned long long>(p.retries),
                         p.seconds);
        }
        std::fflush(out);
    };
    const UpdateResult r = Run_Update(h, cb);
    if (r.status != Exit_Success)
        std::fprintf(err, "Ethernet_Update: %s\n", r.message.c_str());
    return r.status;
}

} // namespace fabrello::updater
