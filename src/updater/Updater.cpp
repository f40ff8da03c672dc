#include "updater/Updater.h"
#include "updater/HandOffNames.h"

#include "base/Text.h"

#include "updater/UpdateResult.h"

#include "boot/Crc32.h"
#include "boot/Protocol.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace fabrello::updater {
namespace {

using boot::Answer;
using boot::Command;
using boot::Request;
using boot::Status;
using Clock = std::chrono::steady_clock;

class Refused : public Error {
public:
    using Error::Error;
};
class Mismatch : public Error {
public:
    using Error::Error;
};

std::string u16(uint16_t v)
{
    std::string s;
    boot::Put_U16(s, v);
    return s;
}

std::string u32(uint32_t v)
{
    std::string s;
    boot::Put_U32(s, v);
    return s;
}

uint32_t sum32(std::string_view bytes)
{
    uint32_t s = 0;
    for (unsigned char c : bytes)
        s += c;
    return s;
}

[[noreturn]] void throwRefused(const Request& r, const Answer& a)
{
    const bool addressed = r.command != Command::Identify && r.command != Command::Go_To_Boot
                           && r.command != Command::Go_To_App;
    std::string text = std::string("The device refused to ") + boot::Command_Name(r.command)
                       + (addressed ? " at " + hex(r.address) : std::string()) + ": "
                       + boot::Status_Text(a.status);
    if (!a.payload.empty())
        text += " (" + a.payload + ")";
    throw Refused(text);
}

class Session {
public:
    Session(const HandOff& h, const UpdateCallbacks& cb, const std::atomic<bool>* cancel,
            boot::ClientOptions options)
        : m_h(h), m_cb(cb), m_client(h.device, h.bootPort, h.bootPortSec, options),
          m_progress(Initial_Progress(h)), m_start(Clock::now())
    {
        m_client.Set_Cancel_Flag(cancel);
    }

    void Run()
    {
        const size_t n = m_h.operations.size();
        say("Device " + m_h.deviceText + ": " + std::to_string(n) + " operation(s), "
            + std::to_string(m_h.Total_Bytes()) + " bytes");
        phase("connect");
        connect();
        for (size_t i = 0; i < n;) {
            const size_t end = streamEnd(i);
            stream(i, end);
            i = end;
        }
    }

    UpdateProgress& Progress() { return m_progress; }
    uint64_t Retries() const { return m_client.Stats().retries; }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    void Finish(int status, const std::string& message)
    {
        // After a failure no file is waiting any more: every one not done failed.
        if (status != Exit_Success)
            for (OperationProgress& op : m_progress.operations)
                if (op.state != OperationState::Done)
                    op.state = OperationState::Failed;
        m_progress.finished = true;
        m_progress.status = status;
        m_progress.message = message;
        say(message);
        emit(true);
    }

private:
    void say(const std::string& line)
    {
        if (m_cb.line)
            m_cb.line(line);
    }

    void emit(bool force)
    {
        const auto now = Clock::now();
        if (!force && now - m_lastEmit < std::chrono::milliseconds(50))
            return;
        m_lastEmit = now;
        const auto& s = m_client.Stats();
        m_progress.bytesSent = s.bytesSent;
        m_progress.retries = s.retries;
        m_progress.seconds = std::chrono::duration<double>(now - m_start).count();
        if (m_cb.progress)
            m_cb.progress(m_progress);
    }

    void phase(const std::string& name)
    {
        if (m_progress.current >= 0)
            m_progress.operations[size_t(m_progress.current)].phase = name;
        emit(true);
    }

    std::string prefix() const
    {
        return "[" + std::to_string(m_progress.current + 1) + "/"
               + std::to_string(m_progress.operations.size()) + "] ";
    }

    Answer call(const Request& r, std::optional<uint16_t> port = std::nullopt)
    {
        Answer a = m_client.Call(r, port);
        if (a.status != Status::Ok)
            throwRefused(r, a);
        return a;
    }

