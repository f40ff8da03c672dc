#pragma once
// The boot side of a simulated converter: its memory regions, the active
// configuration and firmware kept in a state folder, and a staging copy that
// an update writes into. Only a go-to-application request whose staged banks
// pass the image inspector's checks (and whose firmware image and checksum
// record are sound) makes the staged content active; anything else leaves the
// previous configuration active.
#include "boot/Firmware.h"
#include "boot/MemoryMap.h"
#include "boot/Server.h"

#include "base/AtomicFile.h"

#include <array>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace fabrello::device {

class SimulatedDevice : public boot::RequestHandler {
public:
    // Loads the active state from 'stateDir' (created when missing): bank1.bin
    // ... bank3.bin, SimZRC.sim and internal.bin; a missing file is an empty
    // bank or no firmware. The device starts its application when it has a
    // sound firmware image, else it stays in boot mode.
    explicit SimulatedDevice(std::filesystem::path stateDir);

    boot::Answer Execute(const boot::Packet& request, const boot::Endpoint& from,
                         uint16_t localPort) override;

    // Read answers carry one flipped byte (a fault for tests and demos).
    bool corruptReadBack = false;
    // Receives one line for each event worth telling (a commit, a refusal, a discarded transfer).
    std::function<void(const std::string&)> log;
    // Called after an update made new content active (the converter runs it).
    std::function<void()> activated;

    bool Boot_Mode() const { return m_bootMode; }
    bool Has_Staged_Changes() const { return !m_staged.empty(); }
    // Call when the transfer was given up (the device stopped listening):
    // staged changes are dropped and said so.
    void Abandon(const std::string& why);

    // The active content: a bank file's bytes (empty when none), the firmware image.
    const std::string& Active_Bank(int n) const { return m_banks[size_t(n - 1)]; }
    const std::string& Active_Firmware() const { return m_firmware; }

    // A readable summary of the active configuration and firmware, several lines.
    std::string Summary() const;

private:
    struct Staged {
        std::string bytes; // the whole region
        size_t high = 0;   // end of the highest write: the new content's length
        size_t low = std::string::npos; // start of the lowest write (internal data)
        bool erased = false;
    };
    struct ChecksumRecord {
        uint8_t command = 0;
        uint32_t start = 0, length = 0, checksum = 0;
    };

    boot::Answer execute(const boot::Packet& p, const boot::Endpoint& from, uint16_t localPort);
    boot::Answer goToApp();
    std::string regionBytes(const boot::Region& r) const; // the active content, 0xFF beyond
    Staged& stage(const boot::Region& r);
    // Why the new content of the staged regions ('files', each of 'regions')
    // may not become active, or nullopt when it may.
    std::optional<std::string> verify(const std::vector<PendingFile>& files,
                                      const std::vector<const boot::Region*>& regions) const;
    void discard(const std::string& why);
    void say(const std::string& line) const;

    std::filesystem::path m_dir;
    std::array<std::string, 3> m_banks;
    std::string m_firmware;
    std::string m_internal; // the protected area, 512 bytes
    std::optional<boot::FirmwareInfo> m_firmwareInfo;

    bool m_bootMode = true;
    bool m_unlocked = false;
    std::map<uint32_t, Staged> m_staged; // by region start
    // The checksum records sent in this session, by the start of the region
    // they cover; a write or erase there drops the region's record.
    std::map<uint32_t, ChecksumRecord> m_checksums;
    uint64_t m_session = 0; // the client (address and port) that unlocked

    // Removes the state folder's previous files after an update in a thread
    // of its own: no one reads them any more (the new set is on disk), and
    // the answer to go to application need not wait for it.
    class Tidier {
    public:
        Tidier();
        ~Tidier(); // removes what is still queued
        void Remove(RetiredFileSet retired);

    private:
        std::mutex m_mutex;
        std::condition_variable m_wake;
        std::deque<RetiredFileSet> m_queue;
        bool m_stop = false;
        std::thread m_thread;
    };
    Tidier m_tidier;
};

} // namespace fabrello::device
