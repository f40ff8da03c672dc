/*
 * Fills a ProjectFiles from one folder, reading ParGen.xml, EnOcean.xml and MQTT_Set_Topic.xml in
 * turn. Each reader's Error goes into its own field, so one unreadable file does not stop the
 * others.
 */
#include "commission/Project.h"

#include "base/Error.h"

namespace fabrello::commission {

ProjectFiles Load_Project_Files(const std::filesystem::path& dir)
{
    ProjectFiles p;
    p.Dir = dir;
    std::error_code ec;
    const auto parGen = dir / "ParGen.xml";
    p.ParGen_Present = std::filesystem::exists(parGen, ec);
    try {
        p.Params = parameters::Load_ParGen(parGen);
    } catch (const Error& e) {
        p.ParGen_Error = e.what();
    }
    p.EnOcean_Report = enocean::Load_Configuration(p.Devices, dir / "EnOcean.xml");
    try {
        image::Read_MQTT_Topics(p.Topics, dir / "MQTT_Set_Topic.xml");
    } catch (const Error& e) {
        p.Topics_Error = e.what();
    }
    return p;
}

} // namespace fabrello::commission
