// The converter on a real broker (a mosquitto of the benchmark's own on
// 127.0.0.1), three figures:
//
// Throughput: 10,000 telegrams of the demo configuration's temperature sensor,
// each with a new value, replayed as fast as possible (a replay file at speed
// 0) through the converter's whole path (replay source, frame reader, runtime,
// MQTT exchange, MQTT client over libmosquitto) until a subscriber has
// received all 10,000 QoS 1 messages; against a bare libmosquitto client that
// publishes the same 10,000 payloads on the same topic with the same QoS to
// the same broker and subscriber. Both start with their connection. Each
// iteration runs both back to back, taking turns at going first; "ratio" is
// the median of the iterations' converter time over bare time (this machine's
// speed drifts between runs), "cpu_ratio" the same of the CPU time spent by
// this process (converter or bare client, and the subscriber) and the broker,
// which a machine busy with other programs disturbs much less.
//
// Latency: telegrams at 100 per second from a network transceiver (a TCP
// listener of the benchmark on 127.0.0.1, the converter's --esp3-tcp source),
// from the moment a telegram is written to the socket to the moment the
// subscriber has its message: median and 99th percentile in ms, and the same
// of a bare client publishing at the same pace.
//
// Peak memory: VmHWM of fabrello-device running a maximal configuration (1024
// publish rows OnChange and OnTimer every second, 1024 subscriptions, 250
// devices) while the 10,000 telegrams are replayed and every subscribed topic
// gets a message, after two timer rounds; and of the demo configuration with
// the same replay, for scale.
#include "support/LocalBroker.h"
#include "support/MaximalProject.h"

#include "base/AtomicFile.h"
#include "device/Converter.h"
#include "device/TelegramSource.h"
#include "enocean/Catalog.h"
#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"
#include "image/DeviceImage.h"
#include "shell/Workspace.h"

#include <benchmark/benchmark.h>
#include <mosquitto.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <random>

namespace {

using namespace fabrello;
using Clock = std::chrono::steady_clock;

constexpr size_t kTelegrams = 10000;
constexpr uint32_t kSensor = 0x0182B1C4; // the demo's temperature sensor (A5-02-05), byte 10
const std::string kTopic = "plant/office/temperature";

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Telegram i carries the value i % 256: each one changes byte 10.
std::vector<uint8_t> telegram(size_t i)
{
    esp3::Erp1Parts p;
    p.Rorg = 0xA5;
    p.Data = {0, 0, uint8_t(i % 256), 0x08};
    p.Sender = kSensor;
    return esp3::Erp1_Frame(p);
}

std::string payload(size_t i)
{
    return "{\"raw\":" + std::to_string(i % 256) + "}";
}

std::array<std::string, 3> buildBanks(shell::Workspace& ws, const std::filesystem::path& catalogFile)
{
    enocean::TCatalog_EnOcean catalog;
    catalog.Read_Cat_EnOcean_XML(catalogFile.string());
    image::DeviceImage img;
    img.Build_Device_Image(ws, catalog);
    return {std::string(img.Bank_Bytes(1)), std::string(img.Bank_Bytes(2)), std::string(img.Bank_Bytes(3))};
}

void writeState(const std::filesystem::path& dir, const std::array<std::string, 3>& banks)
{
    std::filesystem::create_directories(dir);
    for (int n = 1; n <= 3; ++n)
        Write_File_Atomic(dir / ("bank" + std::to_string(n) + ".bin"), banks[size_t(n - 1)]);
}

struct Fixture {
    std::filesystem::path root = bench::Make_Temp_Dir("fabrello-converterbench");
    std::array<std::string, 3> demoBanks;
    std::filesystem::path replay = root / "day.txt";
    std::filesystem::path demoState = root / "demo-state", maxState = root / "max-state";

