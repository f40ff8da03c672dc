// The map and the converter's decoding read the same rules: for every
// variable, the array bits `map` lists are the bits the runtime writes when a
// telegram of its case arrives.
#include "CommissionTestSupport.h"

#include "commission/DataArrayMap.h"
#include "image/DeviceImage.h"
#include "image/Inspector.h"
#include "runtime/Annotations.h"
#include "runtime/Runtime.h"
#include "shell/Workspace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

using namespace fabrello;
using namespace fabrello::commission;
using namespace fabrello::commission::test;

namespace {

// Variables that start at bits other than 0, in EEPs with RORG A5, F6, D2 and D5, two of them
// running past the array end. The map and the decoder must agree on every shifted or cut field.
Config oddPlaces()
{
    Config c = Config::Clean();
    c.Devices = {
        Device{"0x0182B1C4", {Eep{165, 2, 5, {Var{"Temperature", 0, 16, 8, 10, 0}}}}, {}},
        Device{"0x0182B1C5", {Eep{165, 4, 1, {Var{"Humidity", 0, 8, 8, 20, 3}, Var{"Temperature", 0, 16, 8, 21, 9},
                                               Var{"T-Sensor", 0, 30, 1, 25, -1}}}}, {}},
        Device{"0xFEF1A2B3", {Eep{246, 2, 1, {Var{"Rocker 1st action", 0, 0, 3, 30, 6},
                                              Var{"Number of buttons pressed simultaneously", 1, 0, 3, 31, 0},
                                              Var{"Energy Bow", 0, 3, 1, 32, 7}}}}, {}},
        Device{"0x05A1C3D7", {Eep{210, 1, 0, {Var{"Output value", 3, 17, 7, 40, 1},
                                              Var{"Measurement value (4 bytes)", 6, 16, 32, 41, 4}}}}, {}},
        Device{"0x00000010", {Eep{213, 0, 1, {Var{"Contact", 0, 7, 1, 50, 7}}}}, {}},
        Device{"0x00000011", {Eep{165, 2, 5, {Var{"Temperature", 0, 16, 8, 1439, 3}}}}, {}},
    };
    return c;
}

// The banks the update step builds from the configuration in 'dir', run by
// the converter's decoding, with its variables named from the EnOcean file.
struct Compiled {
    // Banks 1, 2 and 3 of the built image, as inspected. Every Runtime in the tests is made from
    // these.
    image::InspectReport banks;
    // The probe's device, EEP, case and variable tables are walked by the tests, while fresh
    // Runtimes do the decoding.
    std::unique_ptr<runtime::Runtime> probe;
    // Names the probe's variables. The tests index its Variables by the runtime's variable index.
    runtime::Annotations names;

    explicit Compiled(const std::filesystem::path& dir)
    {
        shell::Workspace ws;
        ws.Project_Dir = dir;
        // Set_Files derives EnOcean_File and the other paths from Project_Dir. It must run after
        // Project_Dir is set and before the image is built.
        ws.Set_Files();
        auto image = std::make_unique<image::DeviceImage>();
        image->Build_Device_Image(ws, Shipped_Catalog());
        banks = image::Inspect_Banks(image->Bank_Bytes(1), image->Bank_Bytes(2), image->Bank_Bytes(3));
        probe = std::make_unique<runtime::Runtime>(banks);
        enocean::TDevList devices;
        // The device list is read from the same EnOcean file the image was built from, so Annotate
        // can match the probe's variables to their names.
        enocean::Load_Configuration(devices, ws.EnOcean_File);
        names = runtime::Annotate(*probe, devices, Shipped_Catalog());
    }
};

// Array bits count from the least significant bit of each byte: bit 83 is byte 10, mask 1 << 3.
// The telegram's identification bits below count the other way, from 0x80.
bool bitSet(const runtime::DataArray& a, int64_t bit) { return (a.At(size_t(bit / 8)) >> (bit % 8)) & 1; }

} // namespace

