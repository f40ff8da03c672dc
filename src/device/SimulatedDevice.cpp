/*
 * Emulates the converter's application and boot loader by answering one boot-protocol packet at a
 * time through Execute. Active content, meaning three banks, the firmware and the protected
 * internal data, is loaded from the state folder. Erase, Write and Write_Internal change only
 * per-region staged copies in m_staged, and Write_Checksum stores records in m_checksums that must
 * cover the final content. Go_To_App verifies the staged set while another thread writes the new
 * files beside the state folder, then commits them and swaps them into memory, or drops everything
 * and stays on the previous configuration. The Tidier thread removes replaced file sets so that
 * this removal does not hold up the answer.
 */
#include "device/SimulatedDevice.h"

#include "boot/Crc32.h"
#include "boot/Protocol.h"
#include "device/Summary.h"
#include "image/Inspector.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Text.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <system_error>

namespace fabrello::device {

using boot::Answer;
using boot::Command;
using boot::Packet;
using boot::Region;
using boot::RegionKind;
using boot::Status;

namespace {

// Bank N is stored in kBankFiles[N - 1]; all five names also form the set whose leftovers the
// constructor removes.
constexpr const char* kBankFiles[3] = {"bank1.bin", "bank2.bin", "bank3.bin"};
constexpr const char* kFirmwareFile = "SimZRC.sim";
constexpr const char* kInternalFile = "internal.bin";

// Every refusal is logged by Execute unless its status is Image_Invalid.
Answer refuse(Status s, std::string why = {})
{
    return {s, std::move(why)};
}

// Checksum kind 0x01: the byte sum, wrapping modulo 2^32. Example: bytes 0x01 and 0xFF give 256.
uint32_t sum32(std::string_view bytes)
{
    uint32_t s = 0;
    for (unsigned char c : bytes)
        s += c;
    return s;
}

// Flash cells are programmed only from the erased state: 'now' may be written
// over 'old' where each byte of 'old' is 0xFF or already holds the new value.
// (Eight bytes a step: a byte is "not zero" when its high bit survives
// ((b & 0x7F) + 0x7F) | b.)
bool programmable(const char* old, std::string_view now)
{
    // A byte is refused when it changes (o ^ n nonzero) and the old byte is not 0xFF (~o nonzero).
    // The lane test cannot carry into the next byte because (b & 0x7F) + 0x7F is at most 0xFE.
    // Examples: 0xFF to 0x12 passes, 0x12 to 0x12 passes, 0x12 to 0x34 is refused.
    constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL, high = 0x8080808080808080ULL;
    const auto nonzero = [](uint64_t v) { return (((v & low7) + low7) | v) & high; };
    uint64_t refused = 0;
    size_t i = 0;
    for (; i + 8 <= now.size(); i += 8) {
        uint64_t o, n;
        std::memcpy(&o, old + i, 8);
        std::memcpy(&n, now.data() + i, 8);
        refused |= nonzero(o ^ n) & nonzero(~o);
    }
    // The bytes left after the 8-byte steps, e.g. five of a 13-byte payload, are checked one at a
    // time by the same rule.
    for (; i < now.size(); ++i)
        refused |= uint8_t(old[i]) != 0xFF && old[i] != now[i];
    return refused == 0;
}

// No null check: callers pass only starts known to be region starts (kProtectedStart or keys of
// m_staged).
const Region& regionAt(uint32_t start)
{
    return *boot::Region_Of(start);
}

} // namespace

SimulatedDevice::SimulatedDevice(std::filesystem::path stateDir) : m_dir(std::move(stateDir))
{
    // An update cut off while it was stored (a kill, a power cut) leaves a
    // whole set of the device's files beside the state folder; they hold the
    // configuration's secrets and go before anything else.
    Remove_File_Set_Leftovers(m_dir, {kBankFiles[0], kBankFiles[1], kBankFiles[2], kFirmwareFile, kInternalFile});
    // Errors go to ec; is_directory then decides, so a folder that already exists passes.
    std::error_code ec;
    std::filesystem::create_directories(m_dir, ec);
    if (!std::filesystem::is_directory(m_dir, ec))
        throw Error("The state folder " + m_dir.string() + " cannot be created");
    for (int n = 0; n < 3; ++n)
        Read_File(m_dir / kBankFiles[n], m_banks[size_t(n)]);
    if (Read_File(m_dir / kFirmwareFile, m_firmware)) {
        std::string why;
        m_firmwareInfo = boot::Check_Firmware_Image(m_firmware, &why);
        if (!m_firmwareInfo)
            say("The firmware in the state folder is not usable: " + why);
    }
    Read_File(m_dir / kInternalFile, m_internal);
    // Padding with 0xFF, the erased value, makes a missing or short file read like erased flash
    // and keeps every offset in the region valid.
    m_internal.resize(regionAt(boot::kProtectedStart).size, char(0xFF));
    // Without a usable firmware the device starts in boot mode.
    m_bootMode = !m_firmwareInfo;
}

SimulatedDevice::Tidier::Tidier()
{
    m_thread = std::thread([this] {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // After a stop the queue is still worked off; the thread returns only once it is
            // empty. Removal runs unlocked so Remove does not wait on the disk.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            RetiredFileSet retired = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            Remove_Retired_File_Set(retired);
            lock.lock();
        }
    });
}

