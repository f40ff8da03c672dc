// fabrello-cli decode: runs ESP3 frames through the converter's decoding, as
// the converter would with the project's banks (compiled in memory) or with a
// folder of bank files, and tells for each telegram what became of it.
#include "cli/Cli.h"
#include "cli/ProjectWorkspace.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Text.h"
#include "commission/ConfigDiff.h"
#include "enocean/EngineeringValue.h"
#include "enocean/EnOceanFile.h"
#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "esp3/ReplayFile.h"
#include "image/DeviceImage.h"
#include "runtime/Annotations.h"
#include "runtime/Runtime.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>

namespace fabrello::cli {
namespace {

using nlohmann::ordered_json;
using namespace runtime;

// Two upper-case hex digits per byte, separated by single spaces: {0x0A, 0xFF} gives "0A FF", and
// an empty span gives an empty text. The four-character buffer holds the two digits and snprintf's
// terminating zero.
std::string hexBytes(std::span<const uint8_t> bytes)
{
    std::string s;
    char buf[4];
    for (uint8_t b : bytes) {
        std::snprintf(buf, sizeof buf, "%02X", b);
        if (!s.empty())
            s += ' ';
        s += buf;
    }
    return s;
}

// The byte source: one chunk per replay line, or one for everything else.
struct Chunk {
    std::vector<uint8_t> Bytes;
    // The replay line the bytes came from. It is nullopt for binary replay content and for bytes
    // from the command line, and it is copied into each report entry so the output can name the
    // line.
    std::optional<size_t> Line;
};

// Binary replay content becomes one chunk without a line; text content becomes one chunk per line
// with that line's number, so the decoding loop can spot frames cut off at a line's end.
std::vector<Chunk> replayChunks(const std::string& content)
{
    esp3::Replay r = esp3::Read_Replay(content);
    std::vector<Chunk> out;
    if (r.Binary) {
        out.push_back({std::move(r.Raw), std::nullopt});
        return out;
    }
    for (auto& line : r.Lines)
        out.push_back({std::move(line.Bytes), line.Line});
    return out;
}

// The converter of the folder: a bank folder as it is, a configuration
// compiled in memory as the update step would (nothing is written).
struct Converter {
    std::unique_ptr<Runtime> Rt;
    Annotations Names;
};

// A folder that Is_Bank_Folder accepts is loaded as it stands and gets no annotations. Any other
// folder is compiled with the given catalogue, and the runtime is built from the three banks'
// bytes held in memory.
Converter load(const Context& ctx, const std::string& dirArg, const enocean::TCatalog_EnOcean& catalog)
{
    const shell::Workspace ws = Project_Workspace(ctx.workspace, dirArg);
    Converter c;
    if (commission::Is_Bank_Folder(ws.Project_Dir)) {
        c.Rt = Runtime::Load_Bank_Folder(ws.Project_Dir);
        return c;
    }
    auto image = std::make_unique<image::DeviceImage>();
    image->Build_Device_Image(ws, catalog);
    c.Rt = std::make_unique<Runtime>(
        image::Inspect_Banks(image->Bank_Bytes(1), image->Bank_Bytes(2), image->Bank_Bytes(3)));
    // The build read the same file completely, so the editor's reading lines up with the banks.
    enocean::TDevList devices;
    // Names are attached only when EnOcean.xml loads completely; otherwise Names keeps its default
    // value, so an incomplete reading never labels the variables.
    if (enocean::Load_Configuration(devices, ws.EnOcean_File).Complete)
        c.Names = Annotate(*c.Rt, devices, catalog);
    return c;
}

// One entry of the report, kept for both output forms.
struct VarLine {
    std::optional<std::string> Name;
    uint64_t Raw = 0;
    enocean::EngineeringValue Eng;
    uint32_t Position = 0, BitStart = 0, Bits = 0;
    // Holds the status text for every variable whose status is anything but Written.
    std::optional<std::string> Refused;
};

struct Entry {
    std::optional<size_t> Line;
    std::string Packet;
    std::string Reason; // empty when decoded
    bool Erp1 = false;
    uint32_t Sender = 0;
    uint8_t Rorg = 0, Status = 0;
    std::optional<int> Dbm;
    std::vector<uint8_t> Data;
    bool Known = false;
    // The runtime's device index, -1 when the sender is unknown; the text output shows it counted
    // from 1.
    int32_t Device = -1;
    TeachIn Teach;
    std::optional<std::string> Eep;
    std::vector<int64_t> Cases;
    std::vector<VarLine> Vars;
    std::vector<std::string> Candidates;
};

Entry entryOf(const DecodeReport& r, const Runtime& rt, const Annotations& names,
              const enocean::TCatalog_EnOcean& catalog)
{
    // Packet defaults to RADIO_ERP1; run overwrites Packet and Reason when the frame gave no
    // telegram.
    Entry e;
    e.Packet = "RADIO_ERP1";
    if (r.What != Outcome::Decoded)
        e.Reason = Outcome_Text(r.What);
    // Without a telegram only Packet and Reason are filled, and Erp1 stays false, which jsonOf and
    // textOf treat as an entry with no telegram fields.
    if (!r.Telegram)
        return e;
    const esp3::Erp1& t = *r.Telegram;
    e.Erp1 = true;
    e.Sender = t.Sender;
    e.Rorg = t.Rorg;
    e.Status = t.Status;
    if (t.Has_Optional)
        e.Dbm = t.Dbm;
    e.Data.assign(t.Data.begin(), t.Data.end());
    e.Known = r.Device >= 0;
    e.Device = r.Device;
    e.Teach = r.Teach;
    if (r.Eep >= 0) {
        // With annotations the EEP text comes from them. Without them, only the RORG is shown, as
        // hex()'s text with its first two characters dropped.
        e.Eep = names.Present ? names.Eeps[size_t(r.Eep)].Text : hex(rt.Eeps()[size_t(r.Eep)].Rorg, 2).substr(2);
        const uint32_t firstCase = rt.Eeps()[size_t(r.Eep)].First_Case;
        // Without annotations, case numbers are made relative to the EEP's first case: with
        // First_Case 12, case 14 becomes 2. With annotations, each label's Case_Index is used
        // instead, once per distinct case.
        if (!names.Present)
            for (uint32_t c : r.Cases)
                e.Cases.push_back(int64_t(c - firstCase));
    }
    for (const VarResult& v : r.Variables) {
        const VarEntry& ve = rt.Variables()[v.Variable];
        VarLine l;
        l.Raw = v.Raw;
        l.Position = ve.Position;
        l.BitStart = ve.BitStart;
        l.Bits = ve.BitSize;
        if (v.Status != VarStatus::Written)
            l.Refused = Var_Status_Text(v.Status);
        if (names.Present) {
            const VariableLabel& label = names.Variables[v.Variable];
            l.Name = label.Name;
            // No engineering value is computed for a Too_Short variable or for a label without a
            // data field; Eng then keeps its defaults.
            if (label.Field && v.Status != VarStatus::Too_Short)
                l.Eng = enocean::Engineering_Value(*label.Field, v.Raw);
            if (std::find(e.Cases.begin(), e.Cases.end(), label.Case_Index) == e.Cases.end())
                e.Cases.push_back(label.Case_Index);
        }
        e.Vars.push_back(std::move(l));
    }
    // Sorted so the case list reads in ascending order, whichever branch filled it.
    std::sort(e.Cases.begin(), e.Cases.end());
    // Fitting EEPs are looked up in the catalogue only for senders the banks do not know.
    if (!e.Known)
        e.Candidates = Fitting_Eeps(catalog, t, r.Teach);
    return e;
}

// Every entry gets the same keys in the same order. An entry without a telegram gets null for the
// telegram fields, empty arrays and its reason, so tools can read every element alike.
ordered_json jsonOf(const Entry& e)
{
    ordered_json j;
    j["line"] = e.Line ? ordered_json(*e.Line) : ordered_json(nullptr);
    j["packet"] = e.Packet;
    if (!e.Erp1) {
        for (const char* k : {"sender", "rorg", "status", "dbm", "data"})
            j[k] = nullptr;
        j["known"] = false;
        j["teach_in"] = false;
        j["announced"] = nullptr;
        j["eep"] = nullptr;
        j["cases"] = ordered_json::array();
        j["variables"] = ordered_json::array();
        j["candidates"] = ordered_json::array();
        j["reason"] = e.Reason;
        return j;
    }
    j["sender"] = hex(e.Sender, 8);
    j["rorg"] = hex(e.Rorg, 2);
    j["status"] = hex(e.Status, 2);
    // Null when the telegram carried no optional data.
    j["dbm"] = e.Dbm ? ordered_json(*e.Dbm) : ordered_json(nullptr);
    j["data"] = hexBytes(e.Data);
    j["known"] = e.Known;
    j["teach_in"] = e.Teach.Kind != TeachInKind::None;
    if (e.Teach.Kind == TeachInKind::None) {
        j["announced"] = nullptr;
    } else {
        ordered_json a;
        a["kind"] = Teach_In_Kind_Text(e.Teach.Kind);
        a["eep"] = e.Teach.Has_Eep ? ordered_json(Eep_Text(e.Teach.Rorg, e.Teach.Func, e.Teach.Type))
                                   : ordered_json(nullptr);
        a["manufacturer"] = e.Teach.Has_Eep ? ordered_json(hex(e.Teach.Manufacturer, 3)) : ordered_json(nullptr);
        j["announced"] = a;
    }
    j["eep"] = e.Eep ? ordered_json(*e.Eep) : ordered_json(nullptr);
    j["cases"] = e.Cases;
    ordered_json vars = ordered_json::array();
    for (const VarLine& v : e.Vars) {
        ordered_json jv;
        jv["name"] = v.Name ? ordered_json(*v.Name) : ordered_json(nullptr);
        jv["raw"] = v.Raw;
        jv["value"] = v.Eng.Has_Value ? ordered_json(v.Eng.Value) : ordered_json(nullptr);
        jv["unit"] = v.Eng.Unit ? ordered_json(*v.Eng.Unit) : ordered_json(nullptr);
        jv["text"] = v.Eng.Text ? ordered_json(*v.Eng.Text) : ordered_json(nullptr);
        jv["position"] = v.Position;
        jv["bitStart"] = v.BitStart;
        jv["bits"] = v.Bits;
        jv["refused"] = v.Refused ? ordered_json(*v.Refused) : ordered_json(nullptr);
        vars.push_back(std::move(jv));
    }
    j["variables"] = vars;
    j["candidates"] = e.Candidates;
    // A decoded telegram's reason is null rather than an empty text.
    j["reason"] = e.Reason.empty() ? ordered_json(nullptr) : ordered_json(e.Reason);
    return j;
}

// n is the frame's position in the report, counted from 1; an entry without a telegram prints a
// single line ending in its reason.
void textOf(std::ostream& o, size_t n, const Entry& e)
{
    o << "frame " << n;
    if (e.Line)
        o << " (line " << *e.Line << ")";
    o << ": " << e.Packet;
    if (!e.Erp1) {
        o << ": " << e.Reason << "\n";
        return;
    }
    o << " " << hex(e.Rorg, 2).substr(2) << " " << hexBytes(e.Data) << " from " << hex(e.Sender, 8)
      << ", status " << hex(e.Status, 2);
    if (e.Dbm)
        o << ", " << *e.Dbm << " dBm";
    o << "\n";
    if (e.Teach.Kind != TeachInKind::None) {
        o << "  " << Teach_In_Kind_Text(e.Teach.Kind) << " teach-in";
        if (e.Teach.Has_Eep)
            o << ": EEP " << Eep_Text(e.Teach.Rorg, e.Teach.Func, e.Teach.Type) << ", manufacturer "
              << hex(e.Teach.Manufacturer, 3);
        o << "\n";
    }
    if (e.Known) {
        // Device index and case numbers are zero-based in the entry and printed counted from 1:
        // device 0 and case 0 show as device 1 and case 1.
        o << "  device " << (e.Device + 1);
        if (e.Eep) {
            o << ", EEP " << *e.Eep;
            if (!e.Cases.empty()) {
                o << (e.Cases.size() == 1 ? ", case " : ", cases ");
                for (size_t i = 0; i < e.Cases.size(); ++i)
                    o << (i ? ", " : "") << e.Cases[i] + 1;
            }
        }
        o << "\n";
    }
    // When a teach-in line was printed, the outcome text is left out.
    if (!e.Reason.empty() && e.Teach.Kind == TeachInKind::None)
        o << "  " << e.Reason << "\n";
    for (const VarLine& v : e.Vars) {
        o << "  " << (v.Name ? *v.Name : "bits") << " = " << v.Raw;
        if (v.Eng.Has_Value) {
            o << " -> " << enocean::Format_Engineering(v.Eng.Value, v.Eng.Decimals);
            if (v.Eng.Unit)
                o << " " << *v.Eng.Unit;
        }
        if (v.Eng.Text)
            o << " (" << *v.Eng.Text << ")";
        // Singular for a one-bit variable, so the output reads "1 bit" but "3 bits".
        o << " at byte " << v.Position << " bit " << v.BitStart << ", " << v.Bits << (v.Bits == 1 ? " bit" : " bits");
        if (v.Refused)
            o << ": not written, " << *v.Refused;
        o << "\n";
    }
    if (!e.Candidates.empty()) {
        o << "  EEPs that fit:";
        for (const auto& c : e.Candidates)
            o << " " << c;
        o << "\n";
    }
}

// Parses the options, loads the converter and turns the input into chunks. It then feeds each
// complete frame to the runtime, recording which data-array bytes were written, and prints the
// entries, the written bytes and the counters as JSON or text.
int run(Context& ctx)
{
    const bool json = ctx.Take_Flag("--json");
    std::string replayFile;
    const bool replay = ctx.Take_Option("--replay", replayFile);
    // "-" is the standard input, not an option.
    std::vector<std::string> args = ctx.args;
    for (const auto& a : args)
        if (a.size() > 2 && a.rfind("--", 0) == 0)
            throw UsageError("unknown option " + a);
    if (args.empty())
        throw UsageError("wrong number of arguments");
    const std::string dir = args[0];
    std::vector<std::string> sources(args.begin() + 1, args.end());
    // Standard input is read only when "-" is the sole source; a "-" among hex arguments goes to
    // Parse_Hex.
    const bool stdinInput = sources.size() == 1 && sources[0] == "-";
    // Exactly one input form is allowed: with --replay no positional source may follow the folder,
    // and without it at least one must.
    if (replay ? !sources.empty() : sources.empty())
        throw UsageError("give the frames as hexadecimal arguments, --replay FILE or - (standard input)");

    // This one catalogue serves both the in-memory build and the search for fitting EEPs.
    const auto catalog = Program_Catalog(ctx.workspace);
    Converter conv = load(ctx, dir, *catalog);
    Runtime& rt = *conv.Rt;

    std::vector<Chunk> chunks;
    if (replay) {
        std::string content, error;
        if (!Read_File(replayFile, content, &error))
            throw Error("Cannot read the replay file " + replayFile + (error.empty() ? "" : ": " + error));
        chunks = replayChunks(content);
    } else if (stdinInput) {
        // Reads the standard input to its end, then splits it as a replay file.
        std::string content((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
        chunks = replayChunks(content);
    } else {
        // Every hex argument is parsed into this one chunk, which has no line, so the per-line
        // truncation check does not apply to it.
        Chunk all;
        for (const auto& s : sources) {
            std::string error;
            if (!esp3::Parse_Hex(s, all.Bytes, error))
                throw UsageError("'" + s + "' is not hexadecimal bytes: " + error);
        }
        chunks.push_back(std::move(all));
    }

    esp3::FrameReader reader;
    std::vector<Entry> entries;
    // One flag per data-array byte, set for each byte in [first, end) of every variable write that
    // succeeded.
    std::array<bool, kDataArrayBytes> touched{};
    uint64_t truncated = 0;
    for (const Chunk& chunk : chunks) {
        std::span<const uint8_t> in(chunk.Bytes);
        // Read consumes 'taken' bytes and reports at most one event. The loop runs until the chunk
        // is used up, and the reader keeps any partial frame between calls.
        while (!in.empty()) {
            size_t taken = 0;
            const auto ev = reader.Read(in, taken);
            in = in.subspan(taken);
            if (ev == esp3::FrameReader::Event::Frame) {
                // The report is turned into an entry at once, before the next Feed.
                const DecodeReport& r = rt.Feed(reader.Current());
                Entry e = entryOf(r, rt, conv.Names, *catalog);
                if (!r.Telegram) {
                    e.Packet = esp3::Packet_Type_Name(reader.Current().Type);
                    e.Reason = reader.Current().Type == uint8_t(esp3::PacketType::RADIO_ERP1)
                                   ? "the RADIO_ERP1 data is too short for a telegram"
                                   : "not a radio telegram: counted, not decoded";
                }
                for (const VarResult& v : r.Variables)
                    if (v.Write.ok)
                        for (size_t b = v.Write.first; b < v.Write.end; ++b)
                            touched[b] = true;
                e.Line = chunk.Line;
                entries.push_back(std::move(e));
            } else if (ev == esp3::FrameReader::Event::DataCrcError) {
                Entry e;
                e.Packet = esp3::Packet_Type_Name(reader.Dropped_Type());
                e.Reason = "the data CRC is wrong: frame dropped";
                e.Line = chunk.Line;
                entries.push_back(std::move(e));
            }
        }
        // A replay line holds whole frames: what is left over is cut off.
        if (chunk.Line && reader.In_Frame()) {
            ++truncated;
            Entry e;
            e.Packet = "unknown";
            e.Reason = "the line ends inside a frame";
            e.Line = chunk.Line;
            entries.push_back(std::move(e));
            reader.Drop_Partial();
        }
    }
    // Input without lines can still end inside a frame; the bool adds 1 to the count in that case
    // and 0 otherwise.
    const bool cutAtEnd = reader.In_Frame();
    truncated += cutAtEnd;

    const auto& rc = reader.Counters();
    const auto& n = rt.Counters();
    // One table serves both outputs, in this order.
    const std::pair<const char*, uint64_t> counters[] = {
        {"frames", rc.Frames},
        {"junk_bytes", rc.Junk_Bytes},
        {"header_crc_errors", rc.Header_Crc_Errors},
        {"data_crc_errors", rc.Data_Crc_Errors},
        {"truncated_frames", truncated},
        {"telegrams", n.Telegrams},
        {"other_packets", n.Other_Packets},
        {"malformed", n.Malformed},
        {"decoded", n.Decoded},
        {"teach_in", n.Teach_In},
        {"unknown_sender", n.Unknown_Sender},
        {"unknown_rorg", n.Unknown_Rorg},
        {"secure_not_decoded", n.Secure},
        {"no_case", n.No_Case},
        {"variables_written", n.Variables_Written},
        {"too_short", n.Too_Short},
        {"past_end", n.Past_End},
        {"too_wide", n.Too_Wide},
    };

    if (json) {
        ordered_json j;
        ordered_json tele = ordered_json::array();
        for (const Entry& e : entries)
            tele.push_back(jsonOf(e));
        j["telegrams"] = tele;
        ordered_json arr = ordered_json::array();
        // Only touched bytes are listed, each with the value it holds after the last telegram.
        for (size_t b = 0; b < touched.size(); ++b)
            if (touched[b])
                arr.push_back({{"position", b}, {"byte", rt.Array().At(b)}});
        j["array"] = arr;
        ordered_json cj;
        for (const auto& [k, v] : counters)
            cj[k] = v;
        j["counters"] = cj;
        // dump(-1) writes one line, and the replace handler puts the replacement character in
        // place of invalid UTF-8 instead of throwing.
        ctx.out << j.dump(-1, ' ', false, ordered_json::error_handler_t::replace) << "\n";
        return 0;
    }
    // The text report is built whole and then written once.
    std::ostringstream o;
    for (size_t i = 0; i < entries.size(); ++i)
        textOf(o, i + 1, entries[i]);
    bool any = false;
    for (size_t b = 0; b < touched.size(); ++b)
        if (touched[b]) {
            if (!any)
                o << "array:\n";
            any = true;
            o << "  byte " << b << " = " << unsigned(rt.Array().At(b)) << " (" << hex(rt.Array().At(b), 2) << ")\n";
        }
    if (!any)
        o << "array: no byte written\n";
    o << "counters:";
    bool first = true;
    for (const auto& [k, v] : counters) {
        // Zero counters are left out, except frames, so when every counter is zero the line reads
        // "counters: frames 0".
        if (v == 0 && std::string_view(k) != "frames")
            continue;
        o << (first ? " " : ", ") << k << " " << v;
        first = false;
    }
    o << "\n";
    ctx.out << o.str();
    // The exit status does not depend on what became of the telegrams.
    return 0;
}

const CommandRegistration reg("decode", "decode PROJECT_DIR|BANK_DIR (HEX... | --replay FILE | -) [--json]", run);

} // namespace
} // namespace fabrello::cli
