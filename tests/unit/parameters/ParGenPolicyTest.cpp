// One table of awkward ParGen.xml files, read under the rule of every reader
// of the file: the parameter dialog, the compiler (image, BACnet tables, EDE
// and GSDML exports) and the GSD export. Each row gives what each of them
// takes as the text of NTP_Poll_Time.
#include "parameters/ParGenFile.h"
#include "parameters/ParameterSet.h"

#include "base/Error.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace fabrello::parameters {
namespace {

using test::TempDir;
using test::Write_All;

// What a reader makes of a file: the element's text, no such element, or an error.
struct Outcome {
    // Only Text uses text. The other kinds keep it empty, and describe never prints it for them.
    enum Kind { Text, Absent, Fails } kind;
    std::string text;
};
// These three build the expected values in the table, one per reader and row.
Outcome text(std::string t) { return {Outcome::Text, std::move(t)}; }
const Outcome absent{Outcome::Absent, ""};
const Outcome fails{Outcome::Fails, ""};

// Opens the file under the given policy and reads NTP_Poll_Time. Any Error, whether from opening
// or from reading, becomes fails, so a row can expect an error without catching anything itself.
Outcome readUnder(const std::filesystem::path& file, const ParGenPolicy& policy)
{
    try {
        const std::optional<std::string> t = ParGenFile(file, policy).Text(pargen::NTP_Poll_Time);
        // A missing element is absent, while an empty element gives text(""), and the table tells
        // the two apart.
        return t ? text(*t) : absent;
    } catch (const Error&) {
        return fails;
    }
}

std::string describe(const Outcome& o)
{
    // The text is quoted, so an empty value shows as "" and never as the word absent. For example,
    // text("5") prints as "5" with its quotes.
    return o.kind == Outcome::Text ? "\"" + o.text + "\"" : o.kind == Outcome::Absent ? "absent" : "error";
}

TEST(ParGenPolicy, EveryReaderTakesTheSameFilesByItsOwnRule)
{
    const std::string value = "<NTP_Poll_Time>5</NTP_Poll_Time>";
    const struct {
        const char* what;
        std::optional<std::string> bytes; // nullopt: no file; "/": a folder in the file's place
        // The expected outcomes, in the order dialog, compiler, GSD export.
        Outcome dialog, compiler, gsd;
    } cases[] = {
        {"plain file", "<Par_Gen>" + value + "</Par_Gen><!--SW_VERSION = 1.001-->", text("5"), text("5"),
         text("5")},
        {"no file", std::nullopt, absent, absent, fails},
        {"a folder in the file's place", "/", fails, fails, fails},
        {"not well-formed", "<Par_Gen>" + value, fails, fails, fails},
        {"empty file", "", fails, fails, fails},
        {"comment ahead of the root", "<!--by hand--><Par_Gen>" + value + "</Par_Gen>", text("5"), absent,
         absent},
        {"declaration ahead of the root", "<?xml version=\"1.0\"?><Par_Gen>" + value + "</Par_Gen>", text("5"),
         text("5"), text("5")},
        {"comment inside the value", "<Par_Gen><NTP_Poll_Time>5<!--x-->0</NTP_Poll_Time></Par_Gen>",
         text("50"), text("5"), text("5")},
        {"CDATA value", "<Par_Gen><NTP_Poll_Time><![CDATA[5<]]></NTP_Poll_Time></Par_Gen>", text("5<"),
         text("5<"), text("5<")},
        {"CR LF inside the value", "<Par_Gen><NTP_Poll_Time>5\r\n6</NTP_Poll_Time></Par_Gen>",
         text("5\r\n6"), text("5\n6"), text("5\n6")},
        {"value of blanks only", "<Par_Gen><NTP_Poll_Time>  </NTP_Poll_Time></Par_Gen>", text("  "), text(""),
         text("")},
        {"empty element", "<Par_Gen><NTP_Poll_Time/></Par_Gen>", text(""), text(""), text("")},
        {"missing element", "<Par_Gen><NTP_Server_URL>x</NTP_Server_URL></Par_Gen>", absent, absent, absent},
        {"unreadable number is still the text", "<Par_Gen><NTP_Poll_Time>x1</NTP_Poll_Time></Par_Gen>",
         text("x1"), text("x1"), text("x1")},
        {"the first of two elements", "<Par_Gen>" + value + "<NTP_Poll_Time>6</NTP_Poll_Time></Par_Gen>",
         text("5"), text("5"), text("5")},
        {"extra elements and attributes", "<Par_Gen a=\"1\"><X><NTP_Poll_Time>6</NTP_Poll_Time></X>" + value
                                              + "<BACnet_Type>1</BACnet_Type></Par_Gen>",
         text("5"), text("5"), text("5")},
        {"value one level too deep", "<Par_Gen><X>" + value + "</X></Par_Gen>", absent, absent, absent},
        {"root of another name", "<Other>" + value + "</Other>", text("5"), text("5"), text("5")},
        {"second root candidate", "<Par_Gen/><Par_Gen>" + value + "</Par_Gen>", absent, absent, absent},
        {"comment, then two roots", "<!--c--><Par_Gen>" + value + "</Par_Gen><Par_Gen/>", text("5"), absent,
         absent},
    };
    // A new temporary directory for each row, so no row sees a file left by another.
    for (const auto& c : cases) {
        TempDir dir;
        const auto file = dir / "ParGen.xml";
        // Comparing nullopt with "/" is false, so the "no file" row passes both branches and
        // leaves the path empty.
        if (c.bytes == "/")
            std::filesystem::create_directory(file);
        else if (c.bytes)
            Write_All(file, *c.bytes);
        // References to this row's expected values and to the policy objects, used only inside
        // this iteration.
        const struct {
            const char* reader;
            const ParGenPolicy& policy;
            const Outcome& expected;
        } readers[] = {{"dialog", ParGen_Dialog_Policy, c.dialog},
                       {"compiler", ParGen_Compiler_Policy, c.compiler},
                       {"GSD export", ParGen_Gsd_Policy, c.gsd}};
        for (const auto& r : readers)
            EXPECT_EQ(describe(readUnder(file, r.policy)), describe(r.expected)) << c.what << ", " << r.reader;
    }
}

TEST(ParGenPolicy, ErrorsNameTheFile)
{
    // One path serves all three cases, so each case must first clear what the one before left
    // there.
    TempDir dir;
    const auto file = dir / "ParGen.xml";
    const struct {
        const char* what;
        std::optional<std::string> bytes;
        const ParGenPolicy& policy;
        std::string message;
    } cases[] = {
        {"missing, for the GSD export", std::nullopt, ParGen_Gsd_Policy,
         "The file " + file.string() + " does not exist"},
        {"not well-formed", "<Par_Gen><A></B></Par_Gen>", ParGen_Compiler_Policy,
         "The file " + file.string() + " is not valid XML (Start-end tags mismatch at offset 14)"},
        {"a folder", "/", ParGen_Dialog_Policy, "The file " + file.string() + " cannot be read"},
    };
    for (const auto& c : cases) {
        // remove_all clears a file or a folder, so the folder case starts from an empty path and
        // not from the previous case's file.
        std::filesystem::remove_all(file);
        if (c.bytes == "/")
            std::filesystem::create_directory(file);
        else if (c.bytes)
            Write_All(file, *c.bytes);
        try {
            // The error is expected from the constructor alone, before any element is read.
            ParGenFile f(file, c.policy);
            // Reached only when the constructor threw nothing.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Error& e) {
            // The whole message is compared. Offset 14, counted from 0, is the B of </B> in the
            // case's bytes.
            EXPECT_EQ(std::string(e.what()), c.message) << c.what;
        }
    }
}

} // namespace
} // namespace fabrello::parameters