SimulatedDevice::Tidier::~Tidier()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    m_thread.join();
}

void SimulatedDevice::Tidier::Remove(RetiredFileSet retired)
{
    // A set without a name has nothing to remove and is not queued.
    if (retired.name.empty())
        return;
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(retired));
    }
    m_wake.notify_one();
}

void SimulatedDevice::say(const std::string& line) const
{
    if (log)
        log(line);
}

std::string SimulatedDevice::regionBytes(const Region& r) const
{
    std::string out;
    switch (r.kind) {
    // Bank numbers start at 1. The checksum record region comes out as 0xFF only, and resize pads
    // every region to its full size.
    case RegionKind::Bank: out = m_banks[size_t(r.bank - 1)]; break;
    case RegionKind::Firmware: out = m_firmware; break;
    case RegionKind::Protected: out = m_internal; break;
    case RegionKind::Checksum_Record: break;
    }
    out.resize(r.size, char(0xFF));
    return out;
}

SimulatedDevice::Staged& SimulatedDevice::stage(const Region& r)
{
    // The first change to a region copies its active content, so a partial write leaves the rest
    // of the region as it was.
    auto it = m_staged.find(r.start);
    if (it == m_staged.end()) {
        Staged s;
        s.bytes = regionBytes(r);
        it = m_staged.emplace(r.start, std::move(s)).first;
    }
    return it->second;
}

void SimulatedDevice::discard(const std::string& why)
{
    // Logged only when something was actually staged.
    if (!m_staged.empty() || !m_checksums.empty())
        say(why + ": the staged changes were discarded, the previous configuration stays active");
    m_staged.clear();
    m_checksums.clear();
}

void SimulatedDevice::Abandon(const std::string& why)
{
    discard(why);
    m_unlocked = false;
}

Answer SimulatedDevice::Execute(const Packet& p, const boot::Endpoint& from, uint16_t localPort)
{
    const Answer a = execute(p, from, localPort);
    if (a.status != Status::Ok && a.status != Status::Image_Invalid)
        say(std::string("refused ") + boot::Command_Name(p.command) + " at " + hex(p.address) + ": "
            + boot::Status_Text(a.status) + (a.payload.empty() ? "" : " (" + a.payload + ")"));
    return a;
}

