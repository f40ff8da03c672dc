// fabrello-device: a simulated converter for updates on one machine, and,
// with a telegram source, the converter running its active configuration
// against an MQTT broker.
#include "device/Converter.h"
#include "device/DeviceServer.h"
#include "device/SimulatedDevice.h"
#include "device/TelegramSource.h"

#include "base/IntFromText.h"
#include "shell/ProgramLayout.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

namespace {

// Printed alone on --help to stdout, and after the reason on stderr by usage(). The option list
// should match the parsing in main.
const char* const kUsage =
    "usage: fabrello-device --address A --state DIR [--loss P] [--delay MS] [--corrupt-read-back]\n"
    "                       [--stop-after N] [--seed N] [--broker HOST:PORT]\n"
    "                       [--serial DEVICE | --esp3-tcp HOST:PORT | --replay FILE [--speed X]] [--verbose]\n"
    "  --address A          loopback address to listen on (default 127.0.0.1); ports 2008 and 2007\n"
    "                       (boot) and 10000 (application)\n"
    "  --state DIR          folder of the active configuration (bank1.bin ... bank3.bin) and\n"
    "                       firmware (SimZRC.sim); created when missing\n"
    "  --loss P             drop this share (0 ... 1) of the datagrams, each way\n"
    "  --delay MS           send every answer MS milliseconds late\n"
    "  --corrupt-read-back  flip a byte in every read answer\n"
    "  --stop-after N       stop answering after N datagrams\n"
    "  --seed N             seed of the random faults (repeatable runs)\n"
    "  --serial DEVICE      run the active configuration on the telegrams of a gateway (57600 8N1)\n"
    "  --esp3-tcp HOST:PORT ... of a network transceiver sending ESP3 over TCP\n"
    "  --replay FILE        ... of a replay file, in its own time divided by --speed X\n"
    "                       (default 1; 0 plays it as fast as possible)\n"
    "  --broker HOST:PORT   publish to this broker instead of the configured address and port\n"
    "  --verbose            one line per telegram, array change, publish, received message\n";

// Set by the signal handler and read by the server's run loop, which returns once it turns true.
// It is atomic so the loop sees the handler's write.
std::atomic<bool> g_stop{false};

// Installed for SIGINT and SIGTERM. It only sets the flag, so abandoning a staged transfer and
// stopping the converter happen back in main after Run returns.
void onSignal(int)
{
    g_stop = true;
}

// Serialises the device log and converter output passed through line, so concurrent lines do not
// interleave.
std::mutex g_lineMutex;

// Writes one line to stdout and adds a newline only when the text lacks one: "ok" prints "ok\n",
// "ok\n" prints unchanged, and an empty text prints a blank line. Flushing each line keeps piped
// output current.
void line(const std::string& text)
{
    std::lock_guard lock(g_lineMutex);
    std::fputs(text.c_str(), stdout);
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Exit code 2 marks bad arguments, apart from a failed run (1) or a bind error (3).
int usage(const std::string& why)
{
    std::fprintf(stderr, "fabrello-device: %s\n%s", why.c_str(), kUsage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace fabrello;
    std::string address = "127.0.0.1";
    std::string state;
    device::Faults faults;
    bool corrupt = false;
    device::ConverterOptions convert;
    std::string serial, tcp, replay;
    double speed = 1;
    bool speedGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the following argument by advancing i, so the loop skips it. It returns null
        // when the option was the last argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--corrupt-read-back") {
            corrupt = true;
        } else if (a == "--verbose") {
            convert.verbose = true;
        } else if (a == "--broker" || a == "--serial" || a == "--esp3-tcp" || a == "--replay" || a == "--speed") {
            const char* v = value();
            if (!v)
                return usage("missing value of " + a);
            if (a == "--broker")
                convert.broker = v;
            else if (a == "--serial")
                serial = v;
            else if (a == "--esp3-tcp")
                tcp = v;
            else if (a == "--replay")
                replay = v;
            else {
                char* end = nullptr;
                speed = std::strtod(v, &end);
                speedGiven = true;
                // Refuses an empty value, trailing text such as "2x", negatives, NaN (which fails
                // both comparisons) and anything from 1e9 up. "0" is accepted and means as fast as
                // possible.
                if (end == v || *end || !(speed >= 0 && speed < 1e9))
                    return usage("--speed takes a factor of 0 or more (0: as fast as possible)");
            }
        } else if (a == "--address" || a == "--state" || a == "--loss" || a == "--delay"
                   || a == "--stop-after" || a == "--seed") {
            const char* v = value();
            if (!v)
                return usage("missing value of " + a);
            const std::string s = v;
            if (a == "--address") {
                address = s;
            } else if (a == "--state") {
                state = s;
            } else if (a == "--loss") {
                char* end = nullptr;
                faults.loss = std::strtod(v, &end);
                // The share must lie in [0, 1): "0.25" drops a quarter of the datagrams, while "1"
                // is refused.
                if (end == v || *end || !(faults.loss >= 0 && faults.loss < 1))
                    return usage("--loss takes a share from 0 up to (not including) 1");
            } else {
                // Delay, stop-after and seed share one parse: a whole number from 0 to 0xFFFFFFFF,
                // then narrowed to each field's type.
                const auto n = Try_Int64_From_Text(s);
                if (!n || *n < 0 || *n > 0xFFFFFFFFLL)
                    return usage(a + " takes a number");
                if (a == "--delay")
                    faults.delayMs = int(*n);
                else if (a == "--stop-after")
                    faults.stopAfter = uint64_t(*n);
                else
                    faults.seed = uint32_t(*n);
            }
        } else {
            return usage("unknown argument '" + a + "'");
        }
    }
    // An empty state falls back to the default device folder. Only when that too is empty is the
    // option reported missing.
    if (state.empty())
        state = shell::Default_Device_State_Dir().string();
    if (state.empty())
        return usage("--state DIR is required");
    // Counts the sources given; more than one is refused because the converter takes a single
    // source.
    if (int(!serial.empty()) + int(!tcp.empty()) + int(!replay.empty()) > 1)
        return usage("give one telegram source: --serial, --esp3-tcp or --replay");
    if (speedGiven && replay.empty())
        return usage("--speed belongs to --replay");
    // A broker alone also starts the converter, in which case the telegram source below stays
    // empty.
    const bool converting = !serial.empty() || !tcp.empty() || !replay.empty() || !convert.broker.empty();
    const auto ip = boot::Parse_Ipv4(address);
    // A bad address ends with usage and code 2 before signal handlers or sockets are set up.
    if (!ip)
        return usage("'" + address + "' is no IPv4 address");

    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    try {
        device::SimulatedDevice dev(state);
        dev.corruptReadBack = corrupt;
        dev.log = line;
        device::DeviceServer server(dev, *ip, faults);
        line(dev.Summary());
        std::unique_ptr<device::Converter> converter;
        if (converting) {
            std::unique_ptr<device::TelegramSource> source;
            if (!serial.empty())
                source = device::Open_Serial(serial);
            else if (!tcp.empty())
                source = device::Open_Esp3_Tcp(tcp);
            else if (!replay.empty())
                source = device::Open_Replay(replay, speed);
            converter = std::make_unique<device::Converter>(std::move(source), convert, line);
            // Reads the three active banks fresh on each call, so every reload sees what the
            // device holds at that moment.
            auto banks = [&dev] {
                return std::array<std::string, 3>{dev.Active_Bank(1), dev.Active_Bank(2), dev.Active_Bank(3)};
            };
            // Loads the active configuration once before serving, so the converter runs even when
            // no update arrives.
            converter->Reload(banks());
            // After an update the converter restarts with what became active.
            dev.activated = [&] { converter->Reload(banks()); };
        }
        line("Listening on " + address + ": boot ports 2008 and 2007, application port 10000");
        // Blocks until g_stop turns true.
        server.Run(g_stop);
        // A transfer still staged at shutdown is abandoned with a reason instead of being left
        // pending.
        if (dev.Has_Staged_Changes())
            dev.Abandon("The device was switched off during a transfer");
        // The converter is stopped only after the server loop has ended, so no activation can
        // reload a stopped converter.
        if (converter)
            converter->Stop();
        return 0;
    } catch (const device::BindError& e) {
        std::fprintf(stderr, "fabrello-device: %s\n", e.what());
        return 3;
    } catch (const Error& e) {
        std::fprintf(stderr, "fabrello-device: %s\n", e.what());
        return 1;
    }
}
