// A bounded mutation run over every reader of outside input: the EEP
// catalogue, the four project files (as their editors read them, and as the
// image compiler reads them), bank files (as `inspect` decodes them),
// language files, ESP3 byte streams (through the frame reader and the
// converter's decoding) and replay files. Seeds are the test fixtures and
// shipped files; each run
// mutates one seed with a fixed pseudo-random sequence, so a seed number
// reproduces a run exactly. Meant for the sanitizer build (./test.sh --fuzz N):
// a crash, a sanitizer report, a hang (10 s), an exception that is not the
// program's Error, or an Error without a message is a finding; its input is
// saved before the program stops.
//
//   fuzz_readers [--runs N] [--seconds S] [--seed N] [--out DIR]
#include "base/Error.h"
#include "base/Text.h"
#include "bacnet/AccessTables.h"
#include "enocean/Catalog.h"
#include "enocean/EnOceanFile.h"
#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "esp3/ReplayFile.h"
#include "image/DeviceImage.h"
#include "image/Inspector.h"
#include "mqtt/TopicTables.h"
#include "parameters/ParameterSet.h"
#include "runtime/Runtime.h"
#include "shell/MessageTable.h"
#include "shell/Workspace.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
// Defined only in an AddressSanitizer build. It enables the death callback, so a sanitizer report
// also saves the input.
#define FUZZ_HAS_SANITIZER_API 1
#endif

namespace fs = std::filesystem;
using namespace fabrello;

