/*
 * Runs the whole-project lint with one file's content replaced by an editor's data, and returns
 * only the findings for that file, sorted by level. Each check loads the project from disk and
 * puts the edited data in place. It builds the data-array map only after that swap, so that the
 * map and Lint_Project both see the edited content.
 */
#include "commission/EditorCheck.h"

#include "commission/DataArrayMap.h"
#include "commission/Lint.h"
#include "commission/Project.h"
#include "image/MqttConfig.h"

#include <algorithm>
#include <utility>

namespace fabrello::commission {

namespace {

// The file name must match exactly. The stable sort keeps the lint's own order within each level.
std::vector<Finding> onlyFile(std::vector<Finding> findings, const char* file)
{
    std::erase_if(findings, [file](const Finding& f) { return f.File != file; });
    Sort_By_Level(findings);
    return findings;
}

} // namespace

std::vector<Finding> Check_EnOcean_Edit(const std::filesystem::path& dir, enocean::TDevList& devices,
                                        const enocean::TCatalog_EnOcean& catalog, std::time_t now)
{
    ProjectFiles files = Load_Project_Files(dir);
    // Clears what loading EnOcean.xml from disk reported, since the disk content is not what is
    // being checked.
    files.EnOcean_Report = {};
    // The editor's devices stand in for the file for the time of the check.
    struct Lend {
        enocean::TDevList& a;
        enocean::TDevList& b;
        // The swap hands the editor's devices to files and keeps the disk devices in the caller's
        // list. The destructor swaps them back on return or on an exception, and because lend is
        // declared after files, that happens before files is destroyed.
        Lend(enocean::TDevList& x, enocean::TDevList& y) : a(x), b(y) { std::swap(a, b); }
        ~Lend() { std::swap(a, b); }
    } lend(files.Devices, devices);
    const DataArrayMap map = Build_Data_Array_Map(files, catalog);
    return onlyFile(Lint_Project(files, map, now), "EnOcean.xml");
}

std::vector<Finding> Check_Topic_Edit(const std::filesystem::path& dir, const mqtt::TopicTables& tables,
                                      const enocean::TCatalog_EnOcean& catalog, std::time_t now)
{
    ProjectFiles files = Load_Project_Files(dir);
    // Drops the disk file's read error and reads the XML that saving the tables would write.
    files.Topics_Error.clear();
    image::Read_MQTT_Topics_Xml(files.Topics, mqtt::Topic_File_Xml(tables));
    const DataArrayMap map = Build_Data_Array_Map(files, catalog);
    return onlyFile(Lint_Project(files, map, now), "MQTT_Set_Topic.xml");
}

void Sort_By_Level(std::vector<Finding>& findings)
{
    // The enum order Error, Warning, Note gives the sort order, and the stable sort keeps the
    // check's order within each level.
    std::stable_sort(findings.begin(), findings.end(),
                     [](const Finding& a, const Finding& b) { return int(a.Severity) < int(b.Severity); });
}

} // namespace fabrello::commission
