/*
 * Checks how TCatalog_EnOcean reads an EEP profile XML into its tree of RORG, FUNC, TYPE and case
 * entries down to data fields, and how its Get_ lookups walk that tree. Each test builds a fresh
 * catalogue and feeds it either a fixture file or a small document that readBytes writes to a
 * scratch eep.xml. It then checks the List_ vectors, their parallel _SL display strings and the
 * lookups. Row tables drive most tests, so a new parsing rule is usually one more row. The rules
 * covered are number and title text conversion, which entries are dropped on failure, how a
 * failure reports upward, and how case ids are built for each RORG.
 */
#include "enocean/Catalog.h"

#include "TestSupport.h"
#include "base/Text.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace fabrello;
using namespace fabrello::enocean;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// Fixture files live in a catalog folder below the shared fixtures directory; the name is appended
// as given, so a misspelt fixture only shows up as a failed read.
std::filesystem::path catalogFixture(const std::string& name)
{
    return test::Fixtures_Dir() / "catalog" / name;
}

// Writes the bytes to a scratch eep.xml and reads it.
bool readBytes(TCatalog_EnOcean& cat, const std::string& bytes)
{
    TempDir dir;
    Write_All(dir / "eep.xml", bytes);
    return cat.Read_Cat_EnOcean_XML((dir / "eep.xml").string());
}

// One RORG / FUNC 0x01 / TYPE 0x01 holding the given cases.
std::string inType(const std::string& rorgNumber, const std::string& cases)
{
    // FUNC and TYPE are both numbered 1 in decimal, so lookups on these documents use FUNC 1 and
    // TYPE 1 with the given RORG number; the cases are spliced in unescaped, so callers must pass
    // well-formed markup.
    return "<profile><rorg><number>" + rorgNumber + "</number><title>R</title><func><number>1</number>"
           "<title>F</title><type><number>1</number><title>T</title>" + cases + "</type></func></rorg></profile>";
}

const TType& onlyType(const TCatalog_EnOcean& cat)
{
    // at() throws std::out_of_range if the RORG, FUNC or TYPE was dropped, so the test fails with
    // an exception instead of reading past the end.
    return *cat.List_Rorg.at(0)->List_Func.at(0)->List_Type.at(0);
}

// The whole catalogue as text, to compare reads of differently encoded files.
std::string dump(const TCatalog_EnOcean& cat)
{
    // Each level is indented one space deeper and prints its display string from the parent's _SL
    // list next to the parsed number, so a mismatch between display and number, or between _SL
    // order and List_ order, shows up in the text.
    std::ostringstream os;
    for (size_t r = 0; r < cat.List_Rorg.size(); ++r) {
        const TRorg& rorg = *cat.List_Rorg[r];
        os << cat.Rorg_SL[r] << " #" << rorg.FNumber << "\n";
        for (size_t f = 0; f < rorg.List_Func.size(); ++f) {
            const TFunc& func = *rorg.List_Func[f];
            os << " " << rorg.Func_SL[f] << " #" << func.FNumber << "\n";
            for (size_t t = 0; t < func.List_Type.size(); ++t) {
                const TType& type = *func.List_Type[t];
                os << "  " << func.Type_SL[t] << " #" << type.FNumber << "\n";
                for (size_t c = 0; c < type.List_Case.size(); ++c) {
                    const TCase& cs = *type.List_Case[c];
                    // Cases print id, offset and size separated by slashes, as in "1 -> Button
                    // pressed id 48/0/0".
                    os << "   " << type.Case_SL[c] << " id " << cs.FCaseId << "/" << cs.FCaseIdOffset << "/"
                       << cs.FCaseIdSize << "\n";
                    for (size_t d = 0; d < cs.List_DataField.size(); ++d) {
                        const TDataField& df = *cs.List_DataField[d];
                        // Shortcut, description and info sit between bars, so an empty free-text
                        // field shows as two bars side by side.
                        os << "    " << cs.DataField_SL[d] << " [" << df.FShortcut << "|" << df.FDescription
                           << "|" << df.FInfo << "]\n";
                    }
                }
            }
        }
    }
    return os.str();
}

} // namespace

