// Importing a CSV list of 1024 EnOcean devices with 4 variables each, every
// row checked as the device and variable dialogs check it, against loading
// the same configuration from EnOcean.xml as the access editor does. Both
// read their file from disk; the ratio Import/Load is the figure.
#include "support/MaximalProject.h"
#include "support/RatioReporter.h"

#include "base/AtomicFile.h"
#include "enocean/DeviceCsv.h"
#include "enocean/EnOceanFile.h"
#include "shell/Message.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace fabrello;
using enocean::TDevList;

// Builds one configuration once in a temporary directory: a catalogue and a list of 1024 devices,
// saved both as EnOcean.xml and as a CSV, so both benchmarks read the same devices from disk.
struct Fixture {
    std::filesystem::path root;
    enocean::TCatalog_EnOcean catalog;

    Fixture()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why it is given the string's
        // writable buffer.
        std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-csvbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        Write_File_Atomic(root / "eep.xml", bench::catalogue());
        // The catalogue read here stays in the fixture, because the CSV import checks every row
        // against it.
        catalog.Read_Cat_EnOcean_XML((root / "eep.xml").string());

        // Four EEPs of one variable each: the device's limit, from the
        // catalogue's three RORGs, FUNCs and TYPEs spread over it.
        const int rorgs[] = {0xA5, 0xF6, 0xD2, 0xA5};
        TDevList devices;
        for (int d = 0; d < 1024; ++d) {
            auto dev = std::make_unique<enocean::TDevice_EnOcean>();
            // Ids are decimal strings of 0x01800000 + d, so all 1024 devices get distinct ids.
            dev->FId = std::to_string(0x01800000 + d);
            // d % 3 cycles the secure type over 0, 1 and 2.
            dev->FSecure_Type = d % 3;
            dev->FKey = "0123456789ABCDEF";
            dev->FRollCode = std::to_string(d);
            for (int e = 0; e < 4; ++e) {
                auto eep = std::make_unique<enocean::TRorFunTyp>();
                eep->FRorgNum = rorgs[e];
                // FUNC and TYPE stay below 20; for example device 5, EEP 2 gets FUNC (5 + 2) % 20
                // = 7 and TYPE 37 % 20 = 17.
                eep->FFuncNum = (d + e) % 20;
                eep->FTypeNum = (d * 7 + e) % 20;
                auto var = std::make_unique<enocean::TVarEnOcean>();
                var->FData = "D";
                var->FBitOffs = 8;
                var->FBitSize = 8;
                // Positions wrap at 1440; for example device 400, EEP 0 gets 1600 % 1440 = 160.
                var->FPosition = (d * 4 + e) % 1440;
                eep->VariableList.push_back(std::move(var));
                dev->UnidirectionalList.push_back(std::move(eep));
            }
            devices.push_back(std::move(dev));
        }
        // Both files come from the same list, so the load and the import handle the same data.
        enocean::Save_Configuration(devices, root / "EnOcean.xml");
        Write_File_Atomic(root / "devices.csv", enocean::Devices_Csv(devices));
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture()
{
    // Built on the first call and removed when the program exits.
    static Fixture f;
    return f;
}

void BM_LoadEnOceanXml(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        TDevList list;
        const auto report = enocean::Load_Configuration(list, f.root / "EnOcean.xml");
        // A partial load or a wrong device count marks the run as failed, so a shorter job is not
        // timed as a success.
        if (!report.Complete || list.size() != 1024)
            state.SkipWithError("the load stopped");
        benchmark::DoNotOptimize(list.data());
    }
}
BENCHMARK(BM_LoadEnOceanXml)->Unit(benchmark::kMillisecond);

void BM_ImportDevicesCsv(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        std::string bytes;
        Read_File(f.root / "devices.csv", bytes);
        const auto im = enocean::Import_Devices_Csv(bytes, {}, f.catalog, shell::Default_Message_Table());
        // A refused row or a short result marks the run as failed, for the same reason as in the
        // load.
        if (!im.Preview.Acceptable() || im.Result.size() != 1024)
            state.SkipWithError("the import refused a row");
        benchmark::DoNotOptimize(im.Result.data());
    }
}
BENCHMARK(BM_ImportDevicesCsv)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Each name is mapped to its reference: the import is compared with the load, and an empty
    // name means no ratio; the last lambda builds the fixture.
    return fabrello::bench::Run_With_Ratios(
        argc, argv, [](const std::string& name) { return name == "BM_ImportDevicesCsv" ? "BM_LoadEnOceanXml" : ""; },
        [] { fixture(); });
}