    Fixture()
    {
        shell::Workspace ws;
        ws.Set_Program_Dir(FABRELLO_STAGE_DIR);
        ws.Project_Dir = root / "Demo";
        ws.Project_Name = "Demo";
        std::filesystem::copy(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/PROJECTS/Demo", ws.Project_Dir,
                              std::filesystem::copy_options::recursive);
        ws.Set_Files();
        demoBanks = buildBanks(ws, ws.Catalog_Dir / "eep.xml");
        writeState(demoState, demoBanks);

        // The maximal configuration without TLS (its certificates are filler).
        shell::Workspace mx;
        mx.Set_Program_Dir(FABRELLO_STAGE_DIR);
        mx.Project_Dir = root / "Max";
        mx.Project_Name = "Max";
        mx.Set_Files();
        std::filesystem::create_directories(mx.Project_Dir / "bin");
        std::string parGen = bench::parGen();
        parGen.replace(parGen.find("<TLS_Enable>1"), 13, "<TLS_Enable>0");
        Write_File_Atomic(root / "eep.xml", bench::catalogue());
        Write_File_Atomic(mx.ParGen_File, parGen);
        Write_File_Atomic(mx.MQTT_Set_Topic_File, bench::topics(7));
        Write_File_Atomic(mx.EnOcean_File, bench::devices());
        writeState(maxState, buildBanks(mx, root / "eep.xml"));

        std::string text;
        for (size_t i = 0; i < kTelegrams; ++i)
            text += esp3::Replay_Line(telegram(i)) + "\n";
        Write_File_Atomic(replay, text);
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

// A bare libmosquitto client: connected (CONNACK seen) before it returns.
class BareClient {
public:
    explicit BareClient(uint16_t port)
    {
        m_mosq = mosquitto_new(nullptr, true, this);
        mosquitto_connect_callback_set(m_mosq, [](mosquitto*, void* p, int rc) {
            auto* self = static_cast<BareClient*>(p);
            std::lock_guard lock(self->m_mutex);
            self->m_connected = rc == 0;
            self->m_wake.notify_all();
        });
        if (mosquitto_connect(m_mosq, "127.0.0.1", port, 60) != MOSQ_ERR_SUCCESS
            || mosquitto_loop_start(m_mosq) != MOSQ_ERR_SUCCESS)
            throw std::runtime_error("the bare client cannot connect");
        std::unique_lock lock(m_mutex);
        if (!m_wake.wait_for(lock, std::chrono::seconds(10), [this] { return m_connected; }))
            throw std::runtime_error("the bare client got no CONNACK");
    }
    ~BareClient()
    {
        mosquitto_disconnect(m_mosq);
        mosquitto_loop_stop(m_mosq, false);
        mosquitto_destroy(m_mosq);
    }
    void Publish(const std::string& topic, const std::string& payload)
    {
        if (mosquitto_publish(m_mosq, nullptr, topic.c_str(), int(payload.size()), payload.data(), 1, false)
            != MOSQ_ERR_SUCCESS)
            throw std::runtime_error("the bare client cannot publish");
    }

private:
    mosquitto* m_mosq = nullptr;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_connected = false;
};

device::ConverterOptions options(const bench::LocalBroker& broker)
{
    device::ConverterOptions o;
    o.broker = broker.Address();
    return o;
}

void BM_Throughput(benchmark::State& state)
{
    Fixture& f = fixture();
    bench::LocalBroker broker;
    bench::Subscriber sub(broker.Port(), {kTopic});
    std::vector<std::string> payloads;
    for (size_t i = 0; i < kTelegrams; ++i)
        payloads.push_back(payload(i));
    std::vector<double> bareMs, converterMs, ratio, cpuRatio;
    const auto cpu = [&] { return bench::Process_Cpu_Seconds() + broker.Cpu_Seconds(); };
    const auto runBare = [&] {
        BareClient bare(broker.Port());
        for (const auto& p : payloads)
            bare.Publish(kTopic, p);
        return sub.Wait_For(kTelegrams);
    };
    const auto runConverter = [&] {
        device::Converter converter(device::Open_Replay(f.replay, 0), options(broker), nullptr);
        converter.Reload(f.demoBanks);
        return sub.Wait_For(kTelegrams);
    };
    bool bareFirst = true;
    for (auto _ : state) {
        double bareCpu = 0, converterCpu = 0;
        // The two runs take turns at going first, so that a drift of the
        // machine's speed does not favour one of them.
        for (int turn = 0; turn < 2; ++turn) {
            sub.Reset();
            const bool bareNow = (turn == 0) == bareFirst;
            const double c0 = cpu();
            const auto t0 = Clock::now();
            const double took = ms((bareNow ? runBare() : runConverter()) - t0);
            (bareNow ? bareMs : converterMs).push_back(took);
            (bareNow ? bareCpu : converterCpu) = cpu() - c0;
        }
        bareFirst = !bareFirst;
        ratio.push_back(converterMs.back() / bareMs.back());
        cpuRatio.push_back(converterCpu / bareCpu);
        if (std::getenv("CONVERTER_BENCH_TRACE"))
            std::fprintf(stderr, "bare %.1f ms %.0f ms CPU, converter %.1f ms %.0f ms CPU\n", bareMs.back(),
                         bareCpu * 1e3, converterMs.back(), converterCpu * 1e3);
    }
    state.counters["bare_ms"] = median(bareMs);
    state.counters["converter_ms"] = median(converterMs);
    state.counters["ratio"] = median(ratio);
    state.counters["cpu_ratio"] = median(cpuRatio);
}

// A network transceiver: a listener on 127.0.0.1 that the converter connects to.
class Transceiver {
public:
    Transceiver()
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = bench::Loopback(0);
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0
            || ::listen(m_listen, 1) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no listener on 127.0.0.1");
        m_port = ntohs(a.sin_port);
    }
    ~Transceiver()
    {
        if (m_peer >= 0)
            ::close(m_peer);
        ::close(m_listen);
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    void Accept()
    {
        m_peer = ::accept(m_listen, nullptr, nullptr);
        if (m_peer < 0)
            throw std::runtime_error("the converter did not connect");
    }
    void Send(const std::vector<uint8_t>& bytes)
    {
        if (::write(m_peer, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
            throw std::runtime_error("the converter's connection broke");
    }

private:
    int m_listen = -1, m_peer = -1;
    uint16_t m_port = 0;
};

constexpr size_t kPaced = 1000;
constexpr auto kPace = std::chrono::milliseconds(10);

template <typename Send>
std::vector<double> paced(bench::Subscriber& sub, Send&& send)
{
    sub.Reset();
    std::vector<Clock::time_point> sent;
    auto next = Clock::now();
    for (size_t i = 0; i < kPaced; ++i) {
        std::this_thread::sleep_until(next);
        sent.push_back(Clock::now());
        send(i);
        next += kPace;
    }
    sub.Wait_For(kPaced);
    const auto arrived = sub.Arrivals();
    std::vector<double> latency;
    for (size_t i = 0; i < kPaced; ++i)
        latency.push_back(ms(arrived[i] - sent[i]));
    return latency;
}

void BM_Latency(benchmark::State& state)
{
    Fixture& f = fixture();
    bench::LocalBroker broker;
    bench::Subscriber sub(broker.Port(), {kTopic});
    std::vector<double> converter, bare;
    for (auto _ : state) {
        {
            Transceiver transceiver;
            device::Converter conv(device::Open_Esp3_Tcp(transceiver.Address()), options(broker), nullptr);
            transceiver.Accept();
            conv.Reload(f.demoBanks);
            while (conv.Counters().connections == 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            const auto l = paced(sub, [&](size_t i) { transceiver.Send(telegram(i)); });
            converter.insert(converter.end(), l.begin(), l.end());
        }
        BareClient client(broker.Port());
        const auto l = paced(sub, [&](size_t i) { client.Publish(kTopic, payload(i)); });
        bare.insert(bare.end(), l.begin(), l.end());
    }
    state.counters["converter_median_ms"] = median(converter);
    state.counters["converter_p99_ms"] = percentile(converter, 0.99);
    state.counters["bare_median_ms"] = median(bare);
    state.counters["bare_p99_ms"] = percentile(bare, 0.99);
}

uint64_t vmHwmKib(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoull(line.substr(6));
    return 0;
}

// fabrello-device on a loopback address of its own (another program may hold
// the update ports of one), replaying the telegrams as fast as it can.
std::unique_ptr<bench::Child> startDevice(const std::filesystem::path& state, const bench::LocalBroker& broker,
                                          const std::filesystem::path& log)
{
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string address = "127." + std::to_string(150 + rng() % 100) + "." + std::to_string(rng() % 256)
            + "." + std::to_string(1 + rng() % 254);
        auto child = std::make_unique<bench::Child>(
            std::string(FABRELLO_STAGE_DIR) + "/fabrello-device",
            std::vector<std::string>{"--address", address, "--state", state.string(), "--broker", broker.Address(),
                                     "--replay", fixture().replay.string(), "--speed", "0"},
            log);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        if (child->Running() || child->Status() != 3)
            return child;
    }
    throw std::runtime_error("fabrello-device found no free loopback address");
}

void BM_PeakMemory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        bench::LocalBroker broker;
        {
            bench::Subscriber sub(broker.Port(), {kTopic});
            auto dev = startDevice(f.demoState, broker, f.root / "demo.log");
            sub.Wait_For(kTelegrams);
            state.counters["demo_peak_kib"] = double(vmHwmKib(dev->Pid()));
        }
        // The maximal configuration: its publish topics are p0000 ... p1023,
        // its subscriptions s0000 ... s1023 (Float at byte i).
        bench::Subscriber status(broker.Port(), {"plant/status"});
        bench::Subscriber sub(broker.Port(), {"+"},
                              [](std::string_view t) { return t.size() == 5 && t[0] == 'p'; });
        auto dev = startDevice(f.maxState, broker, f.root / "max.log");
        status.Wait_For(1); // "online": connected and subscribed
        {
            BareClient writer(broker.Port());
            for (int i = 0; i < 1024; ++i)
                writer.Publish("s" + bench::number(i, 4), std::to_string(i) + ".5");
            sub.Wait_For(1024);
        }
        // Every row is written now: two timer rounds of 1024 messages each.
        sub.Wait_For(sub.Arrivals().size() + 2048);
        if (!dev->Running())
            throw std::runtime_error("fabrello-device ended early");
        state.counters["max_peak_kib"] = double(vmHwmKib(dev->Pid()));
        state.counters["max_messages"] = double(sub.Arrivals().size());
    }
}

} // namespace

BENCHMARK(BM_Throughput)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_Latency)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PeakMemory)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

BENCHMARK_MAIN();