TEST(Catalog, MissingOrBrokenFileLeavesAnEmptyCatalogue)
{
    TempDir dir;
    TCatalog_EnOcean cat;
    // A missing file reports false and names the problem in readError.
    EXPECT_FALSE(cat.Read_Cat_EnOcean_XML((dir / "nothing.xml").string()));
    EXPECT_NE(cat.readError().find("does not exist"), std::string::npos);
    EXPECT_TRUE(cat.List_Rorg.empty());
    EXPECT_TRUE(cat.Rorg_SL.empty());
    for (int32_t n : {0, 0xA5, 0xD2, 0xF6, -1})
        EXPECT_EQ(cat.Get_RorgNum_Index(n), -1);
    EXPECT_EQ(cat.Get_Rorg_Name_Str(0xF6), "");
    EXPECT_EQ(cat.Get_Func_Name_Str(0xF6, 2), "");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xF6, 2, 1, 0), "");
    EXPECT_EQ(cat.Get_CaseObj(0xF6, 2, 1, 0), nullptr);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 0, "Energy bow"), -1);

    // A parse error adds nothing, even where the broken part comes late.
    TCatalog_EnOcean broken;
    // The second rorg is never closed, so the document is malformed; the complete first RORG must
    // still not be kept.
    EXPECT_FALSE(readBytes(broken, "<profile><rorg><number>0xF6</number><title>R</title></rorg><rorg>"));
    EXPECT_TRUE(broken.List_Rorg.empty());
    // The parse error text is expected to name an offset into the input.
    EXPECT_NE(broken.readError().find("offset"), std::string::npos);

    // Neither is a folder or a device of that name (the parser would be asked
    // to allocate for a bogus size, or read for ever).
    for (const std::string& notAFile : {dir.path().string(), std::string("/dev/zero")}) {
        TCatalog_EnOcean other;
        EXPECT_FALSE(other.Read_Cat_EnOcean_XML(notAFile)) << notAFile;
        EXPECT_TRUE(other.List_Rorg.empty());
        // Folders and devices share one message, so the check runs before the parser sees any
        // bytes.
        EXPECT_NE(other.readError().find("is not a file"), std::string::npos) << other.readError();
    }
}

// A new read clears what an earlier read loaded, even when the new read fails because its file is
// missing.
TEST(Catalog, ReadingAgainStartsFromEmpty)
{
    TCatalog_EnOcean cat;
    ASSERT_TRUE(cat.Read_Cat_EnOcean_XML(catalogFixture("eep_export_utf8.xml").string()));
    ASSERT_FALSE(cat.List_Rorg.empty());
    TempDir dir;
    EXPECT_FALSE(cat.Read_Cat_EnOcean_XML((dir / "gone.xml").string()));
    EXPECT_TRUE(cat.List_Rorg.empty());
    EXPECT_TRUE(cat.Rorg_SL.empty());
}

// RORGs are searched only under a profile document element or a profile that is a direct child of
// an eep document element. A deeper profile, or an eep with no profile, gives an empty catalogue
// that still reports success. When eep holds two profiles only the first is read, so the second
// one's two empty rorg elements never appear.
TEST(Catalog, DocumentElementDecidesWhereTheProfileIs)
{
    struct Row {
        const char* xml;
        bool report;
        size_t rorgs;
    };
    const std::string rorg = "<rorg><number>0xF6</number><title>RPS</title></rorg>";
    const Row rows[] = {
        {"<profile/>", true, 0},
        {"<other><profile><rorg><number>1</number></rorg></profile></other>", true, 0},
        {"<eep version=\"2.6\"/>", true, 0},
        {"<eep><x><profile><rorg><number>1</number></rorg></profile></x></eep>", true, 0},
        {"<!-- leading comment --><profile><rorg><number>1</number></rorg></profile>", true, 1},
        {"<eep><profile><rorg><number>1</number></rorg></profile><profile><rorg/><rorg/></profile></eep>", true, 1},
        // Only direct children of the profile are RORGs.
        {"<profile><teachin><rorg><number>1</number></rorg></teachin></profile>", true, 0},
        {"<profile><Rorg><number>1</number></Rorg></profile>", true, 0},
    };
    // Each row gets its own catalogue so that no earlier read can leak RORGs into the count.
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        EXPECT_EQ(readBytes(cat, row.xml), row.report) << row.xml;
        EXPECT_EQ(cat.List_Rorg.size(), row.rorgs) << row.xml;
        EXPECT_EQ(cat.Rorg_SL.size(), row.rorgs) << row.xml;
    }
}

// Number text may have leading blanks and a 0x, x or $ hex prefix, or be signed decimal. Text the
// conversion rejects becomes 0: bare hex such as F6, a trailing blank, an empty string, or a value
// past 32 bits. Values are stored as int32_t, so 0xFFFFFFFF reads as -1 and displays back as
// 0xFFFFFFFF.
TEST(Catalog, NumberTextsAndDisplayStrings)
{
    struct Row {
        const char* text;
        int32_t number;
        const char* display;
    };
    // Displays use at least two uppercase hex digits: 5 shows as 0x05, while 419 needs three and
    // shows as 0x1A3.
    const Row rows[] = {
        {"0xD2", 210, "0xD2 : Title"},      {"  0xF6", 246, "0xF6 : Title"},   {"$f6", 246, "0xF6 : Title"},
        {"   246", 246, "0xF6 : Title"},    {"xA5", 165, "0xA5 : Title"},      {"5", 5, "0x05 : Title"},
        {"0x1A3", 419, "0x1A3 : Title"},    {"F6", 0, "0x00 : Title"},         {"246 ", 0, "0x00 : Title"},
        {"", 0, "0x00 : Title"},            {"0xFFFFFFFF", -1, "0xFFFFFFFF : Title"},
        {"-1", -1, "0xFFFFFFFF : Title"},   {"2147483648", 0, "0x00 : Title"}, {"0x100000000", 0, "0x00 : Title"},
        {"<![CDATA[0x10]]>", 16, "0x10 : Title"},
    };
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        std::string xml = std::string("<profile><rorg><number>") + row.text
                          + "</number><title>Title</title></rorg></profile>";
        ASSERT_TRUE(readBytes(cat, xml)) << row.text;
        ASSERT_EQ(cat.List_Rorg.size(), 1u) << row.text;
        EXPECT_EQ(cat.List_Rorg[0]->FNumber, row.number) << row.text;
        EXPECT_EQ(cat.Rorg_SL[0], row.display) << row.text;
    }

    // A missing number or title stays 0 / empty; the first element of a name counts.
    TCatalog_EnOcean cat;
    // The first rorg has no children at all; the second gives title before number and repeats
    // both, and only the first number 7 and the first title A are used.
    ASSERT_TRUE(readBytes(cat, "<profile><rorg/><rorg><title>A</title><number>7</number><number>8</number>"
                               "<title>B</title></rorg></profile>"));
    ASSERT_EQ(cat.Rorg_SL.size(), 2u);
    EXPECT_EQ(cat.Rorg_SL[0], "0x00 : ");
    EXPECT_EQ(cat.Rorg_SL[1], "0x07 : A");
}

