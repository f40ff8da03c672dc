#pragma once
// EnOcean.xml: the project's EnOcean devices, EEPs and variables.
#include "enocean/EnOceanModel.h"
#include "enocean/EnOceanXml.h"

#include <filesystem>
#include <string>

namespace fabrello::enocean {

// The document as it is written: root "EnOcean", the comment "SW_VERSION = 1.000"
// after it, attributes in their fixed order, numbers in plain decimal.
std::string EnOcean_Xml_Text(const TDevList& DevList);

// Writes DevList to 'file', replacing it atomically. Throws fabrello::Error
// naming the file when it cannot be written; the previous file is then left whole.
void Save_Configuration(const TDevList& DevList, const std::filesystem::path& file);

// Appends the devices of 'file' to DevList (which the caller has emptied),
// read under EnOcean_Editor_Policy. A load stops at the first thing it cannot
// read; what was read before stays in the list, so saving afterwards would keep
// only that. Such a load is never silent: the report says where it stopped and
// why. A missing file is a complete, empty load. A file that cannot be parsed,
// that lacks the EnOcean/DevicesList elements, a non-element node where a device
// is expected, a missing or non-numeric attribute, or an EEP entry without
// VariablesList stops the load there: the device being read is dropped.
EnOceanLoadReport Load_Configuration(TDevList& DevList, const std::filesystem::path& file);

} // namespace fabrello::enocean
