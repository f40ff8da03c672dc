// The catalogue shipped in resources/CAT_EnOcean/eep.xml, read as the program
// reads it. The device copies exactly the bits a data field names, so a field
// outside its telegram, two fields on the same bits or two cases the device
// cannot tell apart are wrong values for every user of that profile.
#include "enocean/Catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace fabrello::enocean;

namespace {

// One profile number triple: RORG, FUNC and TYPE.
struct Eep {
    int32_t rorg;
    int32_t func;
    int32_t type;
};

// Formats the triple as two uppercase hex digits each, joined by hyphens; for example 0xA5, 0x02,
// 0x05 gives "A5-02-05". A value above 0xFF prints more digits, and snprintf cuts the text to 15
// characters.
std::string eepName(int32_t rorg, int32_t func, int32_t type)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", rorg, func, type);
    return buf;
}

// The profiles the product promises.
std::vector<Eep> promisedProfiles()
{
    // Profiles listed one by one; the range calls below add the runs of TYPEs. Each entry must be
    // distinct, because a test compares this list's size with the number of TYPEs in the
    // catalogue.
    std::vector<Eep> list = {{0xF6, 0x02, 0x01}, {0xF6, 0x02, 0x02}, {0xF6, 0x03, 0x01}, {0xF6, 0x03, 0x02},
                             {0xF6, 0x04, 0x01}, {0xF6, 0x05, 0x01}, {0xF6, 0x10, 0x00}, {0xD5, 0x00, 0x01},
                             {0xA5, 0x02, 0x20}, {0xA5, 0x02, 0x30}, {0xA5, 0x09, 0x04}, {0xA5, 0x13, 0x01},
                             {0xA5, 0x20, 0x01}, {0xA5, 0x30, 0x01}, {0xA5, 0x38, 0x08}, {0xD2, 0x05, 0x00}};
    // Adds every TYPE from first to last, both ends included.
    auto range = [&list](int32_t rorg, int32_t func, int32_t first, int32_t last) {
        for (int32_t t = first; t <= last; ++t)
            list.push_back({rorg, func, t});
    };
    // 0x01 to 0x0B is eleven TYPEs. With the other runs, the calls add 80 entries to the 16 above,
    // 96 in all.
    range(0xA5, 0x02, 0x01, 0x0B);
    range(0xA5, 0x02, 0x10, 0x1B);
    range(0xA5, 0x04, 0x01, 0x03);
    range(0xA5, 0x06, 0x01, 0x03);
    range(0xA5, 0x07, 0x01, 0x03);
    range(0xA5, 0x08, 0x01, 0x03);
    range(0xA5, 0x10, 0x01, 0x0D);
    range(0xA5, 0x12, 0x00, 0x03);
    range(0xA5, 0x14, 0x01, 0x06);
    range(0xD2, 0x01, 0x00, 0x12);
    range(0xD2, 0x32, 0x00, 0x02);
    return list;
}

// Data length in bits a field of this profile must stay within: the fixed
// length of RPS, 1BS and 4BS telegrams, the longest message of a VLD profile.
int32_t dataLengthBits(int32_t rorg, int32_t func, int32_t type)
{
    switch (rorg) {
    case 0xF6:
    case 0xD5:
        return 8;
    case 0xA5:
        return 32;
    case 0xD2:
        if (func == 0x01)
            return 56; // external interface settings: 7 bytes
        if (func == 0x05)
            return 40; // set parameters: 5 bytes
        // For example, D2-32-02 gives 24 + 24 = 48 bits, room for its third channel at bits 32 to
        // 43.
        if (func == 0x32)
            return 24 + 12 * type; // one to three 12 bit current channels
        // An unknown VLD FUNC or RORG gives 0, which makes the layout test stop on that TYPE with
        // "no data length known".
        return 0;
    default:
        return 0;
    }
}

class ShippedCatalog : public ::testing::Test {
protected:
    // Runs once before the suite's tests. The result is kept in readOk, so each test can assert it
    // first instead of walking an empty or half-read catalogue.
    static void SetUpTestSuite()
    {
        catalog = new TCatalog_EnOcean;
        readOk = catalog->Read_Cat_EnOcean_XML(FABRELLO_SOURCE_DIR "/resources/CAT_EnOcean/eep.xml");
    }
    // Frees the shared catalogue after the last test of the suite.
    static void TearDownTestSuite()
    {
        delete catalog;
        catalog = nullptr;
    }

    // Calls fn(rorg, func, type, eepName) for every TYPE of the catalogue.
    template <typename Fn>
    static void forEachType(Fn fn)
    {
        // Walks the RORG, FUNC and TYPE lists in their stored order and hands each TYPE over with
        // its formatted number for failure messages.
        for (const auto& rorg : catalog->List_Rorg)
            for (const auto& func : rorg->List_Func)
                for (const auto& type : func->List_Type)
                    fn(*rorg, *func, *type, eepName(rorg->FNumber, func->FNumber, type->FNumber));
    }

