// Reading the EEP catalogue against only parsing the same file with pugixml.
// The interesting figure is the ratio Read/Parse for each file kind: the read
// builds the whole tree with its display strings on top of the parse. Compare
// CPU times: on a shared machine the wall times mostly measure waiting.
//
// Files (each about 1.5 MB, written once to a temporary folder):
//   export   - laid out like the published profile lists: indented, with the
//              elements the reader passes over (range, scale, unit, enum items)
//   export16 - the same as UTF-16 LE with a byte-order mark, as those lists ship
//   dense    - only elements the reader takes: the worst case for the ratio
#include "base/Text.h"
#include "base/Xml.h"
#include "enocean/Catalog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using fabrello::enocean::TCatalog_EnOcean;

// The generators stop adding units once the text reaches this size (1536 KiB = 1,572,864 bytes),
// but they only check between elements and then write the closing tags, so each UTF-8 file ends
// slightly above it.
constexpr size_t kTargetBytes = 1536 * 1024;

std::string hex2(int n)
{
    return fabrello::Hex_Display(n);
}

// Writes one complete element on its own line, indented two spaces per level (indent 7 gives 14
// spaces). The text is appended as is, with no escaping, so every caller passes text without
// markup characters.
void element(std::string& out, int indent, const char* name, const std::string& text)
{
    out.append(size_t(indent) * 2, ' ');
    out += '<';
    out += name;
    out += '>';
    out += text;
    out += "</";
    out += name;
    out += ">\n";
}

// open and close must be called in pairs with the same name, and with the same indent to keep the
// layout regular; nothing here checks the nesting.
void open(std::string& out, int indent, const char* name)
{
    out.append(size_t(indent) * 2, ' ');
    out += '<';
    out += name;
    out += ">\n";
}

void close(std::string& out, int indent, const char* name)
{
    out.append(size_t(indent) * 2, ' ');
    out += "</";
    out += name;
    out += ">\n";
}

// Index 0 is a reserved field: an empty reserved element and only its bit position. Other indices
// get data, shortcut, description and info. With extras they also get range, scale and unit, and
// every third index gets a three-item enum: the elements the reader passes over.
void dataField(std::string& out, bool extras, int index, int offset, int size)
{
    open(out, 6, "datafield");
    if (index == 0) {
        open(out, 7, "reserved");
        close(out, 7, "reserved");
    } else {
        std::string n = std::to_string(index);
        element(out, 7, "data", "Measured value " + n);
        element(out, 7, "shortcut", "MV" + n);
        element(out, 7, "description", "Measured value number " + n + " of the sensor, linear");
        if (extras)
            element(out, 7, "info", "Valid range 0..250, 251..255 reserved");
        else
            element(out, 7, "info", "Linear");
    }
    element(out, 7, "bitoffs", std::to_string(offset));
    element(out, 7, "bitsize", std::to_string(size));
    if (extras && index != 0) {
        open(out, 7, "range");
        element(out, 8, "min", "0");
        element(out, 8, "max", "250");
        close(out, 7, "range");
        open(out, 7, "scale");
        element(out, 8, "min", "-40");
        element(out, 8, "max", "+60");
        close(out, 7, "scale");
        element(out, 7, "unit", "\xC2\xB0" "C");
        if (index % 3 == 0) {
            open(out, 7, "enum");
            for (int v = 0; v < 3; ++v) {
                open(out, 8, "item");
                element(out, 9, "value", std::to_string(v));
                element(out, 9, "description", "State " + std::to_string(v));
                close(out, 8, "item");
            }
            close(out, 7, "enum");
        }
    }
    close(out, 6, "datafield");
}

void oneCase(std::string& out, bool extras, int rorg, int caseIndex)
{
    open(out, 5, "case");
    element(out, 6, "title", "Telegram kind " + std::to_string(caseIndex + 1));
    if (extras)
        element(out, 6, "description", "Sent on change and every 15 minutes");
    // Only in the first round of six numbers (r below 6 in makeCatalogue) can rorg equal 0xF6 or
    // 0xD2. From r = 6 on the numbers are raised by 0x100, so those cases carry no condition.
    if (rorg == 0xF6 || rorg == 0xD2) {
        open(out, 6, "condition");
        const char* kind = rorg == 0xF6 ? "statusfield" : "datafield";
        open(out, 7, kind);
        element(out, 8, "value", std::to_string(caseIndex));
        element(out, 8, "bitoffs", rorg == 0xF6 ? "2" : "4");
        element(out, 8, "bitsize", rorg == 0xF6 ? "1" : "4");
        close(out, 7, kind);
        close(out, 6, "condition");
    }
    int offset = 0;
    // Sizes run 4, 6, 8, 4, 6, 8, 4 bits (4 + (d % 3) * 2, except d = 0). The offsets are the
    // running sum 0, 4, 10, 18, 22, 28, 36, so the seven fields tile 40 bits with no gap or
    // overlap.
    for (int d = 0; d < 7; ++d) {
        int size = d == 0 ? 4 : 4 + (d % 3) * 2;
        dataField(out, extras, d, offset, size);
        offset += size;
    }
    close(out, 5, "case");
}

