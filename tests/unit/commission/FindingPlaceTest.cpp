// Reading a finding's place back into the device, EEP, variable or topic row
// it names, as the findings list does to open the editor there.
#include "commission/FindingPlace.h"

#include "base/Text.h"
#include "commission/FindingMessages.h"

#include <gtest/gtest.h>

namespace fabrello::commission {
namespace {

using shell::Msg;
using Kind = FindingPlace::Kind;

// Two devices, 0x01 and 0x02, each with the unidirectional EEPs A5-02-05 and A5-02-06, and in each
// EEP the variables Temperature and Humidity. The spots below are zero-based indexes into this
// list.
enocean::TDevList devices()
{
    enocean::TDevList list;
    for (const char* id : {"0x01", "0x02"}) {
        auto d = std::make_unique<enocean::TDevice_EnOcean>();
        d->FId = id;
        for (int type : {5, 6}) {
            auto e = std::make_unique<enocean::TRorFunTyp>();
            e->FRorgNum = 0xA5;
            e->FFuncNum = 0x02;
            e->FTypeNum = type;
            for (const char* data : {"Temperature", "Humidity"}) {
                auto v = std::make_unique<enocean::TVarEnOcean>();
                v->FData = data;
                e->VariableList.push_back(std::move(v));
            }
            d->UnidirectionalList.push_back(std::move(e));
        }
        list.push_back(std::move(d));
    }
    return list;
}

TEST(FindingPlace, ThePlaceNamesTheDeviceVariableOrRow)
{
    const std::string temperature = Quoted_One_Line("Temperature");
    const std::string humidity = Quoted_One_Line("Humidity");
    struct Case {
        const char* name;
        shell::Message where;
        Kind kind;
        int row;
        DeviceSpot spot;
    };
    // Each place is a message built the way the findings build it. The spot is the device, EEP and
    // variable index, with -1 for what is not found. A variable that cannot be matched keeps only
    // its device, a device that is gone leaves all three at -1, and rows and settings give no
    // spot.
    const Case cases[] = {
        {"device by position", Msg(msg::kDevice, {"2", "0x02"}), Kind::Device, 0, {1, -1, -1}},
        {"EEP of a device", Msg(msg::kDeviceEep, {Msg(msg::kDevice, {"1", "0x01"}), "A5-02-06", "\"x\""}),
         Kind::Device, 0, {0, 1, -1}},
        {"variable by ID, EEP, case and name", Msg(msg::kVariable, {"0x02", "A5-02-06", "1", humidity}),
         Kind::Variable, 0, {1, 1, 1}},
        {"variable with a case title", Msg(msg::kVariableTitled, {"0x01", "A5-02-05", "1", "Values", temperature}),
         Kind::Variable, 0, {0, 0, 0}},
        {"variable the list no longer has", Msg(msg::kVariable, {"0x01", "A5-02-05", "2", temperature}),
         Kind::Variable, 0, {0, -1, -1}},
        {"device that is gone", Msg(msg::kVariable, {"0x09", "A5-02-05", "1", temperature}), Kind::Variable, 0,
         {-1, -1, -1}},
        {"publish row", Msg(msg::kPublishRow, {"7", "\"a/b\""}), Kind::PublishRow, 7, {-1, -1, -1}},
        {"subscribe row", Msg(msg::kSubscribeRow, {"12", "\"c/#\""}), Kind::SubscribeRow, 12, {-1, -1, -1}},
        {"a setting", shell::Message("MQTT_Keep_Alive"), Kind::None, 0, {-1, -1, -1}},
    };
    const enocean::TDevList list = devices();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the place matters here; code, level, file and text are fixed.
        const Finding f = Make_Finding("X001", Level::Error, "EnOcean.xml", c.where, shell::Message("text"));
        const FindingPlace p = Finding_Place(f);
        EXPECT_EQ(p.What, c.kind);
        EXPECT_EQ(p.Row, c.row);
        // The kind and row come from the finding alone; the spot also needs the device list.
        const DeviceSpot s = Find_Device_Spot(p, list);
        EXPECT_EQ(s.Device, c.spot.Device);
        EXPECT_EQ(s.Eep, c.spot.Eep);
        EXPECT_EQ(s.Var, c.spot.Var);
    }
}

} // namespace
} // namespace fabrello::commission
