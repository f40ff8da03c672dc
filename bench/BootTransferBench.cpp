// The update of a maximal configuration over loopback, against a bare UDP loop.
//
// Transfer: the updater's whole run as Ethernet_Update does it (read and check
// the hand-off file and the three bank files, identify with the first
// protection word alongside, then one stream of requests with 16 in flight:
// the three erases, every write in 1024-byte requests, go to application),
// against the simulated converter in a thread of this process: CRC of every
// datagram, repeat memory, staging, the inspector's verification of the banks,
// and the state files stored atomically and durably (written and flushed
// beside the state folder while the banks are verified, then the folders
// exchanged and the exchange flushed: two waits for the disk that no sound
// store avoids). No read-back.
//
// BareUdpLoop: one UDP socket pair on 127.0.0.1 through the same socket class,
// the same number of bytes in 1024-byte datagrams (the transfer's carry 24
// bytes of header and CRC more), 16 in flight and the next one sent as soon
// as an answer comes; the other end answers each with 24 bytes naming it. No
// CRC, no sequence check, no staging, no files. The ratio Transfer /
// BareUdpLoop is the cost of everything the protocol and the device add on
// top of moving the bytes (target: at most 1.5).
//
// TransferWithoutActivation: the same without the final go to application
// (no verification of the banks, no state files): what the transfer itself costs.
//
// TransferLoss20: the same transfer with 20 % of the datagrams lost each way.
//
// BareStore: the three bank files stored durably with nothing else around
// (see BareStore below): the disk's own share of an activation.
//
// PairedRatios: the ratios from back-to-back runs, robust against the
// machine's drift (see there).
#include "support/MaximalProject.h"

#include "base/AtomicFile.h"
#include "boot/Udp.h"
#include "device/DeviceThread.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"
#include "update/HandOff.h"
#include "updater/HandOffReader.h"
#include "updater/Updater.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using namespace fabrello;

struct Fixture {
    std::filesystem::path root;
    shell::Workspace ws;
    std::filesystem::path handOff;
    uint64_t bytes = 0;
    std::string banks[3];

    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-bootbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        ws.Set_Program_Dir(root / "prog");
        ws.Project_Dir = root / "Max";
        ws.Project_Name = "Max";
        ws.Set_Files();
        std::filesystem::create_directories(ws.Project_Dir / "bin");
        std::filesystem::create_directories(ws.Master_Dir);
        Write_File_Atomic(root / "eep.xml", bench::catalogue());
        Write_File_Atomic(ws.ParGen_File, bench::parGen());
        Write_File_Atomic(ws.MQTT_Set_Topic_File, bench::topics(7));
        Write_File_Atomic(ws.EnOcean_File, bench::devices());
        enocean::TCatalog_EnOcean catalog;
        catalog.Read_Cat_EnOcean_XML((root / "eep.xml").string());
        image::DeviceImage img;
        img.Build_Device_Image(ws, catalog);
        img.Write_Bank_Files(ws);
        for (int n = 1; n <= 3; ++n) {
            bytes += img.Used(n);
            banks[n - 1] = std::string(img.Bank_Bytes(n));
        }
        handOff = root / "Ethernet_Update.xml";
        Write_File_Atomic(handOff, update::Hand_Off_Xml(ws, "127.0.0.1", 2, false));
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

// One simulated converter in a thread and the updater's whole run against it.
class Transfer {
public:
    explicit Transfer(double loss)
        : m_dev(fixture().root / ("state" + std::to_string(int(loss * 100))), faults(loss))
    {
    }