// A catalogue of about kTargetBytes, every RORG / FUNC / TYPE numbered uniquely.
std::string makeCatalogue(bool extras)
{
    static const int rorgs[] = {0xF6, 0xD5, 0xA5, 0xD2, 0xD1, 0xD4};
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // Only the export layout wraps the profile in a versioned eep element; the dense file has
    // profile as its root.
    if (extras)
        out += "<eep version=\"2.6.8\">\n";
    out += "<profile>\n";
    for (int r = 0; out.size() < kTargetBytes; ++r) {
        // Adding 0x100 per full round keeps each RORG number unique once the six base values are
        // used up. For example, r = 6 gives 0xF6 + 0x100 = 0x1F6 and r = 9 gives 0xD2 + 0x100 =
        // 0x1D2.
        int rorg = rorgs[r % 6] + 0x100 * (r / 6);
        open(out, 1, "rorg");
        element(out, 2, "number", hex2(rorg));
        element(out, 2, "title", "Telegram type " + hex2(rorg));
        // At most 32 FUNCs of 8 TYPEs each per RORG. Because the size is checked at every level,
        // the last RORG or FUNC can end partly filled.
        for (int f = 0; f < 32 && out.size() < kTargetBytes; ++f) {
            open(out, 2, "func");
            element(out, 3, "number", hex2(f));
            element(out, 3, "title", "Function group " + hex2(f));
            for (int t = 0; t < 8 && out.size() < kTargetBytes; ++t) {
                open(out, 3, "type");
                element(out, 4, "number", hex2(t));
                element(out, 4, "title", "Device kind " + hex2(t) + " with a longer descriptive title");
                if (extras) {
                    open(out, 4, "ref");
                    element(out, 5, "rorg", hex2(rorg));
                    element(out, 5, "func", hex2(f));
                    element(out, 5, "type", hex2(t));
                    close(out, 4, "ref");
                }
                for (int c = 0; c < 2; ++c)
                    oneCase(out, extras, rorg, c);
                close(out, 3, "type");
            }
            close(out, 2, "func");
        }
        close(out, 1, "rorg");
    }
    out += "</profile>\n";
    if (extras)
        out += "</eep>\n";
    return out;
}

std::string toUtf16Le(const std::string& utf8)
{
    std::u16string wide = fabrello::Utf8_To_Utf16(utf8);
    // The byte-order mark is the bytes FF FE. Each UTF-16 code unit then follows low byte first,
    // so the output is 2 + 2 × units bytes, which is what the reserve asks for.
    std::string bytes = "\xFF\xFE";
    bytes.reserve(2 + wide.size() * 2);
    for (char16_t u : wide) {
        bytes += char(u & 0xFF);
        bytes += char(u >> 8);
    }
    return bytes;
}

class Files {
public:
    Files()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-bench-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place; writing through data() into a std::string
        // is allowed since C++17.
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_dir = tmpl;
        std::string exportText = makeCatalogue(true);
        write("export.xml", exportText);
        // Built from the same text as export.xml, so the two files differ only in encoding and
        // their ratios can be set side by side.
        write("export16.xml", toUtf16Le(exportText));
        write("dense.xml", makeCatalogue(false));
    }
    ~Files()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    std::string path(const char* name) const { return (m_dir / name).string(); }

private:
    void write(const char* name, const std::string& bytes)
    {
        // Binary mode writes the bytes unchanged, which matters for the UTF-16 file.
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::filesystem::path m_dir;
};

const Files& files()
{
    // Built on the first call, before any timed loop starts; the static's destructor removes the
    // folder when the program exits.
    static Files f;
    return f;
}

// Indexed by state.range(0); DenseRange(0, 2) passes 0, 1 and 2, exactly these three entries.
const char* const kNames[] = {"export.xml", "export16.xml", "dense.xml"};

void BM_Parse(benchmark::State& state)
{
    std::string file = files().path(kNames[state.range(0)]);
    for (auto _ : state) {
        pugi::xml_document doc;
        // encoding_auto lets pugixml find the byte-order mark and convert the UTF-16 file, so that
        // conversion is part of export16's time.
        pugi::xml_parse_result r = doc.load_file(file.c_str(), fabrello::kXmlParseOptions, pugi::encoding_auto);
        if (!r)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    // Throughput uses the size on disk. For the mostly ASCII export16 that is about twice the
    // UTF-8 size, so its bytes per second read higher for the same document.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    state.SetLabel(kNames[state.range(0)]);
}

// The reader parses with one more option (texts kept in their elements); this
// is that parse alone, to show how much of the read is the walk and the build.
void BM_ParseEmbedded(benchmark::State& state)
{
    std::string file = files().path(kNames[state.range(0)]);
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result r = doc.load_file(file.c_str(), fabrello::kXmlParseOptions | pugi::parse_embed_pcdata,
                                                 pugi::encoding_auto);
        if (!r)
            state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    state.SetLabel(kNames[state.range(0)]);
}

void BM_Read(benchmark::State& state)
{
    std::string file = files().path(kNames[state.range(0)]);
    size_t fields = 0;
    for (auto _ : state) {
        // A fresh catalogue each iteration, so no list carries entries over from the run before.
        auto cat = std::make_unique<TCatalog_EnOcean>();
        if (!cat->Read_Cat_EnOcean_XML(file))
            state.SkipWithError("read failed");
        // The catalogue lives for the whole run: freeing it is not part of the read.
        state.PauseTiming();
        // Reset and recounted each iteration; since the file never changes, the last count stands
        // for all iterations in the counter.
        fields = 0;
        for (const auto& r : cat->List_Rorg)
            for (const auto& f : r->List_Func)
                for (const auto& t : f->List_Type)
                    for (const auto& c : t->List_Case)
                        fields += c->List_DataField.size();
        benchmark::DoNotOptimize(fields);
        // Freeing while paused keeps the destruction of the whole tree out of the measured read.
        cat.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(std::filesystem::file_size(file)));
    state.counters["datafields"] = double(fields);
    state.SetLabel(kNames[state.range(0)]);
}

BENCHMARK(BM_Parse)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseEmbedded)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);


} // namespace

BENCHMARK_MAIN();