    // The device's identity from an identify answer, told on the console.
    boot::Identity identity(const Answer& a)
    {
        boot::Identity id;
        if (!boot::Decode_Identity(a.payload, id))
            throw Refused("The device at " + m_h.deviceText + " did not identify itself");
        if (m_client.Fell_Back())
            say("The device answers on the second boot port " + std::to_string(m_client.Port()));
        say("Device: " + id.name + ", " + (id.bootMode ? "boot loader" : "application")
            + (id.firmwareVersion ? ", firmware " + std::to_string(id.firmwareVersion >> 16) + "."
                                        + std::to_string(id.firmwareVersion & 0xFFFF)
                                  : ", no firmware"));
        return id;
    }

    // Asks the running application (or boot loader) to start the boot loader
    // afresh, through the application port, and waits until it has.
    void restartIntoBoot()
    {
        say("Asking the device to start its boot loader (port " + std::to_string(m_h.applicationPort) + ")");
        call({Command::Go_To_Boot, 0, {}}, m_h.applicationPort);
        // A device restarts into its boot loader; ask until it says so.
        boot::Identity id;
        for (int tries = 0; tries < 50; ++tries) {
            const Answer a = call({Command::Identify, 0, {}});
            if (boot::Decode_Identity(a.payload, id) && id.bootMode)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw Refused("The device did not enter its boot loader");
    }

    // Brings the device into its boot loader: through the application port
    // when its application runs (or when 'restart' asks for a fresh start).
    void enterBoot(bool restart)
    {
        const boot::Identity id = identity(call({Command::Identify, 0, {}}));
        if (!id.bootMode || restart)
            restartIntoBoot();
    }

    // The start of a session: identify, the boot loader when needed, unlock.
    // The first protection word goes out together with the identify, so a
    // device already in its boot loader (the usual case) is unlocked a round
    // trip sooner; one still in its application refuses it (not in boot mode)
    // and is unlocked after its restart.
    void connect()
    {
        if (m_h.protections.empty()) {
            enterBoot(false);
            unlock();
            return;
        }
        const Request both[2] = {{Command::Identify, 0, {}},
                                 {Command::Unlock, m_h.protectionAddress, u16(m_h.protections.front()), 0, true}};
        Answer answers[2];
        const auto refused = m_client.Run(both, [&](size_t i, const Answer& a) { answers[i] = a; });
        if (refused)
            throwRefused(both[*refused], answers[*refused]);
        if (!identity(answers[0]).bootMode) {
            restartIntoBoot();
            unlock();
            return;
        }
        if (answers[1].status == Status::Ok)
            return;
        if (answers[1].status != Status::Locked)
            throwRefused(both[1], answers[1]);
        unlock(1);
    }

    // Tries the protection words from the 'from'th on until the device takes one.
    void unlock(size_t from = 0)
    {
        for (size_t i = from; i < m_h.protections.size(); ++i) {
            const Request r{Command::Unlock, m_h.protectionAddress, u16(m_h.protections[i])};
            const Answer a = m_client.Call(r);
            if (a.status == Status::Ok)
                return;
            if (a.status != Status::Locked)
                throwRefused(r, a);
        }
        throw Refused("The device accepted none of the protection words of the hand-off file");
    }

    // Operations that follow one another run as one stream of requests, so
    // that the window stays full from the first write of the first file to the
    // last write of the last one: the erases of every file first, then all the
    // writes, then the read-backs, then the checksum records, internal data and
    // go to application one at a time. A restart, another pair of ports or
    // bytes that an earlier operation of the stream touches begin a new stream:
    // within one, no request can change what another one wrote.
    size_t streamEnd(size_t first) const
    {
        // An operation touches the bytes it erases (its writes lie inside them).
        const auto touched = [](const Operation& o) {
            const auto [start, length] = erased(o);
            return std::pair{start, start + length};
        };
        size_t end = first + 1;
        for (; end < m_h.operations.size(); ++end) {
            const Operation& o = m_h.operations[end];
            if (m_h.operations[end - 1].goToAppAfter || o.goToAppBefore || o.goToBootBefore
                || o.port != m_h.operations[first].port || o.portSec != m_h.operations[first].portSec)
                break;
            const auto [s, e] = touched(o);
            bool overlaps = false;
            for (size_t k = first; k < end; ++k) {
                const auto [ks, ke] = touched(m_h.operations[k]);
                overlaps = overlaps || (s < ke && ks < e);
            }
            if (overlaps)
                break;
        }
        return end;
    }

    // The first byte and the length an operation erases: its whole region, or
    // the bytes its file will occupy.
    static std::pair<uint32_t, uint32_t> erased(const Operation& o)
    {
        if (o.eraseWholeRegion)
            return {o.region->start, o.region->size};
        return {o.startAddress, uint32_t(o.bytes.size())};
    }

    // What one request of a stream belongs to.
    struct Step {
        size_t operation;
        const char* phase;
    };

    void stream(size_t first, size_t end)
    {
        const Operation& lead = m_h.operations[first];
        m_progress.current = int(first);
        m_client.Use_Ports(lead.port, lead.portSec);
        if (lead.goToAppBefore) {
            m_progress.operations[first].state = OperationState::Running;
            phase("restart");
            say(prefix() + "restarting the device before " + m_progress.operations[first].name);
            call({Command::Go_To_App, 0, {}});
            enterBoot(true);
            unlock();
        } else if (lead.goToBootBefore) {
            m_progress.operations[first].state = OperationState::Running;
            phase("restart");
            enterBoot(true);
            unlock();
        } else {
            // The device stays unlocked until it restarts: one unlock serves
            // every operation of the stream that asks for one.
            for (size_t i = first; i < end; ++i)
                if (m_h.operations[i].protectionEnabled) {
                    unlock();
                    break;
                }
        }

        std::vector<Request> requests;
        std::vector<Step> steps;
        std::vector<std::vector<size_t>> mine(end); // each operation's requests, in the order they leave
        auto add = [&](size_t op, const char* phaseName, Request r) {
            mine[op].push_back(requests.size());
            requests.push_back(std::move(r));
            steps.push_back({op, phaseName});
        };
        for (size_t i = first; i < end; ++i) {
            const auto [start, length] = erased(m_h.operations[i]);
            add(i, "erase", {Command::Erase, start, u32(length)});
        }
        const size_t erases = requests.size();
        for (size_t i = first; i < end; ++i) {
            const Operation& o = m_h.operations[i];
            for (uint32_t at = 0; at < o.bytes.size(); at += uint32_t(boot::kMaxPayload)) {
                const uint32_t n = std::min<uint32_t>(uint32_t(boot::kMaxPayload), uint32_t(o.bytes.size()) - at);
                add(i, "write", {Command::Write, o.startAddress + at, o.bytes.substr(at, n), erases});
            }
        }
        const size_t written = requests.size();
        for (size_t i = first; i < end; ++i) {
            const Operation& o = m_h.operations[i];
            if (!o.readBack)
                continue;
            for (uint32_t at = 0; at < o.bytes.size(); at += uint32_t(boot::kMaxPayload)) {
                const auto n = uint16_t(std::min<size_t>(boot::kMaxPayload, o.bytes.size() - at));
                add(i, "read back", {Command::Read, o.startAddress + at, u16(n), written});
            }
        }
        for (size_t i = first; i < end; ++i) {
            const Operation& o = m_h.operations[i];
            if (o.writeChecksum) {
                const uint32_t sum = o.checksumCommand == 2 ? boot::Crc32(o.bytes) : sum32(o.bytes);
                std::string p(1, char(o.checksumCommand));
                p += u32(o.startAddress) + u32(uint32_t(o.bytes.size())) + u32(sum);
                add(i, "checksum record", {Command::Write_Checksum, o.checksumAddress, p, requests.size()});
            }
            if (o.writeInternal) {
                add(i, "internal data",
                    {Command::Write_Internal, o.internalAddress,
                     std::string(1, char(o.internalCommand)) + o.internalData, requests.size()});
                // The device keeps internal data only with a record of their
                // size and checksum, of the operation's kind, written after them.
                const std::string_view data = o.internalData;
                const uint32_t sum = o.checksumCommand == 2 ? boot::Crc32(data) : sum32(data);
                std::string p(1, char(o.checksumCommand));
                p += u32(o.internalAddress) + u32(uint32_t(data.size())) + u32(sum);
                add(i, "internal data", {Command::Write_Checksum, o.checksumAddress, p, requests.size()});
            }
        }
        if (m_h.operations[end - 1].goToAppAfter)
            add(end - 1, "start application", {Command::Go_To_App, 0, {}, requests.size()});

        // What the console and the window show: a line as each phase of an
        // operation begins, and as its phase that of its oldest request not
        // answered yet, or "" (waiting) while that one has not left: erased,
        // it waits for the other files' erases before its writes go out.
        std::vector<bool> answered(requests.size(), false);
        std::vector<size_t> open(end, 0); // in mine[op]: its oldest request not answered
        size_t sent = 0;
        auto onSent = [&](size_t k) {
            sent = k + 1;
            const Step& st = steps[k];
            const bool opens = k == mine[st.operation][open[st.operation]];
            const bool begins = k == 0 || steps[k - 1].operation != st.operation
                                || std::string_view(steps[k - 1].phase) != st.phase;
            if (!opens && !begins)
                return;
            const Operation& o = m_h.operations[st.operation];
            OperationProgress& op = m_progress.operations[st.operation];
            op.state = OperationState::Running;
            m_progress.current = int(st.operation);
            const Request& r = requests[k];
            const std::string name = op.name;
            if (begins) {
                switch (r.command) {
                case Command::Erase:
                    say(prefix() + name + ": erase " + hex(r.address) + ", "
                        + std::to_string(boot::Get_U32(r.payload, 0)) + " bytes");
                    break;
                case Command::Write:
                    say(prefix() + name + ": write " + std::to_string(o.bytes.size()) + " bytes at "
                        + hex(o.startAddress));
                    break;
                case Command::Read: say(prefix() + name + ": read back"); break;
                case Command::Write_Checksum: say(prefix() + name + ": checksum record at " + hex(r.address)); break;
                case Command::Write_Internal: say(prefix() + "internal data at " + hex(r.address)); break;
                case Command::Go_To_App:
                    say(prefix() + "the device checks what it received and starts its application");
                    break;
                default: break;
                }
            }
            if (opens)
                phase(st.phase);
        };
        Answer refusal;
        const auto refused = m_client.Run(
            requests,
            [&](size_t k, const Answer& a) {
                const Step& st = steps[k];
                if (a.status != Status::Ok) {
                    refusal = a;
                    m_progress.current = int(st.operation);
                    return;
                }
                const Operation& o = m_h.operations[st.operation];
                OperationProgress& op = m_progress.operations[st.operation];
                const Request& r = requests[k];
                uint64_t bytes = 0;
                if (r.command == Command::Write) {
                    bytes = r.payload.size();
                } else if (r.command == Command::Read) {
                    const uint32_t at = r.address - o.startAddress;
                    const std::string_view want = std::string_view(o.bytes).substr(at, boot::Get_U16(r.payload, 0));
                    if (a.payload != want) {
                        size_t d = 0;
                        while (d < want.size() && d < a.payload.size() && want[d] == a.payload[d])
                            ++d;
                        m_progress.current = int(st.operation);
                        throw Mismatch("Read-back of " + op.name + " differs from the file at device address "
                                       + hex(r.address + d));
                    }
                    bytes = want.size();
                }
                op.done += bytes;
                m_progress.done += bytes;
                answered[k] = true;
                const std::vector<size_t>& list = mine[st.operation];
                size_t& oldest = open[st.operation];
                while (oldest < list.size() && answered[list[oldest]])
                    ++oldest;
                if (oldest == list.size()) {
                    op.state = OperationState::Done;
                    op.phase = "done";
                    emit(true);
                    const int shown = m_progress.current;
                    m_progress.current = int(st.operation);
                    say(prefix() + op.name + ": done");
                    m_progress.current = shown;
                } else if (const size_t j = list[oldest]; op.phase != (j < sent ? steps[j].phase : "")) {
                    op.phase = j < sent ? steps[j].phase : "";
                    emit(true);
                } else {
                    emit(false);
                }
            },
            onSent);
        if (refused)
            throwRefused(requests[*refused], refusal);
    }

    const HandOff& m_h;
    const UpdateCallbacks& m_cb;
    boot::BootClient m_client;
    UpdateProgress m_progress;
    Clock::time_point m_start;
    Clock::time_point m_lastEmit{};
};

} // namespace

UpdateProgress Initial_Progress(const HandOff& h)
{
    UpdateProgress p;
    for (const Operation& o : h.operations) {
        OperationProgress op;
        op.name = o.fileName.filename().string();
        op.address = o.startAddress;
        op.size = o.bytes.size();
        op.total = op.size * (o.readBack ? 2 : 1);
        p.total += op.total;
        p.operations.push_back(op);
    }
    return p;
}

std::optional<std::filesystem::path> Result_Folder(const HandOff& handOff)
{
    for (const Operation& op : handOff.operations)
        if (op.bankType == hand_off::kBankTypeConfiguration && !op.fileName.empty())
            return op.fileName.parent_path();
    return std::nullopt;
}

void Keep_Result(const HandOff& handOff, const UpdateResult& result, uint64_t bytes, uint64_t repeats,
                 const UpdateCallbacks& callbacks)
{
    const auto folder = Result_Folder(handOff);
    if (!folder)
        return;
    UpdateResultFile r;
    r.Outcome = result.status == Exit_Success     ? UpdateEnd::Success
                : result.status == Exit_Cancelled ? UpdateEnd::Stopped
                                                  : UpdateEnd::Failed;
    r.Time = Result_Time_Now();
    r.Bytes = bytes;
    r.Repeats = repeats;
    if (result.status != Exit_Success)
        r.Reason = result.message;
    r.Exit_Status = result.status;
    try {
        Write_Update_Result(*folder, r);
    } catch (const Error& e) {
        // The transfer's own outcome stands; only its record is missing.
        if (callbacks.line)
            callbacks.line(std::string("The result could not be kept: ") + e.what());
    }
}

UpdateResult Run_Update(const HandOff& handOff, const UpdateCallbacks& callbacks,
                        const std::atomic<bool>* cancel, boot::ClientOptions options)
{
    UpdateResult result;
    std::optional<Session> session;
    try {
        session.emplace(handOff, callbacks, cancel, options);
        session->Run();
        char buf[160];
        std::snprintf(buf, sizeof buf, "Update finished: %zu operation(s), %llu bytes in %.2f s, %llu retries",
                      handOff.operations.size(), static_cast<unsigned long long>(handOff.Total_Bytes()),
                      session->Elapsed(), static_cast<unsigned long long>(session->Retries()));
        result = {Exit_Success, buf};
    } catch (const Refused& e) {
        result = {Exit_Refused, e.what()};
    } catch (const Mismatch& e) {
        result = {Exit_Verify_Mismatch, e.what()};
    } catch (const boot::NotAnswering& e) {
        result = {Exit_Not_Answering, e.what()};
    } catch (const boot::Cancelled& e) {
        result = {Exit_Cancelled, "The update was cancelled; the device keeps its previous configuration"};
    } catch (const Error& e) {
        result = {Exit_Failure, e.what()};
    } catch (const std::exception& e) {
        result = {Exit_Failure, std::string("The update failed: ") + e.what()};
    }
    // Kept before the end is announced: whoever waits for the end finds it.
    Keep_Result(handOff, result, session ? session->Progress().bytesSent : 0, session ? session->Retries() : 0,
                callbacks);
    if (session)
        session->Finish(result.status, result.message);
    else if (callbacks.line)
        callbacks.line(result.message);
    return result;
}

} // namespace fabrello::updater