TEST(Catalog, TitleTextMustBeOneTextNode)
{
    // A RORG whose title cannot be read fails and is dropped; as the last RORG it
    // also makes the read report false.
    struct Row {
        const char* content;
        bool readable;
        const char* title;
    };
    // Entity references and a lone CDATA section each count as one text node; any element or
    // comment, and text mixed with CDATA, does not.
    const Row rows[] = {
        {"Plain", true, "Plain"},
        {"", true, ""},
        {"a &amp; b", true, "a & b"},
        {"<![CDATA[a <b> c]]>", true, "a <b> c"},
        {"<br/>", false, ""},
        {"a<br/>b", false, ""},
        {"<!-- note -->", false, ""},
        {"a<!-- note -->", false, ""},
        {"a<![CDATA[b]]>", false, ""},
        {"<![CDATA[a]]>b", false, ""},
        {"<b/>a", false, ""},
        {"<!-- note -->a", false, ""},
    };
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        std::string xml = std::string("<profile><rorg><number>1</number><title>") + row.content
                          + "</title></rorg></profile>";
        EXPECT_EQ(readBytes(cat, xml), row.readable) << row.content;
        ASSERT_EQ(cat.List_Rorg.size(), row.readable ? 1u : 0u) << row.content;
        if (row.readable) {
            EXPECT_EQ(cat.List_Rorg[0]->FTitle, row.title) << row.content;
        }
    }

    // Self-closing elements read as empty text; an unreadable number fails like a title.
    TCatalog_EnOcean cat;
    // The first RORG reads from empty self-closing elements; the second fails on its number and,
    // being last, makes the read report false while the first stays listed.
    EXPECT_FALSE(readBytes(cat, "<profile><rorg><number/><title/></rorg><rorg><number>1<x/></number></rorg></profile>"));
    ASSERT_EQ(cat.List_Rorg.size(), 1u);
    EXPECT_EQ(cat.Rorg_SL[0], "0x00 : ");
}

TEST(Catalog, DataFieldRules)
{
    struct Row {
        const char* body;
        bool listed;
        const char* display;
        const char* shortcut;
        const char* description;
        const char* info;
    };
    // The first row shows a complete field; a reserved child, empty or holding text, keeps the
    // field out of both lists.
    const Row rows[] = {
        {"<data>Temp</data><shortcut>TMP</shortcut><description>Temperature</description><info>linear</info>"
         "<bitoffs>16</bitoffs><bitsize>8</bitsize>",
         true, "Temp : 16, 8", "TMP", "Temperature", "linear"},
        {"<reserved/><data>Temp</data><bitoffs>0</bitoffs><bitsize>8</bitsize>", false, "", "", "", ""},
        {"<data>Temp</data><reserved>no</reserved>", false, "", "", "", ""},
        // Free text with markup reads as empty; the field stays.
        {"<data>Temp</data><description>Line 1<br/>Line 2</description><info>x<!-- c --></info>", true,
         "Temp : 0, 0", "", "", ""},
        {"<data>Temp</data><description><![CDATA[raw]]></description><info><b>bold</b></info>", true,
         "Temp : 0, 0", "", "", ""},
        {"<data>Temp</data><description><!-- c -->text</description><info><b/>text</info>", true, "Temp : 0, 0", "",
         "", ""},
        // Markup in the name, the shortcut or a number drops the field.
        {"<data>Temp<unit>C</unit></data><bitoffs>1</bitoffs>", false, "", "", "", ""},
        {"<data>Temp</data><shortcut>T<b/></shortcut>", false, "", "", "", ""},
        {"<data>Temp</data><bitsize>8<!-- bits --></bitsize>", false, "", "", "", ""},
        // Number texts follow the shared conversion; the first element of a name counts.
        {"<data>Temp</data><bitoffs> 0x10</bitoffs><bitsize>8 </bitsize>", true, "Temp : 16, 0", "", "", ""},
        {"<data>A</data><data>B</data><bitoffs>3</bitoffs><bitoffs>4</bitoffs>", true, "A : 3, 0", "", "", ""},
        {"<bitoffs>-4</bitoffs><bitsize>$1F</bitsize>", true, " : -4, 31", "", "", ""},
        {"<data><![CDATA[A&B]]></data><range><min>0</min></range><enum><item><value>x</value></item></enum>", true,
         "A&B : 0, 0", "", "", ""},
    };
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        // Each probed field is followed by a plain field named Last, so the list length tells the
        // outcome: two entries when the probe is kept, one when it is dropped. The display is
        // "data : bitoffs, bitsize", with 0 for a missing number.
        std::string xml = inType("0xA5", std::string("<case><title>C</title><datafield>") + row.body
                                             + "</datafield><datafield><data>Last</data></datafield></case>");
        // A dropped field never fails its case.
        ASSERT_TRUE(readBytes(cat, xml)) << row.body;
        // Only the first case of the single TYPE is probed.
        const TCase& c = *onlyType(cat).List_Case.at(0);
        ASSERT_EQ(c.List_DataField.size(), row.listed ? 2u : 1u) << row.body;
        ASSERT_EQ(c.DataField_SL.size(), c.List_DataField.size()) << row.body;
        // Last must come through whatever happened to the probed field, so dropping one field
        // never disturbs a sibling.
        EXPECT_EQ(c.DataField_SL.back(), "Last : 0, 0");
        if (!row.listed)
            continue;
        const TDataField& f = *c.List_DataField[0];
        EXPECT_EQ(c.DataField_SL[0], row.display) << row.body;
        EXPECT_EQ(f.FShortcut, row.shortcut) << row.body;
        EXPECT_EQ(f.FDescription, row.description) << row.body;
        EXPECT_EQ(f.FInfo, row.info) << row.body;
    }
}

