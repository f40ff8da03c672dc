#include "listen/Converter.h"

#include "enocean/EnOceanFile.h"
#include "image/BankFormat.h"
#include "image/EnOceanTables.h"
#include "image/GeneralBlock.h"
#include "image/Inspector.h"
#include "image/MqttConfig.h"

#include <string_view>
#include <vector>

namespace fabrello::listen {

Converter Compile_Devices(const enocean::TDevList& devices, const enocean::TCatalog_EnOcean& catalog)
{
    // Through the text of EnOcean.xml, so that the tables are those the update
    // would send for the same list, down to the variables it leaves out.
    image::EnOceanDeviceTable table;
    image::Read_EnOcean_Tables_Xml(table, enocean::EnOcean_Xml_Text(devices), catalog);
    image::Layout_EnOcean_Tables(table, image::kBank2Address);

    // Decoding needs bank 2 only; banks 1 and 3 are the empty configuration's.
    std::vector<uint8_t> b1(image::GeneralBlock::kSize), b2(image::kBankCapacity), b3(image::kBankCapacity);
    image::GeneralBlock general;
    general.Store_MQTT_Address(image::kBank3Address);
    general.Store_EnOcean_Address(image::kBank2Address);
    general.Finish(b1.data());
    image::TMQTT mqtt;
    image::Layout_MQTT(mqtt);
    const size_t n3 = image::Serialise_MQTT(mqtt, image::kBank3Address, b3.data(), b3.size());
    const size_t n2 = image::Serialise_EnOcean_Tables(table, image::kBank2Address, b2.data(), b2.size());
    auto view = [](const std::vector<uint8_t>& b, size_t n) {
        return std::string_view(reinterpret_cast<const char*>(b.data()), n);
    };
    Converter c;
    c.Rt = std::make_unique<runtime::Runtime>(image::Inspect_Banks(view(b1, b1.size()), view(b2, n2), view(b3, n3)));
    c.Names = runtime::Annotate(*c.Rt, devices, catalog);
    return c;
}

} // namespace fabrello::listen