    static const TType* findType(int32_t rorg, int32_t func, int32_t type)
    {
        // Each index is used as a position in the nested list of its parent. Any negative index
        // means the number is not there and gives nullptr.
        int r = catalog->Get_RorgNum_Index(rorg);
        int f = catalog->Get_FuncNum_Index(rorg, func);
        int t = catalog->Get_TypeNum_Index(rorg, func, type);
        if (r < 0 || f < 0 || t < 0)
            return nullptr;
        return catalog->List_Rorg[r]->List_Func[f]->List_Type[t].get();
    }

    static const TDataField* findField(int32_t rorg, int32_t func, int32_t type, int32_t caseNum,
                                       const std::string& data)
    {
        // Both the field index and the case object must be found; the index is then a position in
        // that case's field list.
        int i = catalog->Get_DataField_Index(rorg, func, type, caseNum, data);
        const TCase* c = catalog->Get_CaseObj(rorg, func, type, caseNum);
        if (i < 0 || !c)
            return nullptr;
        return c->List_DataField[i].get();
    }

    static TCatalog_EnOcean* catalog;
    static bool readOk;
};

TCatalog_EnOcean* ShippedCatalog::catalog = nullptr;
bool ShippedCatalog::readOk = false;

TEST_F(ShippedCatalog, EveryPromisedProfileIsPresentWithCasesAndFields)
{
    ASSERT_TRUE(readOk);
    for (const Eep& e : promisedProfiles()) {
        SCOPED_TRACE(eepName(e.rorg, e.func, e.type));
        const TType* type = findType(e.rorg, e.func, e.type);
        ASSERT_NE(type, nullptr);
        EXPECT_FALSE(type->FTitle.empty());
        ASSERT_FALSE(type->List_Case.empty()) << "a TYPE without cases offers nothing to choose";
        // Case_SL and DataField_SL are kept beside the object lists; equal sizes show that each
        // case and each field has its entry.
        EXPECT_EQ(type->Case_SL.size(), type->List_Case.size());
        for (const auto& c : type->List_Case) {
            EXPECT_FALSE(c->FTitle.empty());
            EXPECT_FALSE(c->List_DataField.empty()) << c->FTitle;
            EXPECT_EQ(c->DataField_SL.size(), c->List_DataField.size());
        }
    }
    // Nothing but the promised profiles and nothing dropped on the way: every
    // entry of the file made it into the lists.
    size_t types = 0;
    forEachType([&types](const TRorg&, const TFunc&, const TType&, const std::string&) { ++types; });
    // Together with the lookups above, equal counts mean the catalogue holds exactly the promised
    // TYPEs, since the promised list has no repeats.
    EXPECT_EQ(types, promisedProfiles().size());
    // The RORG list must keep this order and these display texts.
    EXPECT_EQ(catalog->Rorg_SL, (std::vector<std::string>{"0xF6 : RPS Telegram", "0xD5 : 1BS Telegram",
                                                          "0xA5 : 4BS Telegram", "0xD2 : VLD Telegram"}));
}

TEST_F(ShippedCatalog, NoNumberRepeatsAtAnyLevel)
{
    ASSERT_TRUE(readOk);
    std::set<int32_t> rorgs;
    for (const auto& rorg : catalog->List_Rorg) {
        EXPECT_TRUE(rorgs.insert(rorg->FNumber).second) << "RORG " << rorg->FNumber;
        // A fresh set per RORG and per FUNC. The same FUNC number may appear under two RORGs and
        // the same TYPE under two FUNCs, but never twice under one parent.
        std::set<int32_t> funcs;
        for (const auto& func : rorg->List_Func) {
            EXPECT_TRUE(funcs.insert(func->FNumber).second) << "FUNC " << func->FNumber;
            std::set<int32_t> types;
            for (const auto& type : func->List_Type)
                EXPECT_TRUE(types.insert(type->FNumber).second)
                    << eepName(rorg->FNumber, func->FNumber, type->FNumber);
        }
    }
}