TEST(Catalog, CaseListAndDisplayNumbering)
{
    TCatalog_EnOcean cat;
    // The second case's title holds markup, so that case is dropped; the self-closing case and the
    // case without a title are kept with empty titles.
    ASSERT_TRUE(readBytes(cat, inType("0xA5", "<case><title>First</title></case>"
                                              "<case><title>Dropped<br/></title></case>"
                                              "<case/>"
                                              "<case><description>no title</description></case>")));
    const TType& t = onlyType(cat);
    ASSERT_EQ(t.List_Case.size(), 3u);
    // Numbered by the count of kept cases: the dropped one leaves no gap.
    EXPECT_EQ(t.Case_SL, (std::vector<std::string>{"1 -> First", "2 -> ", "3 -> "}));
    EXPECT_EQ(t.List_Case[1]->FTitle, "");

    // Case lookups take the 0-based list position, not the 1-based display number; -1 and
    // positions past the end give an empty name or nullptr.
    EXPECT_EQ(cat.Get_Case_Name_Str(0xA5, 1, 1, 0), "1 -> First");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xA5, 1, 1, 1), "2 -> ");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xA5, 1, 1, -1), "");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xA5, 1, 1, 3), "");
    EXPECT_EQ(cat.Get_CaseObj(0xA5, 1, 1, 3), nullptr);
    EXPECT_EQ(cat.Get_CaseObj(0xA5, 1, 1, -1), nullptr);
    // Position 2 holds the case that had only a description.
    EXPECT_EQ(cat.Get_CaseObj(0xA5, 1, 1, 2), t.List_Case[2].get());
}

