// Decoding 100,000 telegrams of a maximal configuration, frame reading
// included, against a bare pass over the same bytes that only finds each
// sync byte and checks both CRCs. The figure that matters is the ratio of CPU
// times Decode/BarePass: everything the converter adds to reading the serial
// stream (frame splitting, ERP1 fields, device lookup, case selection, bit
// reads and array writes). "allocations" counts operator new calls during the
// timed loop: it must be 0; "decoded" counts the telegrams decoded per pass.
//
// Two steps on the way are measured against the same bare pass, to show where
// the time goes: Read, the frame reader alone (every frame checked and handed
// out), and ReadLookup, the reader plus the ERP1 fields and the sender's
// lookup, the least any decoding must do before it looks at a variable.
//
// The machine's speed drifts between runs, so the ratios are best read from
// interleaved repetitions, which the program runs unless told otherwise: the
// ratios are then those of the medians.
//
// The configuration is as large as bank 2 allows with four EEPs per device:
// 200 devices, each with a 4BS EEP (one case, 8 variables), an RPS EEP (two
// cases of 2 variables), a 1BS EEP (one variable) and a VLD EEP (two command
// cases of 2 variables): 1200 case records, 3400 variables, 126408 bytes.
// The telegrams cycle over the devices and their four RORGs, and every 16th
// comes from an unknown sender.
#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "image/BankFormat.h"
#include "image/EnOceanTables.h"
#include "image/GeneralBlock.h"
#include "image/Inspector.h"
#include "image/MqttConfig.h"
#include "runtime/Runtime.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string_view>
#include <vector>

namespace {

std::atomic<uint64_t> g_allocations{0};

} // namespace

void* operator new(std::size_t n)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1))
        return p;
    throw std::bad_alloc();
}
// The replaced operator new takes its memory from malloc, so free is the
// matching release; the compiler cannot see that across the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace fabrello;

constexpr uint32_t kDevices = 200;
constexpr size_t kTelegrams = 100000;

image::TEnOcean_Case_Info caseOf(uint32_t size, uint32_t offset, uint32_t id,
                                 std::vector<image::TEnOcean_Var_Info> vars)
{
    image::TEnOcean_Case_Info c;
    c.InCaseIdSize = size;
    c.InCaseIdOffset = offset;
    c.InCase = id;
    c.InVarNum = uint32_t(vars.size());
    c.InVarTable = std::move(vars);
    return c;
}

image::TEnOcean_Eep_Info eepOf(uint32_t rorg, std::vector<image::TEnOcean_Case_Info> cases)
{
    image::TEnOcean_Eep_Info e;
    e.Rorg = rorg;
    e.CaseNum = uint32_t(cases.size());
    e.CaseTable = std::move(cases);
    return e;
}

struct Fixture {
    std::unique_ptr<runtime::Runtime> converter;
    std::vector<uint8_t> stream;

    Fixture()
    {
        image::EnOceanDeviceTable devices;
        for (uint32_t d = 0; d < kDevices; ++d) {
            const uint32_t pos = (d * 7) % 1400;
            image::TEnOcean_ID_Info dev;
            dev.Id = 0x01000000 + d * 17;
            std::vector<image::TEnOcean_Var_Info> fourBs;
            for (uint32_t v = 0; v < 8; ++v)
                fourBs.push_back({4, v * 4, pos + v / 2, (v % 2) * 4});
            dev.UniEepTable.push_back(eepOf(0xA5, {caseOf(0, 0, 0, fourBs)}));
            dev.UniEepTable.push_back(eepOf(0xF6, {caseOf(0, 0, 0x30, {{3, 0, pos, 0}, {1, 3, pos, 3}}),
                                                   caseOf(0, 0, 0x20, {{3, 0, pos + 1, 0}, {1, 3, pos + 1, 3}})}));
            dev.UniEepTable.push_back(eepOf(0xD5, {caseOf(0, 0, 0, {{1, 7, pos + 2, 5}})}));
            dev.UniEepTable.push_back(eepOf(0xD2, {caseOf(4, 4, 4, {{7, 17, pos + 3, 0}, {5, 11, pos + 4, 2}}),
                                                   caseOf(4, 4, 7, {{32, 16, pos + 5, 0}, {3, 8, pos + 4, 0}})}));
            dev.UniEepNum = 4;
            devices.push_back(std::move(dev));
        }
        std::vector<uint8_t> b1(image::GeneralBlock::kSize), b2(image::kBankCapacity), b3(image::kBankCapacity);
        image::GeneralBlock g;
        g.Store_MQTT_Address(image::kBank3Address);
        g.Store_EnOcean_Address(image::kBank2Address);
        g.Finish(b1.data());
        image::TMQTT m;
        image::Layout_MQTT(m);
        const size_t n3 = image::Serialise_MQTT(m, image::kBank3Address, b3.data(), b3.size());
        image::Layout_EnOcean_Tables(devices, image::kBank2Address);
        const size_t n2 = image::Serialise_EnOcean_Tables(devices, image::kBank2Address, b2.data(), b2.size());
        auto view = [](const std::vector<uint8_t>& b, size_t n) {
            return std::string_view(reinterpret_cast<const char*>(b.data()), n);
        };
        converter = std::make_unique<runtime::Runtime>(
            image::Inspect_Banks(view(b1, b1.size()), view(b2, n2), view(b3, n3)));

        for (size_t i = 0; i < kTelegrams; ++i) {
            esp3::Erp1Parts p;
            const uint32_t d = uint32_t(i / 4 % kDevices);
            p.Sender = i % 16 == 15 ? 0x7F000000 + uint32_t(i) : 0x01000000 + d * 17;
            const uint8_t x = uint8_t(i * 37);
            switch (i % 4) {
            case 0: p.Rorg = 0xA5; p.Data = {x, uint8_t(x + 1), uint8_t(x ^ 0x5A), 0x08}; break;
            case 1: p.Rorg = 0xF6; p.Data = {x}; p.Status = i % 8 == 1 ? 0x30 : 0x20; break;
            case 2: p.Rorg = 0xD5; p.Data = {uint8_t(x | 0x08)}; break;
            default:
                p.Rorg = 0xD2;
                p.Data = {uint8_t(i % 8 == 3 ? 0x04 : 0x07), x, uint8_t(x + 3), 0x01, 0x86, 0xA0};
                break;
            }
            p.Dbm = -40 - int(i % 50);
            const auto f = esp3::Erp1_Frame(p);
            stream.insert(stream.end(), f.begin(), f.end());
        }
    }
};

