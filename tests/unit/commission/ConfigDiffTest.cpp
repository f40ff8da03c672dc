// The diff by meaning: one configuration changed in one way per case, compiled
// on both sides, and the exact lines that come out.
#include "CommissionTestSupport.h"

#include "commission/ConfigDiff.h"
#include "base/Error.h"
#include "image/DeviceImage.h"

#include <gtest/gtest.h>

#include <functional>

namespace fabrello::commission::test {
namespace {

// Two devices: a temperature sensor and a rocker switch with two variables of
// one case, three publish rows and one subscription.
Config Base()
{
    // The diff texts below show what Config::Clean supplies: device 0x0182B1C4 with EEP A5-02-05
    // (Temperature, case id 0, data bits 16+8, position 10), publish row
    // "plant/office/temperature" at position 10 and subscribe row "plant/office/setpoint" at
    // position 100. The cases index into these, so Devices[0] and Publish[0] are Clean's.
    Config c = Config::Clean();
    // Eep{246, 2, 1} is RORG 0xF6, shown as F6-02-01. Each Var reads as name, case index, first
    // data bit, bit size, array position and start bit, so "Energy Bow" is data bits 3+1 at byte
    // 21, bit 0.
    c.Devices.push_back(Device{"0xFEF1A2B3",
                               {Eep{246, 2, 1,
                                    {Var{"Rocker 1st action", 0, 0, 3, 20, 0},
                                     Var{"Energy Bow", 0, 3, 1, 21, 0}}}},
                               {}});
    // Rows read topic, data type, dimension and position. Appended after Clean's row, these become
    // Publish[1] and Publish[2].
    c.Publish.push_back(Row{"plant/rocker", "Int", "1", "20"});
    c.Publish.push_back(Row{"plant/bow", "Int", "1", "21"});
    return c;
}

// Each side is compiled from files, not from the Config in memory: the configuration is written
// into a fresh temporary project folder and compiled with an empty workspace and the shipped
// catalogue.
DiffSide Compiled(const Config& c)
{
    TempDir dir;
    Write_Config(c, dir.path());
    return Compile_Side(dir.path(), shell::Workspace{}, Shipped_Catalog());
}

// One parameter of the DiffKind suite. 'change' edits a copy of Base, and 'expected' is the exact
// Changes_Text output, where an empty string means the two sides are the same.
struct DiffCase {
    const char* name;
    std::function<void(Config&)> change;
    const char* expected;
};

// Lets GoogleTest print a case by its name in failure messages instead of dumping its bytes.
void PrintTo(const DiffCase& c, std::ostream* os) { *os << c.name; }

// Each case changes one thing. Where several lines are expected, their order is the order
// Changes_Text must give: for the publish row, QoS, then data type, then triggers, then time.
const DiffCase kDiffs[] = {
    {"nothing", [](Config&) {}, ""},
    {"order_of_devices_and_rows_does_not_count",
     [](Config& c) {
         // Swapping the two devices, and the first and last publish rows, must give no change: the
         // sides are matched by device ID and topic, not by their place in the lists.
         std::swap(c.Devices[0], c.Devices[1]);
         std::swap(c.Publish[0], c.Publish[2]);
     },
     ""},
    {"parameter", [](Config& c) { c.Params["MQTT_Keep_Alive"] = "30"; },
     "changed parameter MQTT_Keep_Alive: 60 -> 30\n"},
    {"ethernet_parameter",
     [](Config& c) {
         c.Params["Ethernet_IP1"] = "10";
         c.Params["Ethernet_EN_GAT"] = "1";
     },
     "changed parameter Ethernet_IP: 192.168.0.10 -> 10.168.0.10\n"
     "changed parameter Ethernet_GAT: off -> 192.168.0.1\n"},
    {"secret_parameter_is_not_shown", [](Config& c) { c.Params["MQTT_Password"] = "hunter2"; },
     "changed parameter MQTT_Password: (not shown) -> (not shown)\n"},
    {"device_added",
     [](Config& c) { c.Devices.push_back(Device{"0x05A1C3D7", {Eep{165, 2, 5, {Var{}}}}, {}}); },
     "added device 0x05A1C3D7 (1 EEP(s), 1 variable(s))\n"},
    {"device_removed", [](Config& c) { c.Devices.erase(c.Devices.begin()); },
     "removed device 0x0182B1C4 (1 EEP(s), 1 variable(s))\n"},
    {"device_id_in_other_notation_is_the_same_device", [](Config& c) { c.Devices[0].Id = "25342404"; }, ""},
    {"eep_added", [](Config& c) { c.Devices[0].Eeps.push_back(Eep{165, 7, 1, {Var{"PIR Status", 0, 16, 8, 30, 0}}}); },
     "added device 0x0182B1C4, EEP RORG 0xA5 (2) (A5-07-01) (1 case(s))\n"},
    {"eep_removed", [](Config& c) { c.Devices[1].Eeps.clear(); },
     "removed device 0xFEF1A2B3, EEP RORG 0xF6 (F6-02-01) (1 case(s))\n"},
    {"eep_type_changed", [](Config& c) { c.Devices[0].Eeps[0].Type = 6; },
     "changed device 0x0182B1C4, EEP RORG 0xA5: EEP A5-02-05 -> A5-02-06\n"},
    {"case_added",
     [](Config& c) { c.Devices[1].Eeps[0].Vars.push_back(Var{"Number of buttons pressed simultaneously", 1, 0, 3, 22, 0}); },
     "added device 0xFEF1A2B3, EEP RORG 0xF6 (F6-02-01), case id 32 (1 variable(s))\n"},
    {"variable_moved", [](Config& c) { c.Devices[0].Eeps[0].Vars[0].Position = 12; },
     "changed device 0x0182B1C4, EEP RORG 0xA5 (A5-02-05), case id 0, data bits 16+8: position 10 -> 12\n"},
    {"variable_start_bit", [](Config& c) { c.Devices[1].Eeps[0].Vars[1].BitStart = 3; },
     "changed device 0xFEF1A2B3, EEP RORG 0xF6 (F6-02-01), case id 48, data bits 3+1: start bit 0 -> 3\n"},
    {"variable_removed", [](Config& c) { c.Devices[1].Eeps[0].Vars.pop_back(); },
     "removed device 0xFEF1A2B3, EEP RORG 0xF6 (F6-02-01), case id 48, data bits 3+1 (position 21)\n"},
    {"publish_topic_changed",
     [](Config& c) {
         // Publish[1] is "plant/rocker". The four edits come out as four lines, one per field, and
         // adding OnTimer shows the triggers as OnChange+OnTimer.
         c.Publish[1].QoS = "2";
         c.Publish[1].Type = "String";
         c.Publish[1].OnTimer = true;
         c.Publish[1].Time = "5000";
     },
     "changed publish topic \"plant/rocker\": QoS 1 -> 2\n"
     "changed publish topic \"plant/rocker\": data type Int -> String\n"
     "changed publish topic \"plant/rocker\": triggers OnChange -> OnChange+OnTimer\n"
     "changed publish topic \"plant/rocker\": time (ms) 0 -> 5000\n"},
    {"publish_dimension_changed", [](Config& c) { c.Publish[0].Dimension = "2"; },
     "changed publish topic \"plant/office/temperature\": dimension 1 -> 2\n"},
    {"publish_topic_renamed", [](Config& c) { c.Publish[2].Topic = "plant/energy-bow"; },
     "removed publish topic \"plant/bow\" (position 21)\n"
     "added publish topic \"plant/energy-bow\" (position 21)\n"},
    {"subscription_changed",
     [](Config& c) {
         // Position is set before Dimension here, yet the expected output names dimension first:
         // the diff sets the order of the lines, not the order of the edits.
         c.Subscribe[0].Position = "200";
         c.Subscribe[0].Dimension = "2";
     },
     "changed subscribe topic \"plant/office/setpoint\": dimension 1 -> 2\n"
     "changed subscribe topic \"plant/office/setpoint\": position 100 -> 200\n"},
    {"subscription_added", [](Config& c) { c.Subscribe.push_back(Row{"plant/mode", "Int", "1", "101"}); },
     "added subscribe topic \"plant/mode\" (position 101)\n"},
};

// Parameterised fixture over kDiffs; it holds no state of its own.
class DiffKind : public ::testing::TestWithParam<DiffCase> {};

TEST_P(DiffKind, NamesTheChangeByMeaning)
{
    // Static, so Base is compiled once and shared by every case of the suite. Only the changed
    // side is compiled anew for each case.
    static const DiffSide base = Compiled(Base());
    Config changed = Base();
    // The change runs on a fresh copy of Base, so no case sees the edits of another.
    GetParam().change(changed);
    // Base is the old side and the changed configuration the new one. That is why an appended
    // device reads "added" and an erased one "removed".
    auto changes = Diff_Sides(base, Compiled(changed));
    EXPECT_EQ(Changes_Text(changes), GetParam().expected);
}

// The generator turns each case's name into the test's name, so names must keep to letters, digits
// and underscores, as GoogleTest requires.
INSTANTIATE_TEST_SUITE_P(Kinds, DiffKind, ::testing::ValuesIn(kDiffs),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConfigDiff, AddedAndRemovedAreMirrored)
{
    Config more = Base();
    more.Publish.push_back(Row{"plant/extra", "Int", "1", "40"});
    // With the sides swapped, the report mirrors: a row that only the old side has is reported as
    // removed.
    EXPECT_EQ(Changes_Text(Diff_Sides(Compiled(more), Compiled(Base()))),
              "removed publish topic \"plant/extra\" (position 40)\n");
}

TEST(ConfigDiff, ConfigurationAgainstItsOwnBankFiles)
{
    TempDir dir;
    Write_Config(Base(), dir.path());
    shell::Workspace ws;
    // Set_Files derives the workspace's file paths from Project_Dir, so Project_Dir has to be set
    // first. Build_Device_Image reads through those paths.
    ws.Project_Dir = dir.path();
    ws.Set_Files();
    auto image = std::make_unique<image::DeviceImage>();
    image->Build_Device_Image(ws, Shipped_Catalog());
    // The banks land in the project's "bin" folder, which is what the Is_Bank_Folder checks below
    // expect.
    image->Write_Bank_Files(ws);

    // Is_Bank_Folder tells bank output from a project folder. Load_Side reads a side according to
    // which kind it is, as the Banks flags show.
    EXPECT_TRUE(Is_Bank_Folder(dir.path() / "bin"));
    EXPECT_FALSE(Is_Bank_Folder(dir.path()));
    DiffSide banks = Load_Side(dir.path() / "bin", ws, Shipped_Catalog());
    DiffSide project = Load_Side(dir.path(), ws, Shipped_Catalog());
    EXPECT_TRUE(banks.Banks);
    EXPECT_FALSE(project.Banks);
    EXPECT_TRUE(banks.Report.Ok());
    // The banks written from a project must read as the same configuration as the project itself.
    EXPECT_TRUE(Diff_Sides(banks, project).empty());
    // Bank files carry no EEP numbers, so only the project side lists them: one list per device,
    // in device order.
    EXPECT_TRUE(banks.Eep_Numbers.empty());
    EXPECT_EQ(project.Eep_Numbers, (std::vector<std::vector<std::string>>{{"A5-02-05"}, {"F6-02-01"}}));

    // After an edit the project differs from what the device got.
    Config edited = Base();
    // The variable and the publish row that reads it both move from byte 10 to 11, so exactly two
    // changes are expected.
    edited.Devices[0].Eeps[0].Vars[0].Position = 11;
    edited.Publish[0].Position = "11";
    Write_Config(edited, dir.path());
    // The banks still hold what was written before the edit. The edited folder is compiled fresh
    // with the same workspace.
    EXPECT_EQ(Changes_Text(Diff_Sides(banks, Compile_Side(dir.path(), ws, Shipped_Catalog()))),
              "changed device 0x0182B1C4, EEP RORG 0xA5 (A5-02-05), case id 0, data bits 16+8: position 10 -> 11\n"
              "changed publish topic \"plant/office/temperature\": position 10 -> 11\n");
}

TEST(ConfigDiff, JsonCarriesEveryField)
{
    // A Change is built as kind, subject, field, from and to. An empty field still appears in the
    // JSON, as an empty string.
    std::vector<Change> changes = {{Change::Kind::Changed, "parameter MQTT_Keep_Alive", "", "60", "30"}};
    EXPECT_EQ(Changes_Json(changes),
              "{\"same\":false,\"changes\":[{\"kind\":\"changed\",\"subject\":\"parameter MQTT_Keep_Alive\","
              "\"field\":\"\",\"from\":\"60\",\"to\":\"30\"}]}");
    // An empty change list gives "same": true and an empty changes array.
    EXPECT_EQ(Changes_Json({}), "{\"same\":true,\"changes\":[]}");
}

TEST(ConfigDiff, BrokenProjectThrowsTheBuildError)
{
    TempDir dir;
    // A folder that holds only a topics file with an empty publish list cannot be compiled.
    // Compile_Side reports this by throwing Error rather than returning a side.
    fabrello::test::Write_All(dir / "MQTT_Set_Topic.xml", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>");
    EXPECT_THROW(Compile_Side(dir.path(), shell::Workspace{}, Shipped_Catalog()), Error);
}

} // namespace
} // namespace fabrello::commission::test