// Within a condition, 0xF6 cases build FCaseId from statusfield children, 0xD2 cases copy value,
// offset and size from datafield children, and 0xA5 cases leave all three at 0 without reading the
// condition at all.
TEST(Catalog, CaseIdentification)
{
    // full gives a statusfield with value, offset and size; sf and df wrap any children, so rows
    // can leave numbers out.
    auto sf = [](const std::string& inner) { return "<statusfield>" + inner + "</statusfield>"; };
    auto full = [&](int value, int offs, int size) {
        return sf("<value>" + std::to_string(value) + "</value><bitoffs>" + std::to_string(offs)
                  + "</bitoffs><bitsize>" + std::to_string(size) + "</bitsize>");
    };
    auto df = [](const std::string& inner) { return "<datafield>" + inner + "</datafield>"; };
    struct Row {
        const char* what;
        std::string rorg;
        std::string body; // the case's children after its title
        bool kept;
        int32_t id, offset, size;
    };
    // For 0xF6 the expected ids fit each value, taken mod 256, shifted left by 7 minus its bit
    // offset, and added only once a bit size has been seen. Value 1 at offset 2 gives 32 and at
    // offset 3 gives 16, 48 together. Value, size and offset carry from one statusfield to the
    // next. Offset 8 makes the shift -1, which wraps to bit 31 and gives INT32_MIN. A second
    // condition restarts the sum at 0 but keeps the earlier value and size, so offset 3 alone adds
    // 16.
    const Row rows[] = {
        {"two status bits", "0xF6", "<condition>" + full(1, 2, 1) + full(1, 3, 1) + "</condition>", true, 48, 0, 0},
        {"value 0 adds nothing", "0xF6", "<condition>" + full(1, 2, 1) + full(0, 3, 1) + "</condition>", true, 32,
         0, 0},
        {"size and shift carry over", "0xF6",
         "<condition>" + full(1, 2, 1) + sf("<value>1</value><bitoffs>3</bitoffs>") + sf("<value>2</value>")
             + "</condition>",
         true, 32 + 16 + 2 * 16, 0, 0},
        {"value carries over", "0xF6",
         "<condition>" + full(3, 6, 2) + sf("<bitoffs>7</bitoffs>") + "</condition>", true, 6 + 3, 0, 0},
        {"no size yet adds nothing", "0xF6",
         "<condition>" + sf("<value>1</value><bitoffs>2</bitoffs>") + full(1, 3, 1) + "</condition>", true, 16, 0, 0},
        {"value taken modulo 256", "0xF6", "<condition>" + full(0x101, 7, 1) + "</condition>", true, 1, 0, 0},
        {"value 256 is 0", "0xF6", "<condition>" + full(256, 7, 1) + "</condition>", true, 0, 0, 0},
        {"offset past the byte wraps the shift", "0xF6", "<condition>" + full(1, 8, 1) + "</condition>", true,
         INT32_MIN, 0, 0},
        {"statusfield outside the condition", "0xF6", full(1, 2, 1) + "<condition/>", true, 0, 0, 0},
        {"a second condition starts again", "0xF6",
         "<condition>" + full(1, 2, 1) + "</condition><condition>" + sf("<bitoffs>3</bitoffs>") + "</condition>",
         true, 16, 0, 0},
        {"data fields do not count for 0xF6", "0xF6",
         "<condition>" + df("<value>1</value><bitoffs>4</bitoffs><bitsize>4</bitsize>") + "</condition>", true, 0,
         0, 0},
        {"0xD2 data field", "0xD2",
         "<condition>" + df("<value>1</value><bitoffs>4</bitoffs><bitsize>4</bitsize>") + "</condition>", true, 1,
         4, 4},
        {"0xD2 takes each value only when present", "0xD2",
         "<condition>" + df("<value>3</value><bitoffs>4</bitoffs><bitsize>4</bitsize>") + df("<value>0x0A</value>")
             + "</condition>",
         true, 10, 4, 4},
        {"status fields do not count for 0xD2", "0xD2", "<condition>" + full(1, 2, 1) + "</condition>", true, 0, 0,
         0},
        {"0xA5 ignores its condition", "0xA5",
         "<condition>" + full(1, 2, 1) + df("<value>1</value><bitoffs>4</bitoffs><bitsize>4</bitsize>")
             + "</condition>",
         true, 0, 0, 0},
        {"unreadable status value fails the case", "0xF6", "<condition>" + sf("<value>1<b/></value>") + "</condition>",
         false, 0, 0, 0},
        {"unreadable 0xD2 offset fails the case", "0xD2",
         "<condition>" + df("<bitoffs><!-- x --></bitoffs>") + "</condition>", false, 0, 0, 0},
        {"0xA5 never reads its condition", "0xA5", "<condition>" + sf("<value>1<b/></value>") + "</condition>",
         true, 0, 0, 0},
    };
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        // Each probed case is followed by a case titled End, so a failing probe is dropped without
        // failing its TYPE and the read still reports true.
        ASSERT_TRUE(readBytes(cat, inType(row.rorg, "<case><title>Probe</title>" + row.body
                                                        + "</case><case><title>End</title></case>")))
            << row.what;
        const TType& t = onlyType(cat);
        ASSERT_EQ(t.List_Case.size(), row.kept ? 2u : 1u) << row.what;
        if (!row.kept)
            continue;
        const TCase& c = *t.List_Case[0];
        EXPECT_EQ(c.FCaseId, row.id) << row.what;
        EXPECT_EQ(c.FCaseIdOffset, row.offset) << row.what;
        EXPECT_EQ(c.FCaseIdSize, row.size) << row.what;
    }
}