Fixture* g_fixture = nullptr;

// Only what any reader of the serial stream must do: find each frame's sync
// byte, check the header CRC and the data CRC, and go to the next frame. It
// checks with the reader's own Crc8, so a faster CRC speeds both sides.
void BM_BarePass(benchmark::State& state)
{
    const std::vector<uint8_t>& s = g_fixture->stream;
    for (auto _ : state) {
        size_t good = 0, i = 0;
        while (i + esp3::kHeaderBytes <= s.size()) {
            if (s[i] != esp3::kSync) {
                ++i;
                continue;
            }
            const uint8_t* h = s.data() + i;
            if (esp3::Crc8({h + 1, 4}) != h[5]) {
                ++i;
                continue;
            }
            const size_t body = (size_t(h[1]) << 8 | h[2]) + h[3];
            if (i + esp3::kHeaderBytes + body + 1 > s.size())
                break;
            good += esp3::Crc8({h + esp3::kHeaderBytes, body}) == h[esp3::kHeaderBytes + body];
            i += esp3::kHeaderBytes + body + 1;
        }
        benchmark::DoNotOptimize(good);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTelegrams));
}

// Runs the reader over the whole stream as the converter drives it and adds
// up what 'onFrame' returns for each checked frame.
template <class OnFrame>
[[gnu::always_inline]] inline size_t Each_Frame(esp3::FrameReader& reader, std::span<const uint8_t> in, OnFrame onFrame)
{
    size_t sum = 0;
    while (!in.empty()) {
        size_t taken = 0;
        if (reader.Read(in, taken) == esp3::FrameReader::Event::Frame)
            sum += onFrame(reader.Current());
        in = in.subspan(taken);
    }
    return sum;
}

void BM_Decode(benchmark::State& state)
{
    runtime::Runtime& rt = *g_fixture->converter;
    esp3::FrameReader reader;
    uint64_t allocations = 0;
    const uint64_t decodedBefore = rt.Counters().Decoded;
    for (auto _ : state) {
        const uint64_t before = g_allocations.load(std::memory_order_relaxed);
        const size_t changed =
            Each_Frame(reader, g_fixture->stream, [&](const esp3::Frame& f) { return size_t(rt.Feed(f).Changed); });
        benchmark::DoNotOptimize(changed);
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTelegrams));
    state.counters["allocations"] = double(allocations);
    state.counters["decoded"] = double(rt.Counters().Decoded - decodedBefore) / double(state.iterations());
}

// The frame reader alone.
void BM_Read(benchmark::State& state)
{
    esp3::FrameReader reader;
    for (auto _ : state) {
        const size_t frames = Each_Frame(reader, g_fixture->stream, [](const esp3::Frame&) { return size_t(1); });
        benchmark::DoNotOptimize(frames);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTelegrams));
}

// The reader, the telegram's fields and the sender's lookup.
void BM_ReadLookup(benchmark::State& state)
{
    const runtime::Runtime& rt = *g_fixture->converter;
    esp3::FrameReader reader;
    esp3::Erp1 telegram;
    for (auto _ : state) {
        const size_t known = Each_Frame(reader, g_fixture->stream, [&](const esp3::Frame& f) {
            return size_t(esp3::Parse_Erp1(f, telegram) && rt.Find_Device(telegram.Sender) >= 0);
        });
        benchmark::DoNotOptimize(known);
    }
    state.SetItemsProcessed(int64_t(state.iterations() * kTelegrams));
}

} // namespace

BENCHMARK(BM_BarePass)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLookup)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // Unless told otherwise: nine repetitions in random order, compared by their medians.
    std::vector<char*> args(argv, argv + argc);
    char repetitions[] = "--benchmark_repetitions=9";
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    char aggregates[] = "--benchmark_report_aggregates_only=true";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::string_view(a).starts_with("--benchmark_repetitions"); }))
        args.insert(args.end(), {repetitions, interleave, aggregates});
    int n = int(args.size());
    return fabrello::bench::Run_With_Ratios(
        n, args.data(), [](const std::string& name) { return name == "BM_BarePass" ? std::string() : "BM_BarePass"; },
        [] { g_fixture = new Fixture; });
}