    // One whole run; gives its repeats.
    uint64_t Run(bool activate)
    {
        const device::Ports ports = m_dev.Bound_Ports();
        updater::HandOff h = updater::Load_Hand_Off(fixture().handOff);
        h.Use_Ports(ports.boot, ports.bootSec, ports.application);
        h.operations.back().goToAppAfter = activate;
        updater::UpdateCallbacks cb;
        uint64_t retries = 0;
        cb.progress = [&](const updater::UpdateProgress& p) { retries = p.retries; };
        const updater::UpdateResult result = updater::Run_Update(h, cb);
        if (result.status != updater::Exit_Success)
            throw std::runtime_error(result.message);
        return retries;
    }

private:
    static device::Faults faults(double loss)
    {
        device::Faults f;
        f.loss = loss;
        f.seed = 7;
        return f;
    }
    device::DeviceThread m_dev;
};

// The bare loop: one socket pair, an echo thread answering each datagram with
// 24 bytes naming it.
class BareLoop {
public:
    BareLoop() : m_count(uint32_t((fixture().bytes + 1023) / 1024))
    {
        if (!m_server.Bind({0x7F000001, 0}))
            throw std::runtime_error("bind failed");
        m_serverAt = m_server.Local();
        m_echo = std::thread([this] {
            std::string d;
            boot::Endpoint from;
            while (!m_stop) {
                if (!m_server.Receive(d, from, std::chrono::milliseconds(20)))
                    continue;
                std::string answer(24, '\0');
                std::copy(d.begin(), d.begin() + 4, answer.begin());
                m_server.Send(from, answer);
            }
        });
    }
    ~BareLoop()
    {
        m_stop = true;
        m_echo.join();
    }

    void Run()
    {
        uint32_t next = 0, answered = 0;
        std::vector<bool> done(m_count);
        std::string d(1024, 'x'), in;
        boot::Endpoint from;
        auto sendOne = [&](uint32_t i) {
            std::memcpy(d.data(), &i, 4);
            m_client.Send(m_serverAt, d);
        };
        while (answered < m_count) {
            while (next < m_count && next - answered < 16)
                sendOne(next++);
            if (!m_client.Receive(in, from, std::chrono::milliseconds(200))) {
                // Loopback does not lose datagrams, but a full buffer could: send the open ones again.
                for (uint32_t i = 0; i < next; ++i)
                    if (!done[i])
                        sendOne(i);
                continue;
            }
            uint32_t i;
            std::memcpy(&i, in.data(), 4);
            if (i < m_count && !done[i]) {
                done[i] = true;
                ++answered;
            }
        }
    }

private:
    uint32_t m_count;
    boot::UdpSocket m_server, m_client;
    boot::Endpoint m_serverAt;
    std::atomic<bool> m_stop{false};
    std::thread m_echo;
};

// The bare durable store of the three bank files, the floor of any sound
// activation on this disk: written into a fresh folder beside the state
// folder and flushed (their writing started together, then one flush after
// the other, then the folder), the two folders exchanged and the exchange
// flushed. No checks, no verification, no hard links, no error texts.
class BareStore {
public:
    BareStore() : m_parent(fixture().root / "bare")
    {
        std::filesystem::create_directories(m_parent / "state");
        m_parentFd = ::open(m_parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_parentFd < 0)
            throw std::runtime_error("cannot open " + m_parent.string());
    }
    ~BareStore()
    {
        Tidy();
        ::close(m_parentFd);
    }

