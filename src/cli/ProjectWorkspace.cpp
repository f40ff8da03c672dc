#include "cli/ProjectWorkspace.h"

#include "base/Error.h"
#include "enocean/EnOceanFile.h"
#include "shell/Message.h"

#include <ostream>

#include <climits>
#include <filesystem>

namespace fabrello::cli {

shell::Workspace Project_Workspace(const shell::Workspace& base, const std::string& dirArg)
{
    namespace fs = std::filesystem;
    if (dirArg.empty())
        throw Error("No configuration folder given");
    std::error_code ec;
    fs::path dir = fs::absolute(fs::path(dirArg), ec);
    if (ec)
        dir = dirArg;
    dir = dir.lexically_normal();
    // "/a/b/" names the folder "b": its name, and the joined file names, must
    // not depend on how the argument ended.
    if (dir.has_parent_path() && !dir.has_filename())
        dir = dir.parent_path();
    const fs::file_status status = fs::status(dir, ec);
    // The system refuses paths over PATH_MAX bytes, and names over NAME_MAX:
    // say so rather than that nothing is there. The longest path the commands
    // form inside the folder (a bank file in the set writer's temporary
    // folder) must fit as well.
    constexpr size_t kLongestInside = 48;
    if (ec == std::errc::filename_too_long || dir.native().size() + kLongestInside >= PATH_MAX)
        throw Error("The path of the folder " + dirArg + " is too long for the system");
    if (!fs::exists(status))
        throw Error("The folder " + dirArg + " does not exist");
    if (!fs::is_directory(status))
        throw Error(dirArg + " is not a folder");
    shell::Workspace ws = base;
    ws.Project_Dir = dir;
    ws.Project_Name = dir.filename().string();
    ws.Set_Files();
    return ws;
}

} // namespace fabrello::cli

namespace fabrello::cli {

std::unique_ptr<enocean::TCatalog_EnOcean> Program_Catalog(const shell::Workspace& base)
{
    auto catalog = std::make_unique<enocean::TCatalog_EnOcean>();
    catalog->Read_Cat_EnOcean_XML((base.Catalog_Dir / "eep.xml").string());
    return catalog;
}

AnalysedProject Analyse_Project(const shell::Workspace& base, const std::string& dirArg)
{
    const std::filesystem::path dir = Project_Workspace(base, dirArg).Project_Dir;
    const auto catalog = Program_Catalog(base);
    AnalysedProject out;
    out.Files = commission::Load_Project_Files(dir);
    out.Map = commission::Build_Data_Array_Map(out.Files, *catalog);
    return out;
}

enocean::TDevList Project_Devices(const shell::Workspace& project)
{
    enocean::TDevList devices;
    const enocean::EnOceanLoadReport report = enocean::Load_Configuration(devices, project.EnOcean_File);
    if (!report.Complete)
        throw Error("EnOcean.xml: " + report.Text());
    return devices;
}

int Finish_Import(Context& ctx, const shell::ImportPreview& preview, const std::function<void()>& write)
{
    const shell::MessageTable& messages = shell::Default_Message_Table();
    if (!preview.Acceptable()) {
        for (const auto& line : preview.Refusal_Lines(messages))
            ctx.err << line << "\n";
        ctx.err << messages.Text(shell::csv_msg::Nothing_Imported) << "\n";
        return 1;
    }
    write();
    ctx.out << shell::Format_Message(shell::Msg(shell::csv_msg::Done, {std::to_string(preview.Added),
                                                                      std::to_string(preview.Replaced)}),
                                     messages)
            << "\n";
    return 0;
}

} // namespace fabrello::cli