Answer SimulatedDevice::execute(const Packet& p, const boot::Endpoint& from, uint16_t localPort)
{
    const std::string_view payload = p.payload;

    if (p.command == Command::Identify) {
        // The version packs major into the high 16 bits and minor into the low: 2.5 gives
        // 0x00020005, and no firmware gives 0.
        boot::Identity id{m_bootMode, m_unlocked, uint16_t(boot::kMaxPayload),
                    m_firmwareInfo ? uint32_t(m_firmwareInfo->major) << 16 | m_firmwareInfo->minor : 0,
                    "fabrello-device ZRC"};
        return {Status::Ok, boot::Encode_Identity(id)};
    }
    if (p.command == Command::Go_To_Boot) {
        // A restart while already in boot mode drops a transfer in progress; from the application
        // it only switches modes. Both relock.
        if (m_bootMode)
            discard("The boot loader was restarted");
        else
            say("Go to boot: the application stops, the boot loader runs");
        m_bootMode = true;
        m_unlocked = false;
        return {};
    }
    // The application answers only the two requests above.
    if (localPort == boot::kApplicationPort)
        return refuse(Status::Bad_Request, "the application port takes only go-to-boot");
    if (!m_bootMode)
        return refuse(Status::Not_Boot_Mode);

    switch (p.command) {
    case Command::Unlock: {
        if (p.address != boot::kProtectedStart)
            return refuse(Status::Outside_Region, "the protection word belongs at " + hex(boot::kProtectedStart));
        if (payload.size() != 2 && payload.size() != 4)
            return refuse(Status::Bad_Request, "the protection word is 2 or 4 bytes");
        const uint32_t word = payload.size() == 2 ? boot::Get_U16(payload, 0) : boot::Get_U32(payload, 0);
        // A wrong word relocks an unlocked device.
        if (word != boot::kProtectionWord) {
            m_unlocked = false;
            return refuse(Status::Locked, "wrong protection word");
        }
        // The client is keyed by address and port (address shifted above the 16-bit port); an
        // unlock from a different client discards unfinished staged work.
        const uint64_t client = uint64_t(from.address) << 16 | from.port;
        if (client != m_session && (!m_staged.empty() || !m_checksums.empty()))
            discard("A new transfer began before the previous one finished");
        m_session = client;
        m_unlocked = true;
        return {};
    }
    case Command::Erase: {
        if (payload.size() != 4)
            return refuse(Status::Bad_Request, "erase takes a 4-byte length");
        const uint32_t length = boot::Get_U32(payload, 0);
        const Region* r = boot::Region_Of(p.address, length);
        // Only banks and firmware can be erased; a zero length is refused.
        if (!r || length == 0 || (r->kind != RegionKind::Bank && r->kind != RegionKind::Firmware))
            return refuse(Status::Outside_Region);
        if (!m_unlocked)
            return refuse(Status::Locked);
        Staged& s = stage(*r);
        const size_t at = p.address - r->start;
        // Example: writes reached 600 (high 600). An erase at 512 of length 512 ends at 1024 ≥
        // 600, so high becomes 512. An erase at 0 of length 100 ends at 100 < 600 and leaves high
        // at 600.
        s.bytes.replace(at, length, length, char(0xFF));
        // An erase up to or past the end of what was written before shortens
        // the new content: a shorter file written after it must not keep the
        // old length.
        if (at + length >= s.high)
            s.high = std::min(s.high, at);
        // Write accepts a region only after an Erase of it in this transfer.
        s.erased = true;
        m_checksums.erase(r->start); // a record of the old content no longer holds
        return {};
    }
    case Command::Write: {
        const Region* r = boot::Region_Of(p.address, payload.size());
        if (!r || payload.empty() || (r->kind != RegionKind::Bank && r->kind != RegionKind::Firmware))
            return refuse(Status::Outside_Region);
        if (!m_unlocked)
            return refuse(Status::Locked);
        auto it = m_staged.find(r->start);
        // Even bytes that are already 0xFF count as not erased until an Erase has staged this
        // region.
        if (it == m_staged.end() || !it->second.erased)
            return refuse(Status::Not_Erased);
        Staged& s = it->second;
        const size_t at = p.address - r->start;
        if (!programmable(s.bytes.data() + at, payload))
            return refuse(Status::Not_Erased);
        s.bytes.replace(at, payload.size(), payload);
        // high marks the end of the new content; goToApp cuts the stored file there.
        s.high = std::max(s.high, at + payload.size());
        m_checksums.erase(r->start); // a record must cover the content as it ends
        return {};
    }
    case Command::Read: {
        if (payload.size() != 2)
            return refuse(Status::Bad_Request, "read takes a 2-byte length");
        const uint16_t length = boot::Get_U16(payload, 0);
        if (length == 0 || length > boot::kMaxPayload)
            return refuse(Status::Bad_Request, "read length 1 ... 1024");
        const Region* r = boot::Region_Of(p.address, length);
        if (!r)
            return refuse(Status::Outside_Region);
        auto it = m_staged.find(r->start);
        // A staged region is read from its staging copy, so a client can read back what it wrote
        // before Go_To_App.
        std::string data = it != m_staged.end() ? it->second.bytes.substr(p.address - r->start, length)
                                                : regionBytes(*r).substr(p.address - r->start, length);
        // Flips bit 0x20 of the middle byte (byte 2 of a 4-byte read), so a read-back comparison
        // fails.
        if (corruptReadBack)
            data[data.size() / 2] = char(data[data.size() / 2] ^ 0x20);
        return {Status::Ok, std::move(data)};
    }
    case Command::Write_Checksum: {
        if (p.address != boot::kChecksumRecordStart)
            return refuse(Status::Outside_Region, "the checksum record lies at " + hex(boot::kChecksumRecordStart));
        if (payload.size() != 13)
            return refuse(Status::Bad_Request, "the checksum record is 13 bytes");
        if (!m_unlocked)
            return refuse(Status::Locked);
        ChecksumRecord rec{uint8_t(payload[0]), boot::Get_U32(payload, 1), boot::Get_U32(payload, 5),
                           boot::Get_U32(payload, 9)};
        // Kind 0x02 is CRC-32 and 0x01 the byte sum (see the computation below).
        if (rec.command != 0x01 && rec.command != 0x02)
            return refuse(Status::Bad_Request, "unknown checksum kind");
        const Region* r = boot::Region_Of(rec.start, rec.length);
        if (!r || rec.length == 0
            || (r->kind != RegionKind::Bank && r->kind != RegionKind::Firmware && r->kind != RegionKind::Protected))
            return refuse(Status::Outside_Region, "the checksum covers no image region or internal data");
        auto it = m_staged.find(r->start);
        // The checksum is computed over the staged content when there is one, else over the active
        // content.
        const std::string bytes = it != m_staged.end() ? it->second.bytes : regionBytes(*r);
        const std::string_view range = std::string_view(bytes).substr(rec.start - r->start, rec.length);
        const uint32_t actual = rec.command == 0x02 ? boot::Crc32(range) : sum32(range);
        if (actual != rec.checksum) {
            say("Checksum record refused: the memory does not match the checksum sent");
            return refuse(Status::Image_Invalid, "the memory does not match the checksum record");
        }
        // One record per region, the latest accepted one wins; a later Erase, Write or
        // Write_Internal there removes it.
        m_checksums[r->start] = rec;
        return {};
    }
    case Command::Write_Internal: {
        if (payload.size() < 2)
            return refuse(Status::Bad_Request, "internal data: a command byte and at least one data byte");
        const Region* r = boot::Region_Of(p.address, payload.size() - 1);
        if (!r || r->kind != RegionKind::Protected)
            return refuse(Status::Outside_Region, "internal data belong in the protected area");
        if (!m_unlocked)
            return refuse(Status::Locked);
        if (payload[0] != 0x02)
            return refuse(Status::Bad_Request, "unknown internal data command");
        Staged& s = stage(*r);
        const size_t at = p.address - r->start, length = payload.size() - 1;
        s.bytes.replace(at, length, payload.substr(1));
        // low and high bound everything written. Example: 8 bytes at 16 and 4 bytes at 40 give low
        // 16, high 44, so verify wants a record starting at region start + 16 with length 28.
        s.low = std::min(s.low, at);
        s.high = std::max(s.high, at + length);
        s.erased = true;
        m_checksums.erase(r->start); // the data need a record written after them
        return {};
    }
    case Command::Go_To_App:
        return goToApp();
    default:
        return refuse(Status::Bad_Request);
    }
}