TEST(DecodeAgreesWithMap, EveryVariableWritesTheBitsTheMapGives)
{
    TempDir dir;
    Write_Config(oddPlaces(), dir.path());
    const DataArrayMap map = Build_Data_Array_Map(Load_Project_Files(dir.path()), Shipped_Catalog());

    const Compiled compiled(dir.path());
    const image::InspectReport& banks = compiled.banks;
    runtime::Runtime& probe = *compiled.probe;
    const runtime::Annotations& names = compiled.names;
    ASSERT_TRUE(names.Present);
    ASSERT_EQ(map.Variables.size(), probe.Variables().size());

    // The map's variable of each runtime variable: same device, EEP, case and data field.
    auto mapIndex = [&](uint32_t device, uint32_t eep, const runtime::VariableLabel& label) {
        // Matches by device index, EEP index within the device, case index and data name. A result
        // of -1 means the map has no such variable, which fails the ASSERT below.
        for (size_t i = 0; i < map.Variables.size(); ++i) {
            const auto& m = map.Variables[i];
            if (m.Device == device && m.Eep == eep && m.Case_Index == label.Case_Index && m.Data == label.Name)
                return int(i);
        }
        return -1;
    };

    size_t checked = 0;
    // Walks every case record of every EEP of every device through the runtime's First_ and Count
    // ranges. Each variable is met once, in the telegram of its own case.
    for (uint32_t d = 0; d < probe.Devices().size(); ++d) {
        const auto& dev = probe.Devices()[d];
        for (uint32_t e = dev.First_Eep; e < dev.First_Eep + dev.Eep_Count; ++e) {
            const auto& eep = probe.Eeps()[e];
            for (uint32_t c = eep.First_Case; c < eep.First_Case + eep.Case_Count; ++c) {
                const auto& ce = probe.Cases()[c];
                SCOPED_TRACE("device " + std::to_string(d + 1) + ", case record " + std::to_string(c));
                // Every data bit 1 (so the learn bits say "data"), the case's identification in place.
                std::vector<uint8_t> data(eep.Rorg == 0xA5 ? 4 : eep.Rorg == 0xD2 ? 6 : 1, 0xFF);
                uint8_t status = 0;
                // For F6, the case is told by the status byte, so the status byte carries the case
                // Id as well as the bits written below.
                if (eep.Rorg == 0xF6)
                    status = uint8_t(ce.Id);
                // Writes the Id most significant bit first, starting at IdOffset. With IdSize 2,
                // Id 2 and IdOffset 0, bit 0 gets a 1 (data[0] |= 0x80) and bit 1 gets a 0 (0x40
                // is cleared).
                for (uint32_t i = 0; i < ce.IdSize; ++i) {
                    const uint32_t bit = ce.IdOffset + i;
                    const bool one = (ce.Id >> (ce.IdSize - 1 - i)) & 1;
                    data[bit / 8] = uint8_t(one ? data[bit / 8] | (0x80 >> bit % 8) : data[bit / 8] & ~(0x80 >> bit % 8));
                }
                // A fresh Runtime for each telegram, so the array holds only what this telegram
                // wrote.
                runtime::Runtime rt(banks);
                esp3::Erp1 t;
                t.Rorg = uint8_t(eep.Rorg);
                t.Data = data;
                t.Sender = dev.Id;
                t.Status = status;
                const runtime::DecodeReport& r = rt.Feed(t);
                ASSERT_EQ(r.What, runtime::Outcome::Decoded);
                ASSERT_EQ(r.Variables.size(), ce.Var_Count);

                std::set<int64_t> expected; // array bits of all the case's variables, from the map
                for (const auto& vr : r.Variables) {
                    // The EEP index is passed relative to the device, because the map counts EEPs
                    // per device.
                    const int m = mapIndex(d, e - dev.First_Eep, names.Variables[vr.Variable]);
                    ASSERT_GE(m, 0) << names.Variables[vr.Variable].Name;
                    const MapVariable& mv = map.Variables[size_t(m)];
                    // A variable that runs past the end is reported as Past_End and writes
                    // nothing. It adds no expected bits and is not counted.
                    if (!mv.Inside) {
                        EXPECT_EQ(vr.Status, runtime::VarStatus::Past_End) << mv.Data;
                        continue;
                    }
                    EXPECT_EQ(vr.Status, runtime::VarStatus::Written) << mv.Data;
                    // Write is a half-open byte range. A field from bit 83 of 8 bits (End_Bit 91)
                    // gives first 10 and end 90 / 8 + 1 = 12.
                    EXPECT_EQ(int64_t(vr.Write.first), mv.First_Bit / 8) << mv.Data;
                    EXPECT_EQ(int64_t(vr.Write.end), (mv.End_Bit - 1) / 8 + 1) << mv.Data;
                    // Collects the array bits the map gives this variable, from its writer masks
                    // in each byte it touches.
                    for (int64_t byte = mv.First_Bit / 8; byte <= (mv.End_Bit - 1) / 8; ++byte)
                        for (const auto& w : map.Bytes[size_t(byte)].Writers)
                            if (w.Variable == uint32_t(m))
                                for (int b = 0; b < 8; ++b)
                                    if (w.Bits & (1u << b))
                                        expected.insert(byte * 8 + b);
                    ++checked;
                }
                // The array holds each raw value (all ones but the identification
                // bits) at the runtime's bits, and nothing else.
                std::set<int64_t> written;
                // Only bytes the runtime marks as written count, so bytes it never touched cannot
                // add stray ones.
                for (int64_t bit = 0; bit < int64_t(runtime::kDataArrayBytes) * 8; ++bit)
                    if (rt.Array().Written(size_t(bit / 8)) && bitSet(rt.Array(), bit))
                        written.insert(bit);
                std::set<int64_t> expectedOnes, runtimeBits;
                for (const auto& vr : r.Variables) {
                    const auto& ve = rt.Variables()[vr.Variable];
                    if (vr.Status != runtime::VarStatus::Written)
                        continue;
                    // Raw bit i lands at First_Bit + i, least significant bit first. The set bits
                    // of Raw are the ones the array should hold.
                    for (uint32_t i = 0; i < ve.BitSize; ++i) {
                        runtimeBits.insert(int64_t(ve.First_Bit) + i);
                        if ((vr.Raw >> i) & 1)
                            expectedOnes.insert(int64_t(ve.First_Bit) + i);
                    }
                }
                // The runtime's bit positions must equal the map's. The bits that are set must
                // equal the raw values, with nothing else set.
                EXPECT_EQ(runtimeBits, expected);
                EXPECT_EQ(written, expectedOnes);
            }
        }
    }
    EXPECT_EQ(checked, map.Variables.size() - 2); // all but the two that run past the end
}