    void Run()
    {
        static const char* names[3] = {"bank1.bin", "bank2.bin", "bank3.bin"};
        if (::mkdirat(m_parentFd, "fresh", 0755) != 0)
            throw std::runtime_error("mkdir failed");
        const int dir = ::openat(m_parentFd, "fresh", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int fds[3];
        for (int n = 0; n < 3; ++n) {
            fds[n] = ::openat(dir, names[n], O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
            const std::string& b = fixture().banks[n];
            if (fds[n] < 0 || ::write(fds[n], b.data(), b.size()) != ssize_t(b.size()))
                throw std::runtime_error("write failed");
        }
        for (int fd : fds)
            ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        for (int fd : fds) {
            if (::fsync(fd) != 0)
                throw std::runtime_error("fsync failed");
            ::close(fd);
        }
        ::fsync(dir);
        ::close(dir);
        if (::renameat2(m_parentFd, "fresh", m_parentFd, "state", RENAME_EXCHANGE) != 0)
            throw std::runtime_error("exchange failed");
        ::fsync(m_parentFd);
    }

    // Removes the previous set (left in "fresh" by the exchange); not timed.
    void Tidy()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_parent / "fresh", ec);
    }

private:
    std::filesystem::path m_parent;
    int m_parentFd = -1;
};

void transfer(benchmark::State& state, double loss, bool activate = true)
{
    Transfer t(loss);
    uint64_t retries = 0;
    for (auto _ : state)
        retries += t.Run(activate);
    state.SetBytesProcessed(int64_t(state.iterations() * fixture().bytes));
    state.counters["retries"] = benchmark::Counter(double(retries), benchmark::Counter::kAvgIterations);
}

void BM_Transfer(benchmark::State& state)
{
    transfer(state, 0.0);
}

// Without the final go to application: the bytes moved, without the device's
// verification of the banks and the storing of its state files.
void BM_TransferWithoutActivation(benchmark::State& state)
{
    transfer(state, 0.0, false);
}

void BM_TransferLoss20(benchmark::State& state)
{
    transfer(state, 0.2);
}

// One 1024-byte datagram per request, a 24-byte answer naming it, 16 in flight.
void BM_BareUdpLoop(benchmark::State& state)
{
    BareLoop bare;
    for (auto _ : state)
        bare.Run();
    state.SetBytesProcessed(int64_t(state.iterations() * fixture().bytes));
}

void BM_BareStore(benchmark::State& state)
{
    BareStore store;
    for (auto _ : state) {
        store.Run();
        state.PauseTiming();
        store.Tidy();
        state.ResumeTiming();
    }
}

// The same three files through the program's atomic set writer (the
// simulated converter's store, without the verification beside it).
void BM_FileSetWrite(benchmark::State& state)
{
    const std::filesystem::path folder = fixture().root / "setwrite" / "state";
    std::filesystem::create_directories(folder);
    std::vector<PendingFile> files;
    for (int n = 0; n < 3; ++n)
        files.push_back({"bank" + std::to_string(n + 1) + ".bin", fixture().banks[n]});
    RetiredFileSet retired;
    for (auto _ : state) {
        Write_File_Set_Atomic(folder, files, retired);
        state.PauseTiming();
        Remove_Retired_File_Set(retired);
        state.ResumeTiming();
    }
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The ratios themselves, robust against a machine whose speed drifts: each
// iteration runs the bare loop, the transfer without and the transfer with go
// to application right after one another, then the bare store, and the
// counters are the medians of the iterations' ratios (the time column is that
// of the whole iteration). An untimed bare loop before the bare loop and
// before the bare store lets the background work of the activation before
// (removing the old state files) end without slowing the timed one. with_activation_vs_bare_store sets the
// whole transfer against the bare loop and the bare store together: what the
// protocol and the device add to moving the bytes and storing them durably.
void BM_PairedRatios(benchmark::State& state)
{
    BareLoop bare;
    BareStore store;
    Transfer full(0.0), moved(0.0);
    using Clock = std::chrono::steady_clock;
    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double>(b - a).count();
    };
    std::vector<double> fullRatio, movedRatio, storeRatio, bareMs, storeMs;
    for (auto _ : state) {
        bare.Run();
        const auto t0 = Clock::now();
        bare.Run();
        const auto t1 = Clock::now();
        moved.Run(false);
        const auto t2 = Clock::now();
        full.Run(true);
        const auto t3 = Clock::now();
        bare.Run();
        store.Tidy();
        const auto t4 = Clock::now();
        store.Run();
        const auto t5 = Clock::now();
        const double b = seconds(t0, t1), f = seconds(t2, t3), st = seconds(t4, t5);
        bareMs.push_back(b * 1e3);
        storeMs.push_back(st * 1e3);
        movedRatio.push_back(seconds(t1, t2) / b);
        fullRatio.push_back(f / b);
        storeRatio.push_back(f / (b + st));
    }
    state.counters["bare_ms"] = median(bareMs);
    state.counters["bare_store_ms"] = median(storeMs);
    state.counters["without_activation"] = median(movedRatio);
    state.counters["with_activation"] = median(fullRatio);
    state.counters["with_activation_vs_bare_store"] = median(storeRatio);
}

BENCHMARK(BM_BareUdpLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Transfer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TransferWithoutActivation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TransferLoss20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_BareStore)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_FileSetWrite)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_PairedRatios)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(4.0);

} // namespace

BENCHMARK_MAIN();
