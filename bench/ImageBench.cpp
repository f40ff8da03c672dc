// Compiling the device image of a maximal project, end to end, against only
// parsing the same three XML inputs with pugixml. The figure that matters is
// the ratio of CPU times Build/Parse: everything the compiler adds on top of
// the parse (attribute lookups, conversions, catalogue lookups, two-pass
// layout, serialisation). ParseAndVisit, which only touches every attribute
// value once after the parse, shows how much of that any reader of the DOM
// pays: each attribute access is a call into the pugixml library.
//
// The project is as large as the banks allow:
//   - 250 devices with 4 EEPs each, one case and 3 variables per EEP
//     (bank 2: 118008 of 131072 bytes; a second case per EEP would not fit);
//   - 1024 publish and 1024 subscribe rows. Their fixed records alone take
//     94208 bytes of bank 3, their topics 12288 and the plain "$VALUE$"
//     templates 16384; with three certificate texts of 2-3 KB bank 3 is then
//     filled to within a few hundred bytes of its 131072. Longer templates do
//     not fit with that many rows.
// A second project has long templates (120 characters) and is refused by the
// size check: its figure is the cost of the refusal.
#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Xml.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"
#include "image/Inspector.h"
#include "support/MaximalProject.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

using namespace fabrello::bench;
using fabrello::enocean::TCatalog_EnOcean;
using fabrello::image::DeviceImage;

// The scratch folders, written once and removed at exit.
struct Fixture {
    std::filesystem::path root;
    fabrello::shell::Workspace fits, oversize;
    TCatalog_EnOcean catalog;

    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-imagebench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        fabrello::Write_File_Atomic(root / "eep.xml", catalogue());
        catalog.Read_Cat_EnOcean_XML((root / "eep.xml").string());
        make(fits, "Fits", 7);
        make(oversize, "Oversize", 120);
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    void make(fabrello::shell::Workspace& ws, const char* name, size_t templateLength)
    {
        ws.Project_Dir = root / name;
        ws.Project_Name = name;
        ws.Set_Files();
        std::filesystem::create_directories(ws.Project_Dir / "bin");
        fabrello::Write_File_Atomic(ws.ParGen_File, parGen());
        fabrello::Write_File_Atomic(ws.MQTT_Set_Topic_File, topics(templateLength));
        fabrello::Write_File_Atomic(ws.EnOcean_File, devices());
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_Parse(benchmark::State& state)
{
    const auto& ws = fixture().fits;
    for (auto _ : state) {
        for (const auto* file : {&ws.ParGen_File, &ws.MQTT_Set_Topic_File, &ws.EnOcean_File}) {
            pugi::xml_document doc;
            if (!doc.load_file(file->c_str(), fabrello::kXmlParseOptions))
                throw std::runtime_error("parse failed");
            benchmark::DoNotOptimize(doc.first_child());
        }
    }
}

// The least any reader of these files does: parse, then touch every value once.
void visit(const pugi::xml_node& node, size_t& sum)
{
    for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
        sum += a.value()[0];
    for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling())
        visit(c, sum);
}

void BM_ParseAndVisit(benchmark::State& state)
{
    const auto& ws = fixture().fits;
    for (auto _ : state) {
        size_t sum = 0;
        for (const auto* file : {&ws.ParGen_File, &ws.MQTT_Set_Topic_File, &ws.EnOcean_File}) {
            pugi::xml_document doc;
            if (!doc.load_file(file->c_str(), fabrello::kXmlParseOptions))
                throw std::runtime_error("parse failed");
            visit(doc, sum);
        }
        benchmark::DoNotOptimize(sum);
    }
}

void BM_Build(benchmark::State& state)
{
    auto image = std::make_unique<DeviceImage>();
    for (auto _ : state)
        image->Build_Device_Image(fixture().fits, fixture().catalog);
    state.counters["bank2"] = double(image->Used(2));
    state.counters["bank3"] = double(image->Used(3));
}

void BM_BuildAndWrite(benchmark::State& state)
{
    auto image = std::make_unique<DeviceImage>();
    for (auto _ : state) {
        image->Build_Device_Image(fixture().fits, fixture().catalog);
        image->Write_Bank_Files(fixture().fits);
    }
}

void BM_BuildRefused(benchmark::State& state)
{
    auto image = std::make_unique<DeviceImage>();
    for (auto _ : state) {
        try {
            image->Build_Device_Image(fixture().oversize, fixture().catalog);
            throw std::runtime_error("the oversize project was not refused");
        } catch (const fabrello::Error&) {
        }
    }
}

// Reading the maximal project's three banks back and checking them (what the
// simulated converter does before it accepts an update), against the build.
void BM_Inspect(benchmark::State& state)
{
    auto image = std::make_unique<DeviceImage>();
    image->Build_Device_Image(fixture().fits, fixture().catalog);
    for (auto _ : state) {
        const auto report = fabrello::image::Inspect_Banks(image->Bank_Bytes(1), image->Bank_Bytes(2),
                                                           image->Bank_Bytes(3));
        if (!report.Ok())
            throw std::runtime_error(report.Problems.front());
        benchmark::DoNotOptimize(report);
    }
}

BENCHMARK(BM_Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseAndVisit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Build)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildRefused)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Inspect)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios to the parse.
} // namespace

int main(int argc, char** argv)
{
    return fabrello::bench::Run_With_Ratios(argc, argv, [](const std::string&) { return std::string("BM_Parse"); }, [] { fixture(); });
}
