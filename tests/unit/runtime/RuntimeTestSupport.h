#pragma once
// Bank sets for the runtime tests: a hand-made EnOcean device table laid out
// and serialised by the image library, with the default banks 1 and 3.
#include "runtime/Runtime.h"

#include "esp3/Erp1.h"
#include "esp3/Frame.h"
#include "image/BankFormat.h"
#include "image/EnOceanTables.h"
#include "image/GeneralBlock.h"
#include "image/Inspector.h"
#include "image/MqttConfig.h"

#include <memory>
#include <string>
#include <vector>

namespace fabrello::test {

inline image::TEnOcean_Case_Info Case_Of(uint32_t idSize, uint32_t idOffset, uint32_t id,
                                         std::vector<image::TEnOcean_Var_Info> vars)
{
    image::TEnOcean_Case_Info c;
    c.InCaseIdSize = idSize;
    c.InCaseIdOffset = idOffset;
    c.InCase = id;
    c.InVarNum = uint32_t(vars.size());
    c.InVarTable = std::move(vars);
    return c;
}

inline image::TEnOcean_ID_Info Device_Of(uint32_t id, uint32_t security,
                                         std::vector<std::pair<uint32_t, std::vector<image::TEnOcean_Case_Info>>> eeps)
{
    image::TEnOcean_ID_Info d;
    d.Id = id;
    d.SecurityOption = security;
    for (auto& [rorg, cases] : eeps) {
        image::TEnOcean_Eep_Info e;
        e.Rorg = rorg;
        e.CaseNum = uint32_t(cases.size());
        e.CaseTable = std::move(cases);
        d.UniEepTable.push_back(std::move(e));
    }
    d.UniEepNum = uint32_t(d.UniEepTable.size());
    return d;
}

// The three banks of a configuration holding 'devices' and nothing else.
inline image::InspectReport Banks_Of(image::EnOceanDeviceTable devices)
{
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
    return image::Inspect_Banks(view(b1, b1.size()), view(b2, n2), view(b3, n3));
}

// Runs a telegram through 'rt' as a frame, the way the converter receives it.
inline const runtime::DecodeReport& Feed_Telegram(runtime::Runtime& rt, uint8_t rorg, std::vector<uint8_t> data,
                                                  uint32_t sender, uint8_t status = 0)
{
    static esp3::FrameReader reader;
    static std::vector<uint8_t> frame; // kept: the report's telegram points into it
    esp3::Erp1Parts p;
    p.Rorg = rorg;
    p.Data = std::move(data);
    p.Sender = sender;
    p.Status = status;
    frame = esp3::Erp1_Frame(p);
    size_t taken = 0;
    if (reader.Read(frame, taken) != esp3::FrameReader::Event::Frame)
        throw std::runtime_error("the test frame was not read back");
    return rt.Feed(reader.Current());
}

} // namespace fabrello::test