TEST_F(ShippedCatalog, DataFieldsLieInsideTheTelegramAndNeverShareBits)
{
    ASSERT_TRUE(readOk);
    forEachType([](const TRorg& rorg, const TFunc& func, const TType& type, const std::string& eep) {
        const int32_t length = dataLengthBits(rorg.FNumber, func.FNumber, type.FNumber);
        // An ASSERT inside the lambda only leaves the lambda, so the walk goes on with the next
        // TYPE.
        ASSERT_GT(length, 0) << eep << ": no data length known";
        for (const auto& c : type.List_Case) {
            SCOPED_TRACE(eep + " " + c->FTitle);
            std::vector<std::pair<int32_t, int32_t>> spans;
            std::set<std::string> names;
            for (const auto& f : c->List_DataField) {
                EXPECT_FALSE(f->FData.empty());
                EXPECT_FALSE(f->FShortcut.empty()) << f->FData;
                EXPECT_GE(f->FBitOffs, 0) << f->FData;
                EXPECT_GT(f->FBitSize, 0) << f->FData;
                // The field's last bit must lie within the length; for example, a 4BS field at bit
                // 24 may be at most 8 bits wide.
                EXPECT_LE(f->FBitOffs + f->FBitSize, length) << f->FData;
                // A configured variable names its field by FData: a repeat would hide the second field.
                EXPECT_TRUE(names.insert(f->FData).second) << f->FData;
                spans.emplace_back(f->FBitOffs, f->FBitSize);
            }
            // Sorted by offset, then by size, each field must end at or before the next one
            // starts. (16, 8) ends at 24, so a next field at 24 passes and one at 23 fails.
            std::sort(spans.begin(), spans.end());
            for (size_t i = 1; i < spans.size(); ++i)
                EXPECT_LE(spans[i - 1].first + spans[i - 1].second, spans[i].first)
                    << "field at bit " << spans[i].first << " overlaps the one at bit " << spans[i - 1].first;
            // Every 4BS case needs a one-bit "LRN Bit" at bit 28. If the name repeats, the last
            // one found is checked, though the name check above already fails that case.
            if (rorg.FNumber == 0xA5) {
                int lrn = -1;
                for (size_t i = 0; i < c->List_DataField.size(); ++i)
                    if (c->List_DataField[i]->FData == "LRN Bit")
                        lrn = static_cast<int>(i);
                ASSERT_GE(lrn, 0) << "4BS case without LRN bit";
                EXPECT_EQ(c->List_DataField[lrn]->FBitOffs, 28);
                EXPECT_EQ(c->List_DataField[lrn]->FBitSize, 1);
            }
        }
    });
}

TEST_F(ShippedCatalog, DeviceCanTellEveryRpsAndVldCaseApart)
{
    ASSERT_TRUE(readOk);
    forEachType([](const TRorg& rorg, const TFunc&, const TType& type, const std::string& eep) {
        // One set per TYPE, so case identifiers need to differ only among the cases of the same
        // TYPE.
        std::set<std::tuple<int32_t, int32_t, int32_t>> ids;
        for (const auto& c : type.List_Case) {
            SCOPED_TRACE(eep + " " + c->FTitle);
            const auto id = std::make_tuple(c->FCaseId, c->FCaseIdOffset, c->FCaseIdSize);
            // Only RPS and VLD cases carry an identifier; a 4BS TYPE with several
            // cases (direction, gateway command) leaves the choice to the user.
            if (rorg.FNumber == 0xF6 || rorg.FNumber == 0xD2) {
                EXPECT_TRUE(ids.insert(id).second) << "case identifier repeats within the TYPE";
            }
            if (rorg.FNumber == 0xF6) {
                // Only the status bits T21 (0x20) and NU (0x10) select an RPS case.
                EXPECT_EQ(c->FCaseId & ~0x30, 0);
                EXPECT_EQ(c->FCaseIdOffset, 0);
                EXPECT_EQ(c->FCaseIdSize, 0);
            } else if (rorg.FNumber == 0xD2 && type.List_Case.size() > 1) {
                // The identifier is the command field of the case itself.
                ASSERT_GT(c->FCaseIdSize, 0);
                // The identifier must fit its field; for example, a 4-bit command field allows 0
                // to 15.
                EXPECT_LT(c->FCaseId, 1 << c->FCaseIdSize);
                bool onCommand = false;
                // The case's identifier bits must be exactly those of its own "Command ID" field:
                // same offset and same size.
                for (const auto& f : c->List_DataField)
                    onCommand |= f->FData == "Command ID" && f->FBitOffs == c->FCaseIdOffset &&
                                 f->FBitSize == c->FCaseIdSize;
                EXPECT_TRUE(onCommand);
            } else {
                // 4BS and 1BS cases, and VLD TYPEs with a single case, carry no identifier at all.
                EXPECT_EQ(id, std::make_tuple(0, 0, 0));
            }
        }
    });
}

