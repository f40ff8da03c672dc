/*
 * Writes and reads Update_Result.xml in a configuration's bin folder. Write_Update_Result gives an
 * Update_Result root one text child for each field and saves it with Save_Xml_File.
 * Read_Update_Result maps these children back, returning nullopt for a missing file, another root
 * or an unknown outcome, while bad numbers fall back to defaults.
 */
#include "updater/UpdateResult.h"

#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <ctime>

namespace fabrello::updater {

namespace {

const char* outcomeName(UpdateEnd o)
{
    switch (o) {
    case UpdateEnd::Success: return "success";
    case UpdateEnd::Failed: return "failed";
    case UpdateEnd::Stopped: return "stopped";
    }
    // Reached only by a value outside the three enumerators.
    return "failed";
}

void addText(pugi::xml_node parent, const char* name, const std::string& text)
{
    // An empty text still gives the element, so Reason is present but empty after a success.
    parent.append_child(name).append_child(pugi::node_pcdata).set_value(text.c_str());
}

} // namespace

std::filesystem::path Update_Result_Path(const std::filesystem::path& binDir)
{
    return binDir / kUpdateResultFileName;
}

void Write_Update_Result(const std::filesystem::path& binDir, const UpdateResultFile& result)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("Update_Result");
    addText(root, "Outcome", outcomeName(result.Outcome));
    addText(root, "Time", result.Time);
    addText(root, "Bytes", std::to_string(result.Bytes));
    addText(root, "Repeats", std::to_string(result.Repeats));
    addText(root, "Reason", result.Reason);
    // A negative status is left out, which Read_Update_Result turns back into -1.
    if (result.Exit_Status >= 0)
        addText(root, "Exit_Status", std::to_string(result.Exit_Status));
    Save_Xml_File(doc, Update_Result_Path(binDir));
}

std::optional<UpdateResultFile> Read_Update_Result(const std::filesystem::path& binDir)
{
    pugi::xml_document doc;
    if (!Load_Xml_File(Update_Result_Path(binDir), doc))
        return std::nullopt;
    const pugi::xml_node root = doc.child("Update_Result");
    if (!root)
        return std::nullopt;
    UpdateResultFile r;
    // A missing Outcome reads as "", which matches no name and yields nullopt.
    const std::string outcome = Child_Text(root, "Outcome").value_or("");
    if (outcome == "success")
        r.Outcome = UpdateEnd::Success;
    else if (outcome == "failed")
        r.Outcome = UpdateEnd::Failed;
    else if (outcome == "stopped")
        r.Outcome = UpdateEnd::Stopped;
    else
        return std::nullopt;
    r.Time = Child_Text(root, "Time").value_or("");
    // Missing or non-numeric text gets the fallback 0, and a negative number is clamped to 0
    // before the unsigned cast.
    r.Bytes = uint64_t(std::max<int64_t>(0, Int64_From_Text(Child_Text(root, "Bytes").value_or(""), 0)));
    r.Repeats = uint64_t(std::max<int64_t>(0, Int64_From_Text(Child_Text(root, "Repeats").value_or(""), 0)));
    r.Reason = Child_Text(root, "Reason").value_or("");
    // Older files have no status; a number out of range counts as none.
    const int64_t status = Int64_From_Text(Child_Text(root, "Exit_Status").value_or(""), -1);
    // Only 0..255, the range of a process exit status, is kept.
    r.Exit_Status = status >= 0 && status <= 255 ? int(status) : -1;
    return r;
}

std::string Result_Time_Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r is the reentrant POSIX form; the format yields 19 characters, well within the
    // buffer.
    localtime_r(&now, &local);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &local);
    return buf;
}

} // namespace fabrello::updater