// Each level reports the result of its last child. A failing TYPE stays in its FUNC, but a FUNC or
// RORG that reports failure is removed. A failing last TYPE therefore removes its FUNC, and a
// failing last FUNC removes its RORG together with that RORG's good FUNCs. The read as a whole
// reports what the last RORG reported.
TEST(Catalog, ReportsTravelUpAndDropFailingEntries)
{
    const std::string good = "<case><title>Good</title></case>";
    const std::string bad = "<case><title>Bad<br/></title></case>";
    auto type = [](int n, const std::string& cases) {
        return "<type><number>" + std::to_string(n) + "</number><title>T</title>" + cases + "</type>";
    };
    auto func = [](int n, const std::string& types) {
        return "<func><number>" + std::to_string(n) + "</number><title>F</title>" + types + "</func>";
    };
    auto rorg = [](int n, const std::string& funcs) {
        return "<rorg><number>" + std::to_string(n) + "</number><title>R</title>" + funcs + "</rorg>";
    };
    struct Row {
        const char* what;
        std::string xml;
        bool report;
        std::string shape; // RORG:FUNC.FUNC... with each TYPE's case count
    };
    // "1:1(11) " is RORG 1 holding FUNC 1, whose two TYPEs keep one case each; an empty RORG shows
    // as "2: ".
    auto shape = [](const TCatalog_EnOcean& cat) {
        std::string s;
        for (const auto& r : cat.List_Rorg) {
            s += std::to_string(r->FNumber) + ":";
            for (const auto& f : r->List_Func) {
                s += std::to_string(f->FNumber) + "(";
                for (const auto& t : f->List_Type)
                    s += std::to_string(t->List_Case.size());
                s += ")";
            }
            s += " ";
        }
        return s;
    };
    const Row rows[] = {
        {"failing last case drops FUNC and RORG",
         "<profile>" + rorg(1, func(1, type(1, good + bad))) + "</profile>", false, ""},
        {"a later good case saves everything",
         "<profile>" + rorg(1, func(1, type(1, bad + good))) + "</profile>", true, "1:1(1) "},
        {"a failing TYPE that is not the last stays",
         "<profile>" + rorg(1, func(1, type(1, good + bad) + type(2, good))) + "</profile>", true, "1:1(11) "},
        {"a failing FUNC that is not the last is dropped alone",
         "<profile>" + rorg(1, func(1, type(1, bad)) + func(2, type(1, good))) + "</profile>", true, "1:2(1) "},
        {"the last FUNC failing drops its RORG with the good FUNCs",
         "<profile>" + rorg(1, func(2, type(1, good)) + func(1, type(1, bad))) + rorg(2, "") + "</profile>", true,
         "2: "},
        {"the report is the last RORG's",
         "<profile>" + rorg(2, "") + rorg(1, func(1, type(1, bad))) + "</profile>", false, "2: "},
        {"an empty TYPE reports true", "<profile>" + rorg(1, func(1, type(1, bad) + type(2, ""))) + "</profile>",
         true, "1:1(00) "},
        {"an unreadable TYPE title fails its FUNC",
         "<profile>" + rorg(1, func(1, type(1, good) + "<type><title>x<b/></title>" + good + "</type>"))
             + rorg(2, "") + "</profile>",
         true, "2: "},
        {"a failing FUNC title drops it",
         "<profile>" + rorg(1, "<func><title><i/></title></func>" + func(2, "")) + "</profile>", true, "1:2() "},
        {"a failing RORG number drops it", "<profile><rorg><number>1<i/></number></rorg>" + rorg(3, "") + "</profile>",
         true, "3: "},
    };
    for (const Row& row : rows) {
        TCatalog_EnOcean cat;
        EXPECT_EQ(readBytes(cat, row.xml), row.report) << row.what;
        EXPECT_EQ(shape(cat), row.shape) << row.what;
        // Whatever is dropped, every List_ vector and its _SL list must stay the same length, so
        // that positions in one match positions in the other.
        EXPECT_EQ(cat.Rorg_SL.size(), cat.List_Rorg.size()) << row.what;
        for (const auto& r : cat.List_Rorg) {
            EXPECT_EQ(r->Func_SL.size(), r->List_Func.size()) << row.what;
            for (const auto& f : r->List_Func) {
                EXPECT_EQ(f->Type_SL.size(), f->List_Type.size()) << row.what;
                for (const auto& t : f->List_Type)
                    EXPECT_EQ(t->Case_SL.size(), t->List_Case.size()) << row.what;
            }
        }
    }
}