std::optional<std::string> SimulatedDevice::verify(const std::vector<PendingFile>& files,
                                                   const std::vector<const Region*>& regions) const
{
    // The staged banks with the active ones not sent.
    std::optional<std::string_view> banks[3];
    // Active banks stand in for banks not sent; an empty one is passed as absent.
    for (int n = 0; n < 3; ++n)
        if (!m_banks[size_t(n)].empty())
            banks[n] = m_banks[size_t(n)];
    bool banksStaged = false;
    for (size_t i = 0; i < files.size(); ++i) {
        const Region& r = *regions[i];
        const std::string& bytes = files[i].bytes;
        if (r.kind == RegionKind::Bank) {
            banks[r.bank - 1] = bytes;
            banksStaged = true;
        } else if (r.kind == RegionKind::Firmware) {
            std::string why;
            if (!boot::Check_Firmware_Image(bytes, &why))
                return why;
            const auto record = m_checksums.find(r.start);
            // The record must cover the stored firmware exactly, from the region start to the
            // length cut at high.
            if (record == m_checksums.end() || record->second.start != r.start
                || record->second.length != bytes.size())
                return std::string("the new firmware has no checksum record that covers it");
        } else if (r.kind == RegionKind::Protected) {
            // Internal data are taken as the device takes them: the bytes
            // written, no more and no less, with a checksum record over them.
            const Staged& s = m_staged.at(r.start);
            const auto record = m_checksums.find(r.start);
            if (record == m_checksums.end() || record->second.start != r.start + s.low
                || record->second.length != s.high - s.low)
                return std::string("the new internal data have no checksum record that covers them");
        }
    }
    if (banksStaged) {
        // The banks are inspected together, and only when at least one of them is staged.
        const image::InspectReport report = image::Inspect_Banks(banks[0], banks[1], banks[2]);
        if (!report.Ok()) {
            std::string why = "the configuration does not verify: " + report.Problems.front();
            // Example: three problems give the first one followed by "(and 2 more)".
            if (report.Problems.size() > 1)
                why += " (and " + std::to_string(report.Problems.size() - 1) + " more)";
            return why;
        }
    }
    return std::nullopt;
}

