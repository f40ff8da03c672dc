#include "updater/Updater.h"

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

std::string hex(uint64_t v)
{
    char buf[24];
    std::snprintf(buf, sizeof buf, "0x%05llX", static_cast<unsigned long long>(v));
    return buf;
}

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
        enterBoot(false);
        unlock();
        for (size_t i = 0; i < n; ++i)
            operation(i);
    }

    UpdateProgress& Progress() { return m_progress; }
    uint64_t Retries() const { return m_client.Stats().retries; }
    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - m_start).count(); }

    void Finish(int status, const std::string& message)
    {
        if (m_progress.current >= 0 && status != Exit_Success)
            m_progress.operations[size_t(m_progress.current)].state = OperationState::Failed;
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

    // Brings the device into its boot loader: through the application port
    // when its application runs (or when 'restart' asks for a fresh start).
    void enterBoot(bool restart)
    {
        boot::Identity id;
        Answer a = call({Command::Identify, 0, {}});
        if (!boot::Decode_Identity(a.payload, id))
            throw Refused("The device at " + m_h.deviceText + " did not identify itself");
        if (m_client.Fell_Back())
            say("The device answers on the second boot port " + std::to_string(m_client.Port()));
        say("Device: " + id.name + ", " + (id.bootMode ? "boot loader" : "application")
            + (id.firmwareVersion ? ", firmware " + std::to_string(id.firmwareVersion >> 16) + "."
                                        + std::to_string(id.firmwareVersion & 0xFFFF)
                                  : ", no firmware"));
        if (id.bootMode && !restart)
            return;
        say("Asking the device to start its boot loader (port " + std::to_string(m_h.applicationPort) + ")");
        call({Command::Go_To_Boot, 0, {}}, m_h.applicationPort);
        // A device restarts into its boot loader; ask until it says so.
        for (int tries = 0; tries < 50; ++tries) {
            a = call({Command::Identify, 0, {}});
            if (boot::Decode_Identity(a.payload, id) && id.bootMode)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        throw Refused("The device did not enter its boot loader");
    }

    void unlock()
    {
        for (uint16_t word : m_h.protections) {
            const Request r{Command::Unlock, m_h.protectionAddress, u16(word)};
            const Answer a = m_client.Call(r);
            if (a.status == Status::Ok)
                return;
            if (a.status != Status::Locked)
                throwRefused(r, a);
        }
        throw Refused("The device accepted none of the protection words of the hand-off file");
    }

    // Sends 'requests' with the window and counts 'bytes(i)' as done when answered.
    void transfer(const std::vector<Request>& requests, OperationProgress& op,
                  const std::function<void(size_t, const Answer&)>& check)
    {
        Answer refusal;
        const auto refused = m_client.Run(requests, [&](size_t i, const Answer& a) {
            if (a.status != Status::Ok) {
                refusal = a;
                return;
            }
            if (check)
                check(i, a);
            const uint64_t n = requests[i].command == Command::Read ? boot::Get_U16(requests[i].payload, 0)
                                                                    : requests[i].payload.size();
            op.done += n;
            m_progress.done += n;
            emit(false);
        });
        if (refused)
            throwRefused(requests[*refused], refusal);
    }

    void operation(size_t i)
    {
        const Operation& o = m_h.operations[i];
        m_progress.current = int(i);
        OperationProgress& op = m_progress.operations[i];
        op.state = OperationState::Running;
        m_client.Use_Ports(o.port, o.portSec);
        const std::string name = op.name;
        const uint32_t size = uint32_t(o.bytes.size());

        if (o.goToAppBefore) {
            phase("restart");
            say(prefix() + "restarting the device before " + name);
            call({Command::Go_To_App, 0, {}});
            enterBoot(true);
            unlock();
        } else if (o.goToBootBefore) {
            phase("restart");
            enterBoot(true);
            unlock();
        } else if (o.protectionEnabled) {
            unlock();
        }

        phase("erase");
        const uint32_t eraseStart = o.eraseWholeRegion ? o.region->start : o.startAddress;
        const uint32_t eraseLength = o.eraseWholeRegion ? o.region->size : size;
        say(prefix() + name + ": erase " + hex(eraseStart) + ", " + std::to_string(eraseLength) + " bytes");
        call({Command::Erase, eraseStart, u32(eraseLength)});

        phase("write");
        say(prefix() + name + ": write " + std::to_string(size) + " bytes at " + hex(o.startAddress));
        std::vector<Request> requests;
        for (uint32_t at = 0; at < size; at += uint32_t(boot::kMaxPayload)) {
            const uint32_t n = std::min<uint32_t>(uint32_t(boot::kMaxPayload), size - at);
            requests.push_back({Command::Write, o.startAddress + at, o.bytes.substr(at, n)});
        }
        transfer(requests, op, {});

        if (o.readBack) {
            phase("read back");
            say(prefix() + name + ": read back");
            for (Request& r : requests) {
                const auto n = uint16_t(r.payload.size());
                r.command = Command::Read;
                r.payload = u16(n);
            }
            transfer(requests, op, [&](size_t k, const Answer& a) {
                const uint32_t at = uint32_t(k * boot::kMaxPayload);
                const std::string_view want = std::string_view(o.bytes).substr(at, boot::Get_U16(requests[k].payload, 0));
                if (a.payload != want) {
                    size_t d = 0;
                    while (d < want.size() && d < a.payload.size() && want[d] == a.payload[d])
                        ++d;
                    throw Mismatch("Read-back of " + name + " differs from the file at device address "
                                   + hex(o.startAddress + at + d));
                }
            });
        }

        if (o.writeChecksum) {
            phase("checksum record");
            const uint32_t sum = o.checksumCommand == 2 ? boot::Crc32(o.bytes) : sum32(o.bytes);
            say(prefix() + name + ": checksum record at " + hex(o.checksumAddress));
            std::string p(1, char(o.checksumCommand));
            p += u32(o.startAddress) + u32(size) + u32(sum);
            call({Command::Write_Checksum, o.checksumAddress, p});
        }
        if (o.writeInternal) {
            phase("internal data");
            say(prefix() + "internal data at " + hex(o.internalAddress));
            call({Command::Write_Internal, o.internalAddress, std::string(1, char(o.internalCommand)) + o.internalData});
        }
        if (o.goToAppAfter) {
            phase("start application");
            say(prefix() + "the device checks what it received and starts its application");
            call({Command::Go_To_App, 0, {}});
        }
        op.state = OperationState::Done;
        op.phase = "done";
        say(prefix() + name + ": done");
        emit(true);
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
    if (session)
        session->Finish(result.status, result.message);
    else if (callbacks.line)
        callbacks.line(result.message);
    return result;
}

} // namespace fabrello::updater