TEST(Catalog, TrapFileEntriesAndLookups)
{
    TCatalog_EnOcean cat;
    // The last RORG fails (last case of its last FUNC), so the read reports false
    // but keeps everything before it.
    EXPECT_FALSE(cat.Read_Cat_EnOcean_XML(catalogFixture("traps.xml").string()));
    // Two of the four RORGs share the number 0xF6, and each keeps its own title.
    EXPECT_EQ(cat.Rorg_SL, (std::vector<std::string>{"0xD2 : VLD Telegram", "0xF6 : RPS Telegram",
                                                     "0xF6 : RPS Telegram, second block", "0xA5 : 4BS Telegram"}));

    const TRorg& d2 = *cat.List_Rorg[0];
    // A FUNC number above 0xFF displays with as many hex digits as it needs.
    EXPECT_EQ(d2.Func_SL, (std::vector<std::string>{"0x01 : Electronic switches and dimmers", "0x1A3 : Wide function"}));
    EXPECT_EQ(cat.Get_RorgNum_Index(210), 0);
    EXPECT_EQ(cat.Get_FuncNum_Index(0xD2, 0x1A3), 1);
    EXPECT_EQ(cat.Get_Func_Name_Str(0xD2, 0x1A3), "0x1A3 : Wide function");
    const TType& d2Type = *d2.List_Func[0]->List_Type[0];
    // The second case has no title but is kept and numbered.
    EXPECT_EQ(d2Type.Case_SL, (std::vector<std::string>{"1 -> Actuator Set Output", "2 -> "}));
    const TCase& setOutput = *d2Type.List_Case[0];
    EXPECT_EQ(setOutput.DataField_SL, (std::vector<std::string>{"Command ID : 4, 4", "I/O channel : 11, 5"}));
    EXPECT_EQ(setOutput.List_DataField[0]->FDescription, "");
    EXPECT_EQ(setOutput.List_DataField[1]->FShortcut, "I/O");
    EXPECT_EQ(setOutput.List_DataField[1]->FInfo, "");
    EXPECT_EQ(setOutput.FCaseId, 1);
    EXPECT_EQ(d2Type.List_Case[1]->FCaseId, 4);

    // Case identification as the image compiler fetches it.
    const TCase* pressed = cat.Get_CaseObj(0xF6, 2, 1, 0);
    ASSERT_NE(pressed, nullptr);
    EXPECT_EQ(pressed->FCaseId, 48);
    EXPECT_EQ(cat.Get_CaseObj(0xF6, 2, 1, 1)->FCaseId, 32);
    // A 0xA5 case keeps id, offset and size at 0.
    const TCase* temperature = cat.Get_CaseObj(0xA5, 2, 5, 0);
    ASSERT_NE(temperature, nullptr);
    EXPECT_EQ(temperature->FCaseId, 0);
    EXPECT_EQ(temperature->FCaseIdOffset, 0);
    EXPECT_EQ(temperature->FCaseIdSize, 0);

    // A TYPE whose last case failed stays when it is not its FUNC's last.
    EXPECT_EQ(cat.Get_TypeNum_Index(0xF6, 3, 1), 0);
    EXPECT_EQ(cat.Get_Case_Name_Str(0xF6, 3, 1, 0), "1 -> Kept");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xF6, 3, 1, 1), "");
    // The trailing blank makes the TYPE number 0.
    EXPECT_EQ(cat.Get_TypeNum_Index(0xA5, 2, 6), -1);
    EXPECT_EQ(cat.Get_Type_Name_Str(0xA5, 2, 0), "0x00 : Trailing blank");
    // The dropped second 0xA5 block left nothing behind.
    EXPECT_EQ(cat.Get_Func_Name_Str(0xA5, 0x20), "");
    EXPECT_EQ(cat.Get_Type_Name_Str(0xA5, 2, 0x30), "");

    // Repeated numbers: the index lookups stop at the first 0xF6 block, the
    // object and name lookups go on to the second.
    EXPECT_EQ(cat.Get_RorgNum_Index(0xF6), 1);
    EXPECT_EQ(cat.Get_Rorg_Name_Str(0xF6), "0xF6 : RPS Telegram");
    // FUNC 0x10 exists only in the second 0xF6 block, so its index lookup fails while its name
    // lookup finds it.
    EXPECT_EQ(cat.Get_FuncNum_Index(0xF6, 0x10), -1);
    EXPECT_EQ(cat.Get_Func_Name_Str(0xF6, 0x10), "0x10 : Window Handle");
    EXPECT_EQ(cat.Get_TypeNum_Index(0xF6, 0x10, 0), -1);
    EXPECT_EQ(cat.Get_Type_Name_Str(0xF6, 0x10, 0), "0x00 : Window Handle");
    EXPECT_EQ(cat.Get_Func_Name_Str(0xF6, 2), "0x02 : Rocker Switch, 2 Rocker");
    EXPECT_EQ(cat.Get_TypeNum_Index(0xF6, 2, 4), -1);
    EXPECT_EQ(cat.Get_Type_Name_Str(0xF6, 2, 4), "0x04 : Only in the second block");
    // The object lookup returns the case held in the third RORG, which is the second 0xF6 block.
    EXPECT_EQ(cat.Get_CaseObj(0xF6, 2, 4, 0), cat.List_Rorg[2]->List_Func[0]->List_Type[0]->List_Case[0].get());
    EXPECT_EQ(cat.Get_Case_Name_Str(0xF6, 2, 4, 0), "1 -> Reachable by object lookup");
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 4, 0, "Key"), -1);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 0x10, 0, 0, "Window handle"), -1);
    // Data field names must match exactly: letter case and a trailing blank both matter, and a
    // case position with no case gives -1.
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 1, "Energy bow"), 0);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 1, "energy bow"), -1);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 1, "Energy bow "), -1);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 2, "Energy bow"), -1);
    EXPECT_EQ(cat.Get_DataField_Index(0xD2, 1, 0, 0, "I/O channel"), 1);
    EXPECT_EQ(cat.Get_DataField_Index(0xD2, 1, 0, 0, "Output value"), -1);
}

