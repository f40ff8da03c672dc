// The telegram monitor fed from a replay file at 1,000 telegrams per second
// (one every millisecond, two seconds' worth) while a 5 ms timer probes the
// event loop: how late the probe fires is how long the window was frozen.
//
//   Decode_Only      - the same 2,000 telegrams through the frame reader and the
//                      converter's decoding alone (listen::Listener), no Qt
//   Monitor_1000_per_s - the replay played in real time into the monitor on the
//                      offscreen platform: counters give the worst and the 99th
//                      percentile event-loop delay in ms, the rows per second
//                      shown and the time taken over the replay's own time
//   Monitor_10000_per_s - the same replay ten times as fast, for the headroom
//   Idle_Loop        - the probe alone for two seconds: the delays the machine
//                      itself adds, to read the monitor's delays against
//
// The figures read: "lag" near 1.0 means the monitor keeps up; "delay_max_ms"
// and "delay_p99_ms" stay a few ms when nothing freezes. CPU time of a monitor
// run over Decode_Only is what the window adds to the decoding.
#include "enocean/Catalog.h"
#include "enocean/EnOceanFile.h"
#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"
#include "listen/Converter.h"
#include "listen/Listener.h"
#include "shell/Startup.h"
#include "ui/FileDialogs.h"
#include "ui/TFTelegram_Monitor.h"
#include "ui/TelegramListener.h"
#include "ui/UiContext.h"

#include "base/AtomicFile.h"
#include "base/Prompter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace fabrello;

constexpr int Telegrams = 2000;
constexpr int Probe_Ms = 5;

std::vector<uint8_t> frame(uint8_t rorg, std::vector<uint8_t> data, uint32_t sender, uint8_t status)
{
    esp3::Erp1Parts p;
    p.Rorg = rorg;
    p.Data = std::move(data);
    p.Sender = sender;
    p.Status = status;
    return esp3::Erp1_Frame(p);
}

// The demo configuration's three devices and an unknown neighbour, in turn.
std::string replayText()
{
    const std::vector<uint8_t> frames[] = {
        frame(0xA5, {0x00, 0x00, 0x55, 0x08}, 0x0182B1C4, 0),
        frame(0xF6, {0x30}, 0xFEF1A2B3, 0x30),
        frame(0xA5, {0xA0, 0x00, 0x80, 0x08}, 0x05A1C3D7, 0),
        frame(0xA5, {0x00, 0x00, 0x10, 0x08}, 0x0BADBEEF, 0),
    };
    std::string text;
    for (int i = 0; i < Telegrams; ++i)
        text += esp3::Replay_Line(frames[i % 4], uint64_t(i)) + "\n";
    return text;
}

struct Program {
    std::filesystem::path dir;
    shell::Shell shell;
    RecordingPrompter prompter;
    ui::ScriptedFileDialogs files;
    ui::UiContext ctx{shell, prompter, files, {}, {}};
    enocean::TCatalog_EnOcean catalog;
    enocean::TDevList devices;
    std::string replay;

    Program()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "monitorbench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = pattern;
        const std::filesystem::path source = FABRELLO_SOURCE_DIR;
        if (!catalog.Read_Cat_EnOcean_XML((source / "resources/CAT_EnOcean/eep.xml").string()))
            throw std::runtime_error("cannot read the EEP catalogue");
        if (!enocean::Load_Configuration(devices, source / "resources/PROJECTS/Demo/EnOcean.xml").Complete)
            throw std::runtime_error("cannot read the demo configuration");
        replay = replayText();
        Write_File_Atomic(dir / "heard.txt", replay);
        shell.settings.telegram_source = "replay";
        shell.settings.replay_file = (dir / "heard.txt").string();
    }
    ~Program() { std::filesystem::remove_all(dir); }
};

std::unique_ptr<Program> g_program;

Program& program()
{
    if (!g_program)
        g_program = std::make_unique<Program>();
    return *g_program;
}

void Decode_Only(benchmark::State& state)
{
    Program& p = program();
    const esp3::Replay r = esp3::Read_Replay(p.replay);
    listen::Listener l(listen::Compile_Devices(p.devices, p.catalog), p.catalog);
    size_t rows = 0;
    for (auto _ : state)
        for (const auto& line : r.Lines)
            l.Feed(line.Bytes, *line.Time_Ms, [&](listen::TelegramRow&& row) {
                benchmark::DoNotOptimize(row.Sender);
                ++rows;
            });
    state.counters["rows"] = double(rows) / double(state.iterations());
}

void runMonitor(benchmark::State& state, double speed)
{
    Program& p = program();
    ui::TelegramListener listener(p.ctx, p.catalog, nullptr);
    listener.Set_Devices(p.devices);
    listener.Replay_Speed = speed;
    ui::TFTelegram_Monitor monitor(p.ctx, listener, nullptr);
    std::vector<double> delays;
    double lag = 0, rowsPerSecond = 0;
    for (auto _ : state) {
        bool ended = false;
        auto c = QObject::connect(&listener, &ui::TelegramListener::sourceEnded, [&] { ended = true; });
        QElapsedTimer clock;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(Probe_Ms);
        qint64 last = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            delays.push_back(std::max(0.0, double(now - last) / 1e6 - Probe_Ms));
            last = now;
        });
        monitor.Btn_ClearClick();
        clock.start();
        probe.start();
        monitor.Open();
        while (!ended)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        probe.stop();
        monitor.Refresh();
        monitor.reject();
        QObject::disconnect(c);
        lag = seconds / (double(Telegrams - 1) / 1000.0 / speed);
        rowsPerSecond = double(Telegrams) / seconds;
        if (monitor.Log().Size() != std::min<size_t>(Telegrams, ui::TFTelegram_Monitor::Rows_Kept))
            state.SkipWithError("the monitor lost rows");
    }
    std::sort(delays.begin(), delays.end());
    state.counters["delay_max_ms"] = delays.empty() ? 0 : delays.back();
    state.counters["delay_p99_ms"] = delays.empty() ? 0 : delays[size_t(double(delays.size() - 1) * 0.99)];
    state.counters["rows_per_s"] = rowsPerSecond;
    state.counters["lag"] = lag;
}

// The same probe for two seconds with nothing else to do: the delay the
// machine itself adds (a loaded machine schedules late), the base of the others.
void Idle_Loop(benchmark::State& state)
{
    std::vector<double> delays;
    for (auto _ : state) {
        QElapsedTimer clock;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(Probe_Ms);
        qint64 last = 0;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            delays.push_back(std::max(0.0, double(now - last) / 1e6 - Probe_Ms));
            last = now;
        });
        clock.start();
        probe.start();
        while (clock.elapsed() < 2000)
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::sort(delays.begin(), delays.end());
    state.counters["delay_max_ms"] = delays.empty() ? 0 : delays.back();
    state.counters["delay_p99_ms"] = delays.empty() ? 0 : delays[size_t(double(delays.size() - 1) * 0.99)];
}

void Monitor_1000_per_s(benchmark::State& state)
{
    runMonitor(state, 1.0);
}
void Monitor_10000_per_s(benchmark::State& state)
{
    runMonitor(state, 10.0);
}

BENCHMARK(Decode_Only)->Unit(benchmark::kMillisecond);
BENCHMARK(Idle_Loop)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Monitor_1000_per_s)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Monitor_10000_per_s)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_program.reset();
    return 0;
}