// A few fields checked against the published profile tables, one per telegram
// layout family, so that a slip in the generator cannot shift a whole family.
TEST_F(ShippedCatalog, FieldsAgreeWithTheProfileTables)
{
    ASSERT_TRUE(readOk);
    struct Row {
        Eep eep;
        int32_t caseNum;
        const char* data;
        int32_t offs;
        int32_t size;
    };
    // Each row names a field by TYPE, case number and FData, and gives the offset and size in bits
    // the table states.
    const Row rows[] = {
        {{0xF6, 0x02, 0x01}, 0, "Rocker 1st action", 0, 3},
        {{0xF6, 0x02, 0x01}, 0, "2nd Action", 7, 1},
        {{0xF6, 0x10, 0x00}, 0, "Window handle", 0, 8},
        {{0xD5, 0x00, 0x01}, 0, "Contact", 7, 1},
        {{0xD5, 0x00, 0x01}, 0, "Learn Button", 4, 1},
        {{0xA5, 0x02, 0x05}, 0, "Temperature", 16, 8},
        {{0xA5, 0x02, 0x1B}, 0, "Temperature", 16, 8},
        {{0xA5, 0x02, 0x30}, 0, "Temperature", 14, 10},
        {{0xA5, 0x04, 0x01}, 0, "Humidity", 8, 8},
        {{0xA5, 0x04, 0x03}, 0, "Temperature", 14, 10},
        {{0xA5, 0x06, 0x03}, 0, "Illumination", 8, 10},
        {{0xA5, 0x07, 0x01}, 0, "PIR Status", 16, 8},
        {{0xA5, 0x07, 0x03}, 0, "PIR Status", 24, 1},
        {{0xA5, 0x09, 0x04}, 0, "Concentration", 8, 8},
        {{0xA5, 0x10, 0x06}, 0, "Slide switch 0/I", 31, 1},
        {{0xA5, 0x12, 0x01}, 0, "Meter reading", 0, 24},
        {{0xA5, 0x12, 0x01}, 0, "Divisor (scale)", 30, 2},
        {{0xA5, 0x13, 0x01}, 0, "Wind speed", 16, 8},
        {{0xA5, 0x14, 0x04}, 0, "Vibration", 30, 1},
        {{0xA5, 0x20, 0x01}, 1, "Set Point Selection", 21, 1},
        {{0xA5, 0x38, 0x08}, 0, "Time", 8, 16},
        {{0xA5, 0x38, 0x08}, 6, "Function", 24, 4},
        {{0xD2, 0x01, 0x00}, 0, "Output value", 17, 7},
        {{0xD2, 0x01, 0x12}, 6, "Measurement value (4 bytes)", 16, 32},
        {{0xD2, 0x01, 0x0C}, 12, "Delay OFF Timer", 32, 16},
        {{0xD2, 0x05, 0x00}, 4, "Set vertical", 1, 15},
        {{0xD2, 0x32, 0x02}, 0, "Channel 3", 32, 12},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(eepName(row.eep.rorg, row.eep.func, row.eep.type) + " " + row.data);
        const TDataField* f = findField(row.eep.rorg, row.eep.func, row.eep.type, row.caseNum, row.data);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->FBitOffs, row.offs);
        EXPECT_EQ(f->FBitSize, row.size);
    }

    struct Id {
        Eep eep;
        int32_t caseNum;
        int32_t id, offs, size;
    };
    // D2-05-00 puts its command at different bits per case (28, 4 and 36), so the offset is
    // checked along with the value.
    const Id ids[] = {
        {{0xF6, 0x02, 0x01}, 0, 0x30, 0, 0}, // T21 = 1, NU = 1
        {{0xF6, 0x02, 0x01}, 1, 0x20, 0, 0}, // T21 = 1, NU = 0
        {{0xF6, 0x03, 0x02}, 0, 0x10, 0, 0}, // T21 = 0, NU = 1
        {{0xF6, 0x03, 0x02}, 1, 0x00, 0, 0}, // T21 = 0, NU = 0
        {{0xF6, 0x10, 0x00}, 0, 0x20, 0, 0},
        {{0xD2, 0x01, 0x00}, 0, 0x1, 4, 4},
        {{0xD2, 0x01, 0x07}, 12, 0xD, 4, 4},
        {{0xD2, 0x05, 0x00}, 0, 1, 28, 4},
        {{0xD2, 0x05, 0x00}, 1, 2, 4, 4},
        {{0xD2, 0x05, 0x00}, 4, 5, 36, 4},
    };
    for (const Id& row : ids) {
        SCOPED_TRACE(eepName(row.eep.rorg, row.eep.func, row.eep.type) + " case " + std::to_string(row.caseNum));
        const TCase* c = catalog->Get_CaseObj(row.eep.rorg, row.eep.func, row.eep.type, row.caseNum);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(std::make_tuple(c->FCaseId, c->FCaseIdOffset, c->FCaseIdSize),
                  std::make_tuple(row.id, row.offs, row.size));
    }
}

} // namespace