// Get_DataField_Index searches the first TYPE with the requested number that has the requested
// case position. The first TYPE numbered 1 holds only case 0, so case 0 searches there and never
// reaches B in the second TYPE, while cases 1 and 2 are found only in the second.
TEST(Catalog, DataFieldLookupPicksTheFirstTypeWithThatCase)
{
    // Two TYPEs numbered 1 in one FUNC: the first has one case, the second three.
    TCatalog_EnOcean cat;
    // None of these entries has a title, and the document still reads with success.
    ASSERT_TRUE(readBytes(cat, "<profile><rorg><number>0xA5</number><func><number>2</number>"
                               "<type><number>1</number><case><datafield><data>A</data></datafield></case></type>"
                               "<type><number>1</number>"
                               "<case><datafield><data>B</data></datafield></case>"
                               "<case/>"
                               "<case><datafield><data>X</data></datafield><datafield><data>C</data></datafield>"
                               "</case></type>"
                               "</func></rorg></profile>"));
    struct Row {
        int32_t caseNum;
        const char* data;
        int expected;
    };
    const Row rows[] = {
        {0, "A", 0}, {0, "B", -1}, // case 0 exists in the first TYPE: only it is searched
        {2, "C", 1}, {2, "X", 0}, {1, "A", -1}, {3, "C", -1}, {-1, "A", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cat.Get_DataField_Index(0xA5, 2, 1, row.caseNum, row.data), row.expected)
            << row.caseNum << " " << row.data;
    // The index lookup still returns the first TYPE numbered 1.
    EXPECT_EQ(cat.Get_TypeNum_Index(0xA5, 2, 1), 0);
    // Case 2 exists only in the second TYPE, so the object lookup goes on to it.
    EXPECT_EQ(cat.Get_CaseObj(0xA5, 2, 1, 2)->List_DataField[1]->FData, "C");
    EXPECT_EQ(cat.Get_Case_Name_Str(0xA5, 2, 1, 1), "2 -> ");
    // A FUNC or RORG number that is not in the catalogue gives -1.
    EXPECT_EQ(cat.Get_DataField_Index(0xA5, 3, 1, 0, "A"), -1);
    EXPECT_EQ(cat.Get_DataField_Index(0xF6, 2, 1, 0, "A"), -1);
}

TEST(Catalog, PublishedExportLayoutInEveryEncoding)
{
    // The same catalogue saved as UTF-8, UTF-16LE and UTF-16BE must give identical dumps, degree
    // signs included.
    TCatalog_EnOcean utf8;
    ASSERT_TRUE(utf8.Read_Cat_EnOcean_XML(catalogFixture("eep_export_utf8.xml").string()));
    // The expected text fixes titles, numbers, case ids and data field layout from the UTF-8
    // fixture and is the reference for the other two encodings.
    const std::string expected =
        "0xA5 : 4BS Telegram #165\n"
        " 0x02 : Temperature Sensors #2\n"
        "  0x05 : Temperature Sensor Range 0\u00B0C to +40\u00B0C #5\n"
        "   1 ->  id 0/0/0\n"
        "    Temperature : 16, 8 [TMP|Temperature (linear)|]\n"
        "    Learn Button : 28, 1 [LRNB|Learn button|]\n"
        "0xF6 : RPS Telegram #246\n"
        " 0x02 : Rocker Switch, 2 Rocker #2\n"
        "  0x01 : Light and Blind Control - Application Style 1 #1\n"
        "   1 -> Button pressed id 48/0/0\n"
        "    Rocker 1st action : 0, 3 [R1|Rocker 1st action|]\n"
        "    Energy bow : 3, 1 [EB|Energy bow|]\n"
        "    Rocker 2nd action : 4, 3 [R2|Rocker 2nd action|]\n"
        "    2nd action : 7, 0 [SA|2nd action|]\n"
        "   2 ->  id 32/0/0\n"
        "    Number of buttons pressed simultaneously : 0, 3 [R1||]\n"
        "    Energy bow : 3, 1 [EB||]\n"
        "  0x00 : Light and Blind Control - Application Style 2 #0\n";
    EXPECT_EQ(dump(utf8), expected);

    for (const char* name : {"eep_export_utf16le.xml", "eep_export_utf16be.xml"}) {
        TCatalog_EnOcean cat;
        EXPECT_TRUE(cat.Read_Cat_EnOcean_XML(catalogFixture(name).string())) << name;
        EXPECT_EQ(dump(cat), expected) << name;
    }
}

TEST(Catalog, Utf16WithoutDeclarationAndProfileRoot)
{
    // A bare profile document saved as UTF-16 by an editor: the byte-order mark decides.
    const std::string text = "<profile><rorg><number>0xD2</number><title>VLD \u00C4</title></rorg></profile>";
    // Utf8_To_Utf16 gives the UTF-16 code units, which are written after the byte-order mark, low
    // byte first for little endian and high byte first for big endian.
    std::u16string wide = Utf8_To_Utf16(text);
    std::string le = "\xFF\xFE", be = "\xFE\xFF";
    for (char16_t u : wide) {
        le += char(u & 0xFF);
        le += char(u >> 8);
        be += char(u >> 8);
        be += char(u & 0xFF);
    }
    for (const std::string& bytes : {le, be}) {
        TCatalog_EnOcean cat;
        ASSERT_TRUE(readBytes(cat, bytes));
        ASSERT_EQ(cat.Rorg_SL.size(), 1u);
        // The non-ASCII title comes back as UTF-8, the same as the source text.
        EXPECT_EQ(cat.Rorg_SL[0], "0xD2 : VLD \u00C4");
    }
}
