// Loading a full topic file (1024 publish and 1024 subscribe rows) into the
// editor's tables and saving it back, against only parsing the same document
// with pugixml and writing it out again. The figure is the ratio Editor/Bare:
// the editor also fills two 1025-row grids and rebuilds the document from them.
//
//   Memory - from a text in memory to the saved text in memory
//   File   - from the file to a file, both through the atomic writer (temporary
//            file, flush to disk, rename) as every save of the program
//   File_Bare_Plain - the bare path with pugixml's own unflushed save, to show
//            what the flush to disk costs
#include "base/Xml.h"
#include "mqtt/TopicTables.h"
#include "support/FullTopicFile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

using namespace fabrello::mqtt;


struct Files {
    std::filesystem::path dir;
    std::filesystem::path in;
    std::filesystem::path out;
    std::string text;
    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "topicbench.XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        dir = pattern;
        in = dir / "MQTT_Set_Topic.xml";
        out = dir / "out.xml";
        text = fabrello::bench::Full_Topic_File();
        fabrello::Write_File_Atomic(in, text);
    }
    ~Files() { std::filesystem::remove_all(dir); }
};

Files& files()
{
    static Files f;
    return f;
}

void Memory_Editor(benchmark::State& state)
{
    const std::string& text = files().text;
    TopicTables tables;
    for (auto _ : state) {
        Load_Topic_Xml(text, tables);
        std::string saved = Topic_File_Xml(tables);
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void Memory_Bare(benchmark::State& state)
{
    const std::string& text = files().text;
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), fabrello::kXmlParseOptions);
        std::string saved = fabrello::Xml_To_String(doc);
        benchmark::DoNotOptimize(saved);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void File_Editor(benchmark::State& state)
{
    Files& f = files();
    TopicTables tables;
    for (auto _ : state) {
        Load_Topic_File(f.in, tables);
        Save_Topic_File(f.out, tables);
    }
}

void File_Bare(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_file(f.in.c_str(), fabrello::kXmlParseOptions);
        fabrello::Save_Xml_File(doc, f.out);
    }
}

void File_Bare_Plain(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_file(f.in.c_str(), fabrello::kXmlParseOptions);
        doc.save_file(f.out.c_str(), "", pugi::format_raw | pugi::format_no_declaration,
                      pugi::encoding_utf8);
    }
}

BENCHMARK(Memory_Editor)->Unit(benchmark::kMillisecond);
BENCHMARK(Memory_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(File_Editor)->Unit(benchmark::kMillisecond);
BENCHMARK(File_Bare)->Unit(benchmark::kMillisecond);
BENCHMARK(File_Bare_Plain)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