// Variables of two cases that interleave in the file (F6-02-01: case 1, case
// 2, case 1, all in byte 40): bank 2 holds them case record by case record,
// and the map lists them in that order too, so the writers of a byte, the
// runtime's variables and the map's name the same variable at the same index.
TEST(DecodeAgreesWithMap, InterleavedCasesTakeTheBankOrder)
{
    Config c = Config::Clean();
    // In file order: Rocker 1st action (case index 0, bits 0-2), Number of buttons (case index 1,
    // bits 3-5) and Energy Bow (case index 0, bit 6), all in byte 40.
    c.Devices = {Device{"0xFEF1A2B3", {Eep{246, 2, 1, {Var{"Rocker 1st action", 0, 0, 3, 40, 0},
                                                       Var{"Number of buttons pressed simultaneously", 1, 0, 3, 40, 3},
                                                       Var{"Energy Bow", 0, 3, 1, 40, 6}}}}, {}}};
    c.Publish = {};
    c.Subscribe = {};
    TempDir dir;
    Write_Config(c, dir.path());
    const DataArrayMap map = Build_Data_Array_Map(Load_Project_Files(dir.path()), Shipped_Catalog());

    std::vector<std::string> names;
    for (const auto& v : map.Variables)
        names.push_back(v.Data);
    ASSERT_EQ(names, (std::vector<std::string>{"Rocker 1st action", "Energy Bow",
                                               "Number of buttons pressed simultaneously"}));
    EXPECT_EQ(map.Variables[2].Variable, 1u); // its place in the file stays known
    // Writers are listed in map order: 0x07 is bits 0-2, 0x40 is bit 6 (Energy Bow, map index 1)
    // and 0x38 is bits 3-5 (map index 2).
    EXPECT_EQ(map.Bytes[40].Writers, (std::vector<MapRange::Writer>{{0, 0x07}, {1, 0x40}, {2, 0x38}}));
    EXPECT_EQ(Map_Text(map), "byte 40\n  written by " + map.Variables[0].Label() + " bits 0-2\n  written by "
                                 + map.Variables[1].Label() + " bit 6\n  written by " + map.Variables[2].Label()
                                 + " bits 3-5\n1 of 1440 bytes in use\n");

    const Compiled compiled(dir.path());
    const image::InspectReport& banks = compiled.banks;
    runtime::Runtime& probe = *compiled.probe;
    const runtime::Annotations& labels = compiled.names;
    ASSERT_TRUE(labels.Present);
    ASSERT_EQ(probe.Variables().size(), map.Variables.size());
    // Variable i of the runtime is variable i of the map, in first bit, size and name.
    for (size_t i = 0; i < map.Variables.size(); ++i) {
        const auto& ve = probe.Variables()[i];
        EXPECT_EQ(int64_t(ve.First_Bit), map.Variables[i].First_Bit) << i;
        EXPECT_EQ(int64_t(ve.BitSize), map.Variables[i].End_Bit - map.Variables[i].First_Bit) << i;
        EXPECT_EQ(labels.Variables[i].Name, map.Variables[i].Data) << i;
    }

    // A telegram of each case record decodes the map's variables of that case.
    const auto& eep = probe.Eeps()[0];
    // One EEP with two case records, one for each case index used in the file.
    ASSERT_EQ(eep.Case_Count, 2u);
    std::vector<std::vector<std::string>> decoded;
    for (uint32_t k = eep.First_Case; k < eep.First_Case + eep.Case_Count; ++k) {
        runtime::Runtime rt(banks);
        const std::vector<uint8_t> data{0xFF};
        esp3::Erp1 t;
        t.Rorg = 0xF6;
        t.Data = data;
        t.Sender = probe.Devices()[0].Id;
        // An F6 telegram picks its case by the status byte, so each case record is fed its own Id,
        // with all data bits set.
        t.Status = uint8_t(probe.Cases()[k].Id);
        const runtime::DecodeReport& r = rt.Feed(t);
        ASSERT_EQ(r.What, runtime::Outcome::Decoded);
        auto& names = decoded.emplace_back();
        for (const auto& vr : r.Variables) {
            EXPECT_EQ(vr.Status, runtime::VarStatus::Written);
            // vr.Variable indexes the map directly. This works only because the map keeps the bank
            // order.
            EXPECT_EQ(int64_t(vr.Write.first), map.Variables[vr.Variable].First_Bit / 8);
            names.push_back(map.Variables[vr.Variable].Data);
        }
    }
    EXPECT_EQ(decoded, (std::vector<std::vector<std::string>>{{"Rocker 1st action", "Energy Bow"},
                                                              {"Number of buttons pressed simultaneously"}}));
}
