// The EnOcean device list as CSV: export, import through the dialogs' checks,
// the preview of what an import changes, and round trips.
#include "enocean/DeviceCsv.h"

#include "EnOceanTestCatalog.h"
#include "base/Csv.h"
#include "enocean/EnOceanFile.h"
#include "shell/Message.h"

#include <gtest/gtest.h>

namespace fabrello::enocean {
namespace {

using shell::ImportAction;
using test::Make_Test_Catalog;

// The seventeen column names in the order Devices_Csv writes them, ending in CRLF. Tests put this
// in front of hand-made rows, which therefore carry no BOM. Each row after it must have exactly
// seventeen fields, so sixteen commas, or it is refused as the "field past the last column" case
// shows.
const std::string kHeader = "Device ID,Secure Type,Key,Rolling Code,Rolling Code Algorithm,Rolling Code Tx,"
                            "CMAC Algorithm,Data Encryption,PTM,List,RORG,FUNC,TYPE,Case,Data Field,Position,"
                            "Bit Start\r\n";
// Columns two to nine, Secure Type through PTM, of an unsecure device with empty Key and Rolling
// Code. A row is the ID, a comma, this, then eight more cells: List, RORG, FUNC, TYPE, Case, Data
// Field, Position and Bit Start. So "ID," + kPlain + ",,,,,,,," is a device without EEPs.
const std::string kPlain = "Unsecure,,,No RLC algorithm,No,No MAC,No data encryption,No PTM";

// The same default table builds the import's reasons and renders the expected texts, so the
// expectations follow the table rather than spelling out every message.
const shell::MessageTable& english() { return shell::Default_Message_Table(); }

// Builds one EEP entry that owns copies of the given variables. The export checked below shows how
// the braced values of a variable are read: {"NU", 7, 1, 1439, 7, 1} comes out as Case 2, NU,
// 1439, 7. So the fourth to sixth values are position, bit start and a zero-based case.
std::unique_ptr<TRorFunTyp> eep(int32_t r, int32_t f, int32_t t,
                                std::vector<TVarEnOcean> vars = {})
{
    auto e = std::make_unique<TRorFunTyp>();
    e->FRorgNum = r;
    e->FFuncNum = f;
    e->FTypeNum = t;
    for (auto& v : vars)
        e->VariableList.push_back(std::make_unique<TVarEnOcean>(v));
    return e;
}

// Every field the list carries, at its edges: all security fields of a
// manually set device (a key with separator, quote and non-ASCII letters, 16
// characters), four EEPs with a Smart ACK one and one without variables, a
// non-zero bit start, two cases of one EEP, and a device without EEPs.
TDevList maximal()
{
    TDevList list;
    auto d = std::make_unique<TDevice_EnOcean>();
    // The ID keeps its 0x prefix through export and import. Bare hexadecimal digits without the
    // prefix are refused, as the refusal cases show.
    d->FId = "0xFEF1A2B3";
    d->FSecure_Type = 2;
    // This key is sixteen characters but nineteen bytes in UTF-8, since ä and € each take more
    // than one byte. It passes while a seventeen-character key is refused, which shows the limit
    // counts characters. The comma and quotes force CSV quoting, and the export doubles the inner
    // quotes.
    d->FKey = "k,\"ä€\"0123456789";
    // The leading and trailing spaces belong to the value. The export quotes the field as " 00A1
    // ", so the spaces survive the round trip.
    d->FRollCode = " 00A1 ";
    d->FRollCodeAlg = 2;
    d->FRollCodeTx = 1;
    d->FCMACAlg = 2;
    d->FDataCript = 2;
    d->FPTM = 1;
    // The two R1 variables differ only in case, which is allowed. NU sits at the last accepted
    // position, 1439, and the last bit start, 7; the refusal cases show 1440 and 8 are refused.
    d->UnidirectionalList.push_back(eep(0xF6, 0x02, 0x01, {{"R1", 0, 3, 10, 0, 0}, {"R1", 0, 3, 11, 5, 1},
                                                            {"NU", 7, 1, 1439, 7, 1}}));
    // An EEP without variables still gets its own row, with the four variable cells empty.
    d->UnidirectionalList.push_back(eep(0xA5, 0x02, 0x05));
    d->UnidirectionalList.push_back(eep(0xA5, 0x04, 0x01, {{"HUM", 8, 8, 0, 0, 0}, {"TMP", 16, 8, 1, 0, 0}}));
    // The Smart ACK entry uses RORG 0xD2 and FUNC 0x09, the only ones the import accepts for that
    // list.
    d->SmartACKList.push_back(eep(0xD2, 0x09, 0x01, {{"CMD", 4, 4, 50, 0, 0}}));
    list.push_back(std::move(d));
    auto bare = std::make_unique<TDevice_EnOcean>();
    // A decimal ID, the largest 32-bit value. With no EEPs this device is a single row whose last
    // eight cells are empty.
    bare->FId = "4294967295";
    bare->FSecure_Type = 1;
    bare->FKey = "preshared";
    list.push_back(std::move(bare));
    return list;
}

TEST(DeviceCsv, MaximalConfigurationComesBackWhole)
{
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    const TDevList original = maximal();
    const std::string csv = Devices_Csv(original);
    // The export begins with the UTF-8 byte order mark.
    EXPECT_EQ(csv.substr(0, 3), "\xEF\xBB\xBF");
    // This is the row of the first device's last Unidirectional variable. Settings are written as
    // their choice names, Secure Type 2 as "Secure with Manual Setting". The case is one-based, so
    // index 1 is written as 2.
    EXPECT_NE(csv.find("0xFEF1A2B3,Secure with Manual Setting,\"k,\"\"ä€\"\"0123456789\",\" 00A1 \",24-bit,Yes,"
                       "AES128 - 4 bytes,AES - CBC - AES128,PTM,Unidirectional,0xF6,0x02,0x01,2,NU,1439,7\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",Smart ACK,0xD2,0x09,0x01,1,CMD,50,0\r\n"), std::string::npos);
    // The EEP without variables ends its row with four empty cells.
    EXPECT_NE(csv.find(",Unidirectional,0xA5,0x02,0x05,,,,\r\n"), std::string::npos);
    EXPECT_NE(csv.find("4294967295,Secure Pre Shared Key,preshared,,No RLC algorithm,No,No MAC,No data encryption,"
                       "No PTM,,,,,,,,\r\n"),
              std::string::npos);

    // The import goes into an empty project, so both devices count as added.
    const DeviceImport im = Import_Devices_Csv(csv, {}, cat, english());
    // If the check fails, the message shows the first refusal reason.
    ASSERT_TRUE(im.Preview.Acceptable()) << im.Preview.Refusal_Lines(english()).front();
    EXPECT_EQ(im.Preview.Added, 2);
    // Comparing the XML text checks every field of the model, not only what the CSV shows. The
    // next check adds that exporting the import gives the same bytes again.
    EXPECT_EQ(EnOcean_Xml_Text(im.Result), EnOcean_Xml_Text(original));
    EXPECT_EQ(Devices_Csv(im.Result), csv);
}

TEST(DeviceCsv, DemoConfigurationRoundTripsWithTheShippedCatalogue)
{
    TCatalog_EnOcean cat;
    // The shipped catalogue and demo project are read from the source tree, so this test follows
    // whatever those files hold.
    ASSERT_TRUE(cat.Read_Cat_EnOcean_XML(FABRELLO_SOURCE_DIR "/resources/CAT_EnOcean/eep.xml"));
    TDevList demo;
    ASSERT_TRUE(Load_Configuration(demo, FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo/EnOcean.xml").Complete);
    ASSERT_FALSE(demo.empty());
    const std::string csv = Devices_Csv(demo);

    // Into an empty project every device is added; into the demo itself every
    // device replaces its twin and nothing moves.
    const DeviceImport fresh = Import_Devices_Csv(csv, {}, cat, english());
    ASSERT_TRUE(fresh.Preview.Acceptable()) << fresh.Preview.Refusal_Lines(english()).front();
    EXPECT_EQ(fresh.Preview.Added, int(demo.size()));
    EXPECT_EQ(EnOcean_Xml_Text(fresh.Result), EnOcean_Xml_Text(demo));
    // Importing into the demo itself matches each ID to a device, so every row replaces and none
    // adds. The equal export afterwards shows replacement keeps the order.
    const DeviceImport again = Import_Devices_Csv(csv, demo, cat, english());
    ASSERT_TRUE(again.Preview.Acceptable());
    EXPECT_EQ(again.Preview.Replaced, int(demo.size()));
    EXPECT_EQ(Devices_Csv(again.Result), csv);
}

TEST(DeviceCsv, SemicolonsWithoutBomAndLfAreReadLikeTheProgramsOwnFiles)
{
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    const std::string own = Devices_Csv(maximal());
    std::string local;
    // Rebuilds the program's own export with semicolons and LF line ends. Read_Csv parses the text
    // into records, and Csv_Record joins each record with ';' and ends it with CRLF. The replace
    // turns those last two characters into a single LF.
    for (const auto& rec : Read_Csv(own).Records) {
        std::string line = Csv_Record(rec.Fields, ';');
        line.replace(line.size() - 2, 2, "\n");
        local += line;
    }
    const DeviceImport im = Import_Devices_Csv(local, {}, cat, english());
    ASSERT_TRUE(im.Preview.Acceptable());
    // The import must read this dialect into the same model, because exporting the result gives
    // the original export again.
    EXPECT_EQ(Devices_Csv(im.Result), own);
}

TEST(DeviceCsv, ReplacesTheDeviceWithTheSameNumberAndAddsTheOthers)
{
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    TDevList current;
    // Two devices, each with A5-02-05 holding TMP.
    for (const char* id : {"0x10", "0x20"}) {
        current.push_back(std::make_unique<TDevice_EnOcean>());
        current.back()->FId = id;
        current.back()->UnidirectionalList.push_back(eep(0xA5, 0x02, 0x05, {{"TMP", 16, 8, 1, 0, 0}}));
    }
    // "32" is 0x20 written in decimal, so this row replaces device 0x20. Its List and Bit Start
    // cells are empty, and its EEP still lands in the Unidirectional list. "0x30" matches no
    // device and is added.
    const std::string csv = kHeader + "32," + kPlain + ",,0xA5,0x02,0x06,1,TMP,7,\r\n"
                            + "0x30," + kPlain + ",,,,,,,,\r\n";
    const DeviceImport im = Import_Devices_Csv(csv, current, cat, english());
    ASSERT_TRUE(im.Preview.Acceptable());
    ASSERT_EQ(im.Preview.Entries.size(), 2u);
    EXPECT_EQ(im.Preview.Entries[0].Action, ImportAction::Replace);
    EXPECT_EQ(im.Preview.Entries[0].Line, 2u);
    // The detail counts what the replacing device brings: one EEP and one variable.
    EXPECT_EQ(im.Preview.Entries[0].Detail, "1 EEP(s), 1 variable(s)");
    EXPECT_EQ(im.Preview.Entries[1].Action, ImportAction::Add);
    EXPECT_EQ(im.Preview.Summary(english()), "1 to add, 1 to replace, 0 refused");
    // The replaced device keeps its place in the list, and the added one goes to the end.
    ASSERT_EQ(im.Result.size(), 3u);
    EXPECT_EQ(im.Result[0]->FId, "0x10");
    EXPECT_EQ(im.Result[1]->FId, "32"); // in the place of 0x20, whose EEP it no longer has
    EXPECT_EQ(im.Result[1]->UnidirectionalList.front()->FTypeNum, 0x06);
    EXPECT_EQ(im.Result[2]->FId, "0x30");
    // The project's list is not touched by a preview.
    EXPECT_EQ(current[1]->FId, "0x20");
}

// One refusal case: a name for SCOPED_TRACE, the data rows that follow kHeader, and the exact
// refusal lines expected, in order.
struct Refusal {
    const char* name;
    std::string rows; // after the header
    std::vector<std::string> expected;
};

TEST(DeviceCsv, RefusedRowsNameTheirLineAndTheDialogsReason)
{
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    // Row prefix for device 0x01 up to the comma before List. var then adds the four EEP cells, a
    // comma, the four variable cells and CRLF.
    const std::string d = "0x01," + kPlain + ",";
    auto var = [&](const std::string& eepCells, const std::string& rest) { return d + eepCells + "," + rest + "\r\n"; };
    const std::vector<Refusal> cases = {
        {"an ID the device dialog refuses", "xyz," + kPlain + ",,,,,,,,\r\n",
         {"Line 2: " + english().Text(1026)}},
        {"bare hexadecimal digits as ID", "FEF1A2B3," + kPlain + ",,,,,,,,\r\n", {"Line 2: " + english().Text(1027)}},
        {"a position outside the data array", var("Unidirectional,0xA5,0x02,0x05", "1,TMP,1440,0"),
         {"Line 2: " + english().Text(1131)}},
        {"a secure type that is not a choice", "0x01,Secret,,,No RLC algorithm,No,No MAC,No data encryption,No PTM,,,,,,,,\r\n",
         {"Line 2: Secure Type: \"Secret\" is not one of \"Unsecure\", \"Secure Pre Shared Key\", \"Secure with Manual Setting\""}},
        {"a key longer than its field", "0x01,Secure Pre Shared Key,12345678901234567,,No RLC algorithm,No,No MAC,"
                                        "No data encryption,No PTM,,,,,,,,\r\n",
         {"Line 2: Key: more than 16 characters"}},
        {"an EEP the catalogue lacks", var("Unidirectional,0xA5,0x99,0x01", "1,TMP,0,0"),
         {"Line 2: The EEP catalogue has no EEP A5-99-01"}},
        {"a RORG without its prefix", var("Unidirectional,A5,0x02,0x05", "1,TMP,0,0"),
         {"Line 2: RORG: \"A5\" is not a number"}},
        {"a case the EEP lacks", var("Unidirectional,0xA5,0x02,0x05", "2,TMP,0,0"),
         {"Line 2: The EEP A5-02-05 has no case 2 in the catalogue"}},
        {"a data field name with a typo", var("Unidirectional,0xA5,0x04,0x01", "1,HUMM,0,0"),
         {"Line 2: The EEP A5-04-01, case 1, has no data field \"HUMM\"; the nearest names are: \"HUM\""}},
        {"a data field name like none of the case's", var("Unidirectional,0xA5,0x04,0x01", "1,Brightness,0,0"),
         {"Line 2: The EEP A5-04-01, case 1, has no data field \"Brightness\"; the nearest names are: \"HUM\", "
          "\"TMP\""}},
        {"a bit start outside the byte", var("Unidirectional,0xA5,0x02,0x05", "1,TMP,0,8"),
         {"Line 2: Bit Start: \"8\" is not a number from 0 to 7"}},
        {"a variable twice in its EEP",
         var("Unidirectional,0xA5,0x02,0x05", "1,TMP,0,0") + var("Unidirectional,0xA5,0x02,0x05", "1,TMP,4,0"),
         {"Line 3: " + english().Text(1127)}},
        {"a fifth EEP", var("Unidirectional,0xF6,0x02,0x01", "1,R1,0,0") + var("Unidirectional,0xD5,0x00,0x01", "1,CO,1,0")
                            + var("Unidirectional,0xA5,0x02,0x05", "1,TMP,2,0")
                            + var("Unidirectional,0xA5,0x02,0x06", "1,TMP,3,0")
                            + var("Unidirectional,0xA5,0x04,0x01", "1,HUM,4,0"),
         {"Line 6: " + english().Text(1126)}},
        {"a Smart ACK EEP outside its FUNC", var("Smart ACK,0xD2,0x01,0x01", "1,CMD,0,0"),
         {"Line 2: Smart ACK EEPs come from RORG 0xD2, FUNC 0x09 of the catalogue only"}},
        {"a list that is not one", var("Remote,0xA5,0x02,0x05", "1,TMP,0,0"),
         {"Line 2: List: \"Remote\" is not one of \"Unidirectional\", \"Smart ACK\""}},
        {"a variable without its EEP", var(",,,", "1,TMP,0,0"),
         {"Line 2: A Case and a Data Field need the RORG, FUNC and TYPE of their EEP"}},
        {"device fields that change within a device",
         var("Unidirectional,0xA5,0x02,0x05", "1,TMP,0,0")
             + "0x01,Unsecure,key,,No RLC algorithm,No,No MAC,No data encryption,No PTM,,,,,,,,\r\n",
         {"Line 3: The device fields differ from those on line 2 of the same device"}},
        {"the rows of one device apart",
         var("Unidirectional,0xA5,0x02,0x05", "1,TMP,0,0") + "0x02," + kPlain + ",,,,,,,,\r\n"
             + "1," + kPlain + ",,,,,,,,\r\n",
         {"Line 4: The device 1 already has rows from line 2: the rows of one device must follow one another"}},
        {"a field past the last column", d + ",,,,,,,,extra\r\n", {"Line 2: The line has 18 fields, the file has 17 columns"}},
        {"an unterminated quote after good rows", d + ",,,,,,,\r\n0x02,\"open\r\n",
         {"Line 3: The quoted field has no closing quote"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case goes into an empty project, so no clash with existing devices plays a part.
        const DeviceImport im = Import_Devices_Csv(kHeader + c.rows, {}, cat, english());
        EXPECT_FALSE(im.Preview.Acceptable());
        EXPECT_EQ(im.Preview.Refusal_Lines(english()), c.expected);
    }
    const DeviceImport wrongHeader = Import_Devices_Csv("ID,Key\r\n1,2\r\n", {}, cat, english());
    ASSERT_EQ(wrongHeader.Preview.Refused, 1);
    // rfind with position 0 checks only that the reason starts with this text.
    EXPECT_EQ(wrongHeader.Preview.Refusal_Lines(english())[0].rfind("Line 1: The first line must name the columns: "
                                                                    "Device ID, Secure Type, Key,", 0),
              0u);
}

TEST(DeviceCsv, AnIdThatAnotherDeviceOfTheProjectHasIsRefused)
{
    // Two devices of one ID, from before IDs had to differ: the import
    // replaces the first and then meets the second.
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    // The two IDs are the same number, written in hexadecimal and in decimal.
    TDevList current;
    for (const char* id : {"0x10", "16"}) {
        current.push_back(std::make_unique<TDevice_EnOcean>());
        current.back()->FId = id;
    }
    // The 0x10 row replaces the first device, then finds "16" holding the same number and is
    // refused.
    const DeviceImport im = Import_Devices_Csv(kHeader + "0x10," + kPlain + ",,,,,,,,\r\n", current, cat, english());
    // The expected reason is message 1029 filled with the imported ID and the other device's ID,
    // rendered through the same table.
    EXPECT_EQ(im.Preview.Refusal_Lines(english()),
              std::vector<std::string>{"Line 2: " + shell::Format_Message(shell::Msg(1029, {"0x10", "16"}), english())});
}

TEST(DeviceCsv, ReasonsAreInTheUsersLanguage)
{
    const TCatalog_EnOcean cat = Make_Test_Catalog();
    // The German table loads the defaults first, then the language file over them.
    shell::MessageTable german;
    german.Load_Default_Messages();
    ASSERT_TRUE(german.Load_Language_File(FABRELLO_SOURCE_DIR "/resources/LANGUAGE/Deutsch.lng"));
    // TMPX is no data field of A5-02-05 case 1, whose nearest name is TMP.
    const DeviceImport im =
        Import_Devices_Csv(kHeader + "0x01," + kPlain + ",Unidirectional,0xA5,0x02,0x05,1,TMPX,0,0\r\n", {}, cat, german);
    // Both the reason and its line prefix come from the table passed in, so "Line" becomes
    // "Zeile".
    EXPECT_EQ(im.Preview.Refusal_Lines(german),
              std::vector<std::string>{"Zeile 2: Das EEP A5-02-05, Fall 1, hat kein Datenfeld \"TMPX\"; die nächsten "
                                       "Namen sind: \"TMP\""});
}

} // namespace
} // namespace fabrello::enocean
