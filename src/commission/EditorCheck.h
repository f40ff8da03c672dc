#pragma once
// The commissioning check of one file as its editor is about to save it: the
// editor's data in place of that file, the other project files as they are on
// disk. Only the findings that concern the edited file are returned, so that
// the editor shows what the user can mend there.
#include "commission/Finding.h"
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"
#include "mqtt/TopicTables.h"

#include <ctime>
#include <filesystem>
#include <vector>

namespace fabrello::commission {

// Findings about EnOcean.xml and the data array its variables write, with
// 'devices' as EnOcean.xml. 'devices' is lent to the check and given back
// unchanged (also when the check throws). Never throws for the files' content.
std::vector<Finding> Check_EnOcean_Edit(const std::filesystem::path& dir, enocean::TDevList& devices,
                                        const enocean::TCatalog_EnOcean& catalog, std::time_t now);

// Findings about MQTT_Set_Topic.xml with 'tables' as that file (their used
// rows, as saving writes them). Throws fabrello::Error only when the tables
// would make a file the image compiler cannot read.
std::vector<Finding> Check_Topic_Edit(const std::filesystem::path& dir, const mqtt::TopicTables& tables,
                                      const enocean::TCatalog_EnOcean& catalog, std::time_t now);

// The findings in the order a list shows them: errors, then warnings, then
// notes, each level in the check's own order.
void Sort_By_Level(std::vector<Finding>& findings);

} // namespace fabrello::commission
