// fabrello-cli catalog: reads an EEP catalogue as the program does at start-up
// and shows what it offers, as JSON for tools or as a readable outline.
#include "cli/Cli.h"
#include "enocean/Catalog.h"

#include <nlohmann/json.hpp>

#include <ostream>

namespace fabrello::cli {
namespace {

using enocean::TCatalog_EnOcean;
using Json = nlohmann::ordered_json;

// Mirrors the catalogue's levels (RORG, FUNC, TYPE, case, data field) as nested arrays. Each
// element's "display" comes from its parent's text list at the element's own index, such as
// Rorg_SL[r] for List_Rorg[r] or Func_SL[f] for List_Func[f], so every such list must be at least
// as long as the entries it describes.
Json toJson(const TCatalog_EnOcean& cat, bool ok)
{
    Json rorgs = Json::array();
    for (size_t r = 0; r < cat.List_Rorg.size(); ++r) {
        const auto& rorg = *cat.List_Rorg[r];
        Json funcs = Json::array();
        for (size_t f = 0; f < rorg.List_Func.size(); ++f) {
            const auto& func = *rorg.List_Func[f];
            Json types = Json::array();
            for (size_t t = 0; t < func.List_Type.size(); ++t) {
                const auto& type = *func.List_Type[t];
                Json cases = Json::array();
                for (size_t c = 0; c < type.List_Case.size(); ++c) {
                    const auto& cs = *type.List_Case[c];
                    Json fields = Json::array();
                    for (size_t d = 0; d < cs.List_DataField.size(); ++d) {
                        const auto& df = *cs.List_DataField[d];
                        fields.push_back(Json{{"data", df.FData},
                                              {"shortcut", df.FShortcut},
                                              {"description", df.FDescription},
                                              {"info", df.FInfo},
                                              {"bitOffs", df.FBitOffs},
                                              {"bitSize", df.FBitSize},
                                              {"display", cs.DataField_SL[d]}});
                    }
                    // Each level's array is built completely and then moved into its parent
                    // element, the same order at every level.
                    cases.push_back(Json{{"title", cs.FTitle},
                                         {"display", type.Case_SL[c]},
                                         {"caseIdSize", cs.FCaseIdSize},
                                         {"caseIdOffset", cs.FCaseIdOffset},
                                         {"caseId", cs.FCaseId},
                                         {"datafields", std::move(fields)}});
                }
                types.push_back(Json{{"number", type.FNumber},
                                     {"title", type.FTitle},
                                     {"display", func.Type_SL[t]},
                                     {"cases", std::move(cases)}});
            }
            funcs.push_back(Json{{"number", func.FNumber},
                                 {"title", func.FTitle},
                                 {"display", rorg.Func_SL[f]},
                                 {"types", std::move(types)}});
        }
        rorgs.push_back(Json{{"number", rorg.FNumber},
                             {"title", rorg.FTitle},
                             {"display", cat.Rorg_SL[r]},
                             {"funcs", std::move(funcs)}});
    }
    // ordered_json keeps insertion order, so "ok" always comes before "rorgs" in the output.
    return Json{{"ok", ok}, {"rorgs", std::move(rorgs)}};
}

// counted(1, "case", "cases") gives "1 case", counted(0, ...) gives "0 cases" and counted(3, ...)
// gives "3 cases".
std::string counted(size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Prints display texts down to the TYPE level, two more spaces per level, with each TYPE's case
// count; cases and data fields appear only in the totals line.
void printOutline(std::ostream& out, const TCatalog_EnOcean& cat, bool ok, const std::string& file)
{
    // Running totals over the whole catalogue; the RORG total is taken directly from List_Rorg.
    size_t funcs = 0, types = 0, cases = 0, fields = 0;
    out << "Catalogue " << file << "\n";
    for (size_t r = 0; r < cat.List_Rorg.size(); ++r) {
        const auto& rorg = *cat.List_Rorg[r];
        out << cat.Rorg_SL[r] << "\n";
        for (size_t f = 0; f < rorg.List_Func.size(); ++f) {
            const auto& func = *rorg.List_Func[f];
            out << "  " << rorg.Func_SL[f] << "\n";
            for (size_t t = 0; t < func.List_Type.size(); ++t) {
                const auto& type = *func.List_Type[t];
                out << "    " << func.Type_SL[t] << "  [" << counted(type.List_Case.size(), "case", "cases") << "]\n";
                for (const auto& c : type.List_Case)
                    fields += c->List_DataField.size();
                cases += type.List_Case.size();
            }
            types += func.List_Type.size();
        }
        funcs += rorg.List_Func.size();
    }
    out << "Totals: " << counted(cat.List_Rorg.size(), "RORG", "RORGs") << ", " << counted(funcs, "FUNC", "FUNCs")
        << ", " << counted(types, "TYPE", "TYPEs") << ", " << counted(cases, "case", "cases") << ", "
        << counted(fields, "data field", "data fields") << "\n";
    out << "Read report: " << (ok ? "true" : "false (the last entry read failed)") << "\n";
}

// Reads the named file, or eep.xml in the program's catalogue folder when none is named, and
// prints what was read in the chosen form. Only after that does it report a read error, so
// whatever was read is shown before the exit status 1.
int run(Context& ctx)
{
    bool json = ctx.Take_Flag("--json");
    // --json is taken out first, because Positionals throws on any option left over; more than one
    // file is a usage error.
    std::vector<std::string> files = ctx.Positionals(0, 1);
    std::string file = files.empty() ? (ctx.workspace.Catalog_Dir / "eep.xml").string() : files[0];

    TCatalog_EnOcean cat;
    // The catalogue is printed even when reading fails: both outputs carry the returned ok, and
    // readError() is checked separately below.
    bool ok = cat.Read_Cat_EnOcean_XML(file);
    // dump(-1) writes compact one-line JSON, and the replace handler puts the replacement
    // character in place of invalid UTF-8 in the catalogue's texts instead of throwing.
    if (json)
        ctx.out << toJson(cat, ok).dump(-1, ' ', false, Json::error_handler_t::replace) << "\n";
    else
        printOutline(ctx.out, cat, ok, file);
    // The program itself passes over an unreadable catalogue in silence; here
    // the user asked for this file, so say why it gave nothing.
    if (!cat.readError().empty()) {
        // The error text goes to the error stream, so standard output holds only the outline or
        // the JSON.
        ctx.err << cat.readError() << "\n";
        return 1;
    }
    return 0;
}

const CommandRegistration reg("catalog", "catalog [FILE] [--json]", run);

} // namespace
} // namespace fabrello::cli
