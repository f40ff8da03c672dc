// The update of a maximal configuration over loopback, against a bare UDP loop.
//
// Transfer: the updater's whole run as Ethernet_Update does it (read and check
// the hand-off file and the three bank files, identify, unlock, and for each
// bank erase and write in 1024-byte requests with 16 in flight, then go to
// application), against the simulated converter in a thread of this process:
// CRC of every datagram, repeat memory, staging, the inspector's verification
// of the banks, and the state files stored atomically and durably (written and
// flushed beside the state folder while the banks are verified, then the
// folders exchanged and the exchange flushed: two waits for the disk that no
// sound store avoids). No read-back.
//
// BareUdpLoop: one UDP socket pair on 127.0.0.1 through the same socket class,
// the same number of bytes in 1024-byte datagrams (the transfer's carry 24
// bytes of header and CRC more), 16 in flight and the next one sent as soon
// as an answer comes; the other end answers each with 24 bytes naming it. No
// CRC, no sequence check, no staging, no files, one window over all bytes
// (the transfer drains its window at the end of each bank and sends identify,
// unlock, the erases and go to application one at a time). The ratio
// Transfer / BareUdpLoop is the cost of everything the protocol and the device
// add on top of moving the bytes (target: at most 1.5).
//
// TransferWithoutActivation: the same without the final go to application
// (no verification of the banks, no state files): what the transfer itself costs.
//
// TransferLoss20: the same transfer with 20 % of the datagrams lost each way.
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

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using namespace fabrello;

struct Fixture {
    std::filesystem::path root;
    shell::Workspace ws;
    std::filesystem::path handOff;
    uint64_t bytes = 0;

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
        for (int n = 1; n <= 3; ++n)
            bytes += img.Used(n);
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

void transfer(benchmark::State& state, double loss, bool activate = true)
{
    Fixture& f = fixture();
    device::Faults faults;
    faults.loss = loss;
    faults.seed = 7;
    device::DeviceThread dev(f.root / ("state" + std::to_string(int(loss * 100))), faults);
    const device::Ports ports = dev.Bound_Ports();
    uint64_t retries = 0;
    for (auto _ : state) {
        updater::HandOff h = updater::Load_Hand_Off(f.handOff);
        h.bootPort = ports.boot;
        h.bootPortSec = ports.bootSec;
        h.applicationPort = ports.application;
        for (auto& op : h.operations) {
            op.port = ports.boot;
            op.portSec = ports.bootSec;
        }
        h.operations.back().goToAppAfter = activate;
        updater::UpdateCallbacks cb;
        uint64_t r = 0;
        cb.progress = [&](const updater::UpdateProgress& p) { r = p.retries; };
        const updater::UpdateResult result = updater::Run_Update(h, cb);
        if (result.status != updater::Exit_Success)
            throw std::runtime_error(result.message);
        retries += r;
    }
    state.SetBytesProcessed(int64_t(state.iterations() * f.bytes));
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
    const uint64_t total = fixture().bytes;
    boot::UdpSocket server;
    if (!server.Bind({0x7F000001, 0}))
        throw std::runtime_error("bind failed");
    const boot::Endpoint serverAt = server.Local();
    std::atomic<bool> stop{false};
    std::thread echo([&] {
        std::string d;
        boot::Endpoint from;
        while (!stop) {
            if (!server.Receive(d, from, std::chrono::milliseconds(20)))
                continue;
            std::string answer(24, '\0');
            std::copy(d.begin(), d.begin() + 4, answer.begin());
            server.Send(from, answer);
        }
    });
    boot::UdpSocket client;
    const std::string payload(1024, 'x');
    const uint32_t count = uint32_t((total + 1023) / 1024);
    for (auto _ : state) {
        uint32_t next = 0, answered = 0;
        std::vector<bool> done(count);
        std::string d = payload, in;
        boot::Endpoint from;
        auto sendOne = [&](uint32_t i) {
            std::memcpy(d.data(), &i, 4);
            client.Send(serverAt, d);
        };
        while (answered < count) {
            while (next < count && next - answered < 16)
                sendOne(next++);
            if (!client.Receive(in, from, std::chrono::milliseconds(200))) {
                // Loopback does not lose datagrams, but a full buffer could: send the open ones again.
                for (uint32_t i = 0; i < next; ++i)
                    if (!done[i])
                        sendOne(i);
                continue;
            }
            uint32_t i;
            std::memcpy(&i, in.data(), 4);
            if (i < count && !done[i]) {
                done[i] = true;
                ++answered;
            }
        }
    }
    stop = true;
    echo.join();
    state.SetBytesProcessed(int64_t(state.iterations() * total));
}

BENCHMARK(BM_BareUdpLoop)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Transfer)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TransferWithoutActivation)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_TransferLoss20)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
