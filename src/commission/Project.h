#pragma once
// A configuration folder as the commissioning tools see it: each project file
// read by its own library's reader, plus what went wrong while reading.
#include "enocean/EnOceanFile.h"
#include "enocean/EnOceanModel.h"
#include "image/MqttConfig.h"
#include "parameters/ParameterSet.h"

#include <filesystem>
#include <string>

namespace fabrello::commission {

struct ProjectFiles {
    std::filesystem::path Dir;

    // ParGen.xml as the parameter dialog reads it (defaults when missing).
    parameters::ParameterSet Params;
    bool ParGen_Present = false;
    std::string ParGen_Error; // not empty when the file could not be read

    // EnOcean.xml as the EnOcean editor reads it.
    enocean::TDevList Devices;
    enocean::EnOceanLoadReport EnOcean_Report;

    // MQTT_Set_Topic.xml as the image compiler reads it: positions, sizes and
    // data type codes exactly as the converter gets them.
    image::TMQTT Topics;
    std::string Topics_Error; // not empty when the file could not be read
};

// Reads the three project files of 'dir'. Never throws for the files' content:
// a file that cannot be read leaves its part at the defaults (or as far as it
// was read) and its error text in the matching field.
ProjectFiles Load_Project_Files(const std::filesystem::path& dir);

} // namespace fabrello::commission
