// fabrello-device: a simulated converter for updates on one machine.
#include "device/DeviceServer.h"
#include "device/SimulatedDevice.h"

#include "base/IntFromText.h"
#include "shell/ProgramLayout.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const char* const kUsage =
    "usage: fabrello-device --address A --state DIR [--loss P] [--delay MS] [--corrupt-read-back]\n"
    "                       [--stop-after N] [--seed N]\n"
    "  --address A          loopback address to listen on (default 127.0.0.1); ports 2008 and 2007\n"
    "                       (boot) and 10000 (application)\n"
    "  --state DIR          folder of the active configuration (bank1.bin ... bank3.bin) and\n"
    "                       firmware (SimZRC.sim); created when missing\n"
    "  --loss P             drop this share (0 ... 1) of the datagrams, each way\n"
    "  --delay MS           send every answer MS milliseconds late\n"
    "  --corrupt-read-back  flip a byte in every read answer\n"
    "  --stop-after N       stop answering after N datagrams\n"
    "  --seed N             seed of the random faults (repeatable runs)\n";

std::atomic<bool> g_stop{false};

void onSignal(int)
{
    g_stop = true;
}

void line(const std::string& text)
{
    std::fputs(text.c_str(), stdout);
    if (text.empty() || text.back() != '\n')
        std::fputc('\n', stdout);
    std::fflush(stdout);
}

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
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--corrupt-read-back") {
            corrupt = true;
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
                if (end == v || *end || !(faults.loss >= 0 && faults.loss < 1))
                    return usage("--loss takes a share from 0 up to (not including) 1");
            } else {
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
    if (state.empty())
        state = shell::Default_Device_State_Dir().string();
    if (state.empty())
        return usage("--state DIR is required");
    const auto ip = boot::Parse_Ipv4(address);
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
        line("Listening on " + address + ": boot ports 2008 and 2007, application port 10000");
        server.Run(g_stop);
        if (dev.Has_Staged_Changes())
            dev.Abandon("The device was switched off during a transfer");
        return 0;
    } catch (const device::BindError& e) {
        std::fprintf(stderr, "fabrello-device: %s\n", e.what());
        return 3;
    } catch (const Error& e) {
        std::fprintf(stderr, "fabrello-device: %s\n", e.what());
        return 1;
    }
}