namespace {

// Reads a whole file as raw bytes. Used for seeds and fixture files.
std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// trunc ensures a shorter mutated input leaves no tail of the previous, longer one in the file.
void writeAll(const fs::path& p, const std::string& bytes)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The input being run, kept where a signal handler can reach it.
std::string g_input;
// g_target, g_outDir and g_exec are globals so saveInput can name the finding from inside a signal
// handler, where it can receive no arguments.
std::string g_target;
fs::path g_outDir;
unsigned long long g_exec = 0;

// Saves the current input with plain system calls (it may run in a signal handler).
void saveInput(const char* why)
{
    // The file name joins the output folder, the target name and the execution number. Each
    // finding gets its own file, and rerunning with the same --seed reaches the same execution
    // number.
    char name[4096];
    std::snprintf(name, sizeof name, "%s/finding-%s-%llu.bin", g_outDir.c_str(), g_target.c_str(), g_exec);
    // Uses open and write, not streams, because this may run inside a signal handler.
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        // write may take fewer bytes than asked, so the loop continues from done. It stops on an
        // error or a zero-byte write.
        while (done < g_input.size()) {
            ssize_t n = ::write(fd, g_input.data() + done, g_input.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::close(fd);
    }
    // line is larger than name so the message can hold the whole file path plus the surrounding
    // text.
    char line[4400];
    int n = std::snprintf(line, sizeof line, "fuzz: FINDING (%s) in %s at execution %llu; input saved as %s\n", why,
                          g_target.c_str(), g_exec, name);
    if (n > 0)
        [[maybe_unused]] ssize_t w = ::write(2, line, size_t(n));
}

// Registered as the sanitizer's death callback. It saves the input before the sanitizer ends the
// process.
extern "C" void onDeath()
{
    saveInput("sanitizer report");
}

// Records the finding, restores the default action and raises the signal again, so the process
// still ends the way the fault would have ended it. SIGALRM, from the 10 s alarm around each run,
// is reported as a hang and re-raised as SIGABRT.
void onSignal(int sig)
{
    saveInput(sig == SIGALRM ? "hang over 10 s" : "crash");
    std::signal(sig, SIG_DFL);
    std::raise(sig == SIGALRM ? SIGABRT : sig);
}

// Mutations: bit flips, random bytes, cuts, copies, tokens that readers treat
// specially, and splices with another seed of the same reader.
class Mutator {
public:
    // The generator is seeded once, so the same seed yields the same sequence of mutations.
    explicit Mutator(uint64_t seed) : m_rng(seed) {}

    // Applies 1 to 8 random edits to a copy of the seed. others supplies material for splices.
    std::string mutate(std::string s, const std::vector<std::string>& others)
    {
        // The fragments are inserted whole. The "\x00" fragment has a strlen of 0, which is why
        // the insert below takes at least one byte.
        static const char* tokens[] = {
            "<", ">", "/>", "</", "&", "&amp;", "&#1;", "&#x0;", "&#65535;", "<!--", "-->", "<![CDATA[", "]]>",
            "<?xml version=\"1.0\"?>", "\"", "='", "=", "\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF", "\xC3", "\xED\xA0\x80",
            "\xF4\x90\x80\x80", "\r", "\n", "\t", " ", "\x00", "0", "-1", "2147483648", "4294967296",
            "99999999999999999999", "0x", "0xFFFFFFFF", "$", "$FF", "STR ", "STR 2099 = ", "STR -1 =", "\xB6", "/#/",
            "Y", "N", "255", "65536", "1e9", "+", "Position=\"", "Dimension=\"", "<Row ", "<Device ",
        };
        // pick(8) returns 0 to 7, so there are 1 to 8 rounds.
        const int rounds = 1 + int(pick(8));
        for (int r = 0; r < rounds; ++r) {
            // at ranges from 0 to size inclusive, so insertions can also append. Edits that need
            // an existing byte clamp at to size - 1.
            const size_t at = s.empty() ? 0 : pick(s.size() + 1);
            switch (pick(8)) {
            case 0:
                if (!s.empty())
                    s[std::min(at, s.size() - 1)] ^= char(1u << pick(8));
                break;
            case 1:
                if (!s.empty())
                    s[std::min(at, s.size() - 1)] = char(pick(256));
                break;
            case 2:
                // Inserts a run of 1 to 16 copies of one random byte.
                s.insert(at, std::string(1 + pick(16), char(pick(256))));
                break;
            case 3:
                if (!s.empty())
                    s.erase(std::min(at, s.size() - 1), 1 + pick(std::min<size_t>(s.size(), 256)));
                break;
            case 4: {
                if (s.empty())
                    break;
                const size_t from = pick(s.size());
                // len is bounded by what lies after from, so the copy stays inside s. Example:
                // size 10 and from 7 give a len of 1 to 3.
                const size_t len = 1 + pick(std::min<size_t>(s.size() - from, 512));
                s.insert(at, s.substr(from, len));
                break;
            }
            case 5:
            case 6: {
                // Cases 5 and 6 both land here, so tokens are inserted twice as often as each
                // other kind of edit.
                const char* t = tokens[pick(sizeof tokens / sizeof *tokens)];
                s.insert(at, std::string(t, std::max<size_t>(1, std::strlen(t))));
                break;
            }
            case 7:
                if (!others.empty()) {
                    const std::string& o = others[pick(others.size())];
                    if (!o.empty()) {
                        const size_t from = pick(o.size());
                        // Keeps s up to at and appends a piece of another seed. The piece's length
                        // may be 0, which leaves s cut at at.
                        s = s.substr(0, at) + o.substr(from, pick(o.size() - from + 1));
                    }
                }
                break;
            }
            // The 1 MiB cap is applied after every round, so repeated copies and splices cannot
            // grow the input without bound.
            if (s.size() > (1u << 20))
                s.resize(1u << 20);
        }
        return s;
    }

private:
    std::mt19937_64 m_rng;
    // pick(0) returns 0 instead of taking a modulo by zero.
    size_t pick(size_t n) { return n ? size_t(m_rng() % n) : 0; }
};

// One reader under test. run feeds it an input; an Error thrown from run counts as a refusal, not
// a finding.
struct Target {
    std::string name;
    std::vector<std::string> seeds;
    std::function<void(const std::string&)> run;
};

// Missing files are skipped. If none exist, a single empty seed keeps the target usable, so
// choosing a seed in the loop never indexes an empty vector.
std::vector<std::string> seedsOf(const std::vector<fs::path>& files)
{
    std::vector<std::string> out;
    for (const auto& f : files)
        if (fs::is_regular_file(f))
            out.push_back(readAll(f));
    if (out.empty())
        out.push_back("");
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // With no arguments, the program does 1000 runs with seed 1. --seconds, when above 0, replaces
    // the run count.
    unsigned long long runs = 1000, seed = 1;
    double seconds = 0;
    fs::path source = FABRELLO_SOURCE_DIR;
    g_outDir = fs::current_path() / "fuzz-findings";
    // Options are read as name and value pairs. Any unknown name prints the usage line and exits
    // with 2.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--runs")
            runs = std::stoull(argv[i + 1]);
        else if (a == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (a == "--seed")
            seed = std::stoull(argv[i + 1]);
        else if (a == "--out")
            g_outDir = argv[i + 1];
        else {
            std::cerr << "usage: fuzz_readers [--runs N] [--seconds S] [--seed N] [--out DIR]\n";
            return 2;
        }
    }
    fs::create_directories(g_outDir);
    // The scratch folder is named by process ID so parallel runs do not share files. It is removed
    // at the end.
    const fs::path work = fs::temp_directory_path() / ("fabrello-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(work / "bin");
    shell::Workspace ws;
    ws.Project_Dir = work;
    // The workspace's file paths, such as ParGen_File and EnOcean_File, are the places below where
    // mutated inputs are written for readers that load from disk.
    ws.Set_Files();

#ifdef FUZZ_HAS_SANITIZER_API
    __sanitizer_set_death_callback(onDeath);
#endif
    // The handlers are installed before any reader runs, so every crash or hang finds g_input
    // already set.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGALRM})
        std::signal(sig, onSignal);

    const fs::path fx = source / "tests" / "fixtures";
    // The catalogue is read once from the fixture. It is shared by the image targets and by
    // building the bank seeds.
    enocean::TCatalog_EnOcean imageCatalog;
    imageCatalog.Read_Cat_EnOcean_XML((fx / "image" / "eep.xml").string());

    // Bank seeds: the fixture configuration compiled.
    std::vector<std::string> banks[3];
    {
        shell::Workspace fixture;
        fixture.Project_Dir = fx / "image" / "project";
        fixture.Set_Files();
        image::DeviceImage img;
        img.Build_Device_Image(fixture, imageCatalog);
        for (int n = 1; n <= 3; ++n)
            banks[n - 1].push_back(std::string(img.Bank_Bytes(n)));
        banks[1].push_back(std::string("\0\0\0\0\x08\0\x0A\0", 8));
    }

    std::vector<Target> targets;
    targets.push_back({"catalog",
                       seedsOf({fx / "catalog" / "traps.xml", fx / "catalog" / "eep_export_utf8.xml",
                                fx / "catalog" / "eep_export_utf16le.xml", fx / "image" / "eep.xml"}),
                       [&](const std::string& in) {
                           // Written to a file first because the catalogue reader takes a path.
                           writeAll(work / "eep.xml", in);
                           enocean::TCatalog_EnOcean c;
                           c.Read_Cat_EnOcean_XML((work / "eep.xml").string());
                       }});
    targets.push_back({"pargen",
                       seedsOf({fx / "pargen" / "clean" / "ParGen.xml", fx / "pargen" / "failing" / "ParGen.xml",
                                fx / "image" / "project" / "ParGen.xml", fx / "exports" / "fieldbus" / "ParGen.xml"}),
                       [&](const std::string& in) {
                           writeAll(ws.ParGen_File, in);
                           parameters::Load_ParGen(ws.ParGen_File);
                       }});
    targets.push_back({"topics",
                       seedsOf({fx / "mqtt" / "clean" / "MQTT_Set_Topic.xml", fx / "mqtt" / "failing" / "MQTT_Set_Topic.xml",
                                fx / "image" / "project" / "MQTT_Set_Topic.xml"}),
                       [&](const std::string& in) {
                           mqtt::TopicTables t;
                           // The topic reader, like the access reader below, takes the bytes
                           // directly, so no file is written.
                           mqtt::Load_Topic_Xml(in, t);
                       }});
    targets.push_back({"access",
                       seedsOf({fx / "bacnet" / "clean" / "BACnet_Slave.xml", fx / "bacnet" / "failing" / "BACnet_Slave.xml",
                                fx / "exports" / "ede" / "BACnet_Slave.xml"}),
                       [&](const std::string& in) {
                           bacnet::AccessTables t;
                           bacnet::Load_Access_Xml(in, t);
                       }});
    targets.push_back({"enocean",
                       seedsOf({fx / "enocean" / "rich" / "EnOcean.xml", fx / "enocean" / "partial" / "EnOcean.xml",
                                fx / "image" / "project" / "EnOcean.xml"}),
                       [&](const std::string& in) {
                           writeAll(ws.EnOcean_File, in);
                           enocean::TDevList list;
                           enocean::Load_Configuration(list, ws.EnOcean_File);
                       }});
    // The image compiler reads the three files its own way; one mutated file
    // at a time beside the fixture's other two.
    const std::string fixtureFiles[3] = {readAll(fx / "image" / "project" / "ParGen.xml"),
                                         readAll(fx / "image" / "project" / "MQTT_Set_Topic.xml"),
                                         readAll(fx / "image" / "project" / "EnOcean.xml")};
    // Each image target rewrites all three files every run, because an earlier run of another
    // image target may have left its own mutated file in place.
    for (int which = 0; which < 3; ++which) {
        targets.push_back({std::string("image-") + (which == 0 ? "pargen" : which == 1 ? "topics" : "enocean"),
                           {fixtureFiles[which]},
                           [&, which](const std::string& in) {
                               const fs::path files[3] = {ws.ParGen_File, ws.MQTT_Set_Topic_File, ws.EnOcean_File};
                               for (int k = 0; k < 3; ++k)
                                   writeAll(files[k], k == which ? in : fixtureFiles[k]);
                               image::DeviceImage img;
                               img.Build_Device_Image(ws, imageCatalog);
                           }});
    }
    for (int which = 0; which < 3; ++which) {
        // The bank passed to Inspect_Banks is the mutated input for this target and the first
        // fixture seed for the other two.
        targets.push_back({"bank" + std::to_string(which + 1), banks[which], [&, which](const std::string& in) {
                               std::optional<std::string_view> b[3];
                               for (int k = 0; k < 3; ++k)
                                   b[k] = k == which ? std::string_view(in) : std::string_view(banks[k][0]);
                               image::Inspect_Banks(b[0], b[1], b[2]);
                           }});
    }
    // ESP3: a byte stream through the frame reader in pieces, every frame
    // through the converter's decoding of the fixture's banks; and replay files.
    std::vector<std::string> streams;
    {
        // The stream starts with stray bytes before the first frame, so the seed already exercises
        // skipping of bytes that are not part of a frame.
        std::string stream = "\x00\x55junk";
        // Builds one frame for each listed RORG value. Each has its own fixed data and the same
        // sender and status.
        for (uint8_t rorg : {0xA5, 0xF6, 0xD5, 0xD2, 0xD4}) {
            esp3::Erp1Parts p;
            p.Rorg = rorg;
            p.Data = rorg == 0xA5 ? std::vector<uint8_t>{0x08, 0x28, 0x0B, 0x80}
                   : rorg == 0xD4 ? std::vector<uint8_t>{0xA0, 0xFF, 0x46, 0x00, 0x01, 0x01, 0xD2}
                   : rorg == 0xD2 ? std::vector<uint8_t>{0x04, 0x60, 0xE4}
                                  : std::vector<uint8_t>{0x30};
            p.Sender = 0x0182B1C4;
            p.Status = 0x30;
            const auto f = esp3::Erp1_Frame(p);
            stream.append(f.begin(), f.end());
        }
        streams.push_back(stream);
    }
    // The converter is built from the decoded fixture banks. If they are refused with an Error,
    // converter stays null and the esp3 target only exercises the frame reader.
    std::unique_ptr<runtime::Runtime> converter;
    try {
        converter = std::make_unique<runtime::Runtime>(image::Inspect_Banks(banks[0][0], banks[1][0], banks[2][0]));
    } catch (const Error&) {
    }
    targets.push_back({"esp3", streams, [&](const std::string& in) {
                           esp3::FrameReader reader;
                           const auto* bytes = reinterpret_cast<const uint8_t*>(in.data());
                           std::span<const uint8_t> rest(bytes, in.size());
                           // The piece size of 1 to 7 comes from the input length, so frames are
                           // split across Read calls. Example: a 20-byte input gives 20 % 7 = 6,
                           // so the pieces are 7, 7 and 6 bytes.
                           size_t piece = 1 + in.size() % 7;
                           while (!rest.empty()) {
                               std::span<const uint8_t> part = rest.first(std::min(piece, rest.size()));
                               rest = rest.subspan(part.size());
                               // Read reports the bytes it consumed in taken. The inner loop keeps
                               // calling it until the piece is used up.
                               while (!part.empty()) {
                                   size_t taken = 0;
                                   const auto ev = reader.Read(part, taken);
                                   part = part.subspan(taken);
                                   // Only completed frames reach the converter, and only when one
                                   // was built.
                                   if (ev == esp3::FrameReader::Event::Frame && converter)
                                       converter->Feed(reader.Current());
                               }
                           }
                       }});
    targets.push_back({"replay", {"# replay\n1500ms 55 00 01 00 05 70 09 00\n55000100057009 00\n"},
                       [&](const std::string& in) { esp3::Read_Replay(in); }});
    targets.push_back({"language",
                       seedsOf({source / "resources" / "LANGUAGE" / "Deutsch.lng",
                                source / "resources" / "LANGUAGE" / "Italiano.lng",
                                source / "resources" / "messages" / "English_Added.lng"}),
                       [&](const std::string& in) {
                           shell::MessageTable m;
                           // The default messages are loaded first, so the decoded language text
                           // is applied over a full table.
                           m.Load_Default_Messages();
                           m.Apply_Language_Text(Decode_Text_File(in));
                       }});

    std::cout << "fuzz: seed " << seed << ", " << targets.size() << " readers, "
              << (seconds > 0 ? std::to_string(seconds) + " s" : std::to_string(runs) + " runs") << std::endl;
    Mutator mutator(seed);
    // Targets and seeds are chosen by a second generator derived from the same seed. Together with
    // the mutator, the whole run is fixed by --seed.
    std::mt19937_64 choose(seed ^ 0x9E3779B97F4A7C15ull);
    const auto start = std::chrono::steady_clock::now();
    unsigned long long findings = 0, errors = 0;
    // g_exec starts at 1 and names the finding files. After the loop, g_exec - 1 is the number of
    // executions that ran.
    for (g_exec = 1;; ++g_exec) {
        if (seconds > 0) {
            if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
                break;
        } else if (g_exec > runs) {
            break;
        }
        Target& t = targets[choose() % targets.size()];
        g_target = t.name;
        g_input = mutator.mutate(t.seeds[choose() % t.seeds.size()], t.seeds);
        ::alarm(10);
        // The 10 s alarm is armed just before this, so a run that does not return raises SIGALRM
        // and is saved as a hang.
        try {
            t.run(g_input);
        } catch (const Error& e) {
            ++errors;
            if (std::strlen(e.what()) == 0) {
                saveInput("an error without a message");
                ++findings;
            }
        } catch (const std::exception& e) {
            saveInput((std::string("exception that is not the program's Error: ") + e.what()).c_str());
            ++findings;
        }
        ::alarm(0);
        // Prints progress every 10000 executions.
        if (g_exec % 10000 == 0)
            std::cout << "fuzz: " << g_exec << " executions" << std::endl;
    }
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::error_code ec;
    // The error_code overload keeps a failed cleanup from throwing after the runs have finished.
    fs::remove_all(work, ec);
    std::cout << "fuzz: seed " << seed << ": " << (g_exec - 1) << " executions in " << took << " s, " << errors
              << " refused with an error, " << findings << " findings" << std::endl;
    // The exit status is 1 when any finding was saved.
    return findings ? 1 : 0;
}