Answer SimulatedDevice::goToApp()
{
    // What an accepted update stores: each staged region's new content, taken
    // out of the staging copy (which is dropped whatever the outcome).
    std::vector<PendingFile> files;
    std::vector<const Region*> regions;
    // files and regions share indexes; staging copies are moved out, and a checksum record region
    // adds nothing.
    for (auto& [start, s] : m_staged) {
        const Region& r = regionAt(start);
        if (r.kind == RegionKind::Bank || r.kind == RegionKind::Firmware) {
            // Banks and firmware are stored up to high, e.g. writes reaching 700 in a larger
            // region give a 700-byte file. Internal data keep their full region size, matching
            // m_internal.
            s.bytes.resize(s.high);
            // Banks 2 and 3 hold the configuration's secrets (keys, passwords),
            // kept owner-only as the program keeps its own bank files.
            const FileAccess access = r.kind == RegionKind::Bank && r.bank != 1 ? FileAccess::OwnerOnly
                                                                                : FileAccess::Normal;
            files.push_back({r.kind == RegionKind::Bank ? kBankFiles[r.bank - 1] : kFirmwareFile, std::move(s.bytes),
                             access});
        } else if (r.kind == RegionKind::Protected) {
            files.push_back({kInternalFile, std::move(s.bytes), FileAccess::OwnerOnly});
        } else {
            continue;
        }
        regions.push_back(&r);
    }

    // The files are written and flushed beside the state folder while the
    // device verifies them; they take the state folder's place only when the
    // verification passed, else the prepared set is dropped.
    FileSetWrite write;
    std::exception_ptr notPrepared;
    auto prepare = [&] {
        try {
            write.Prepare(m_dir, files);
        } catch (...) {
            notPrepared = std::current_exception();
        }
    };
    std::thread preparing;
    // Exceptions cannot cross threads, so prepare catches them into notPrepared; they matter only
    // if verification passes. If no thread can be created, preparing runs first and verification
    // after.
    if (!files.empty()) {
        try {
            preparing = std::thread(prepare);
        } catch (const std::system_error&) {
            prepare(); // no thread to be had: one after the other
        }
    }
    // verify and Prepare both only read files.
    const std::optional<std::string> why = verify(files, regions);
    // Joined before either outcome, so 'write' is no longer in use when committed or abandoned.
    if (preparing.joinable())
        preparing.join();
    // A refused update is never committed, and the device relocks.
    if (why) {
        say("Update refused: " + *why);
        discard("Update refused");
        m_unlocked = false;
        return refuse(Status::Image_Invalid, *why);
    }

    if (!files.empty()) {
        try {
            if (notPrepared)
                std::rethrow_exception(notPrepared);
            RetiredFileSet retired;
            try {
                // The previous set is handed to the tidier even when Commit throws, so whatever
                // Commit recorded in 'retired' is still removed.
                write.Commit(&retired);
            } catch (...) {
                m_tidier.Remove(std::move(retired));
                throw;
            }
            m_tidier.Remove(std::move(retired));
        } catch (const Error& e) {
            say(std::string("Update not stored: ") + e.what());
            discard("Update not stored");
            m_unlocked = false;
            return refuse(Status::Image_Invalid, std::string("the device cannot store it: ") + e.what());
        }
        // Memory takes the new content only after the commit succeeded, so it matches what the
        // state folder holds.
        for (size_t i = 0; i < files.size(); ++i) {
            const Region& r = *regions[i];
            if (r.kind == RegionKind::Bank) {
                m_banks[size_t(r.bank - 1)] = std::move(files[i].bytes);
            } else if (r.kind == RegionKind::Protected) {
                m_internal = std::move(files[i].bytes);
            } else {
                m_firmware = std::move(files[i].bytes);
                m_firmwareInfo = boot::Check_Firmware_Image(m_firmware);
            }
        }
    }
    m_staged.clear();
    m_checksums.clear();
    m_unlocked = false;
    // Boot mode is left only with a usable firmware.
    m_bootMode = !m_firmwareInfo;
    say(files.empty() ? "Go to application: nothing was changed"
                      : "Update applied: " + std::to_string(files.size()) + " file(s) now active");
    if (m_bootMode)
        say("No usable firmware: the device stays in boot mode");
    if (log) // the summary reads every bank: only when someone listens
        say(Summary());
    // Called only when files were actually stored.
    if (activated && !files.empty())
        activated();
    return {};
}

std::string SimulatedDevice::Summary() const
{
    return Describe_Device(m_banks, m_firmwareInfo, m_bootMode);
}

} // namespace fabrello::device
