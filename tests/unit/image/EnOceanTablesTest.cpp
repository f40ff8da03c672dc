// Bank 2: the EnOcean device table read from EnOcean.xml, laid out and written.
#include "ImageTestSupport.h"

#include "enocean/EnOceanFile.h"
#include "image/EnOceanTables.h"

#include <gtest/gtest.h>

namespace fabrello::image::test {
namespace {

// Builds one Device element with the given attributes pasted in verbatim, so a test can leave out
// or malform any of them. The EEPs go into UnidirectionalList, followed by empty SmartACKList and
// Remote elements.
std::string device(const std::string& attributes, const std::string& eeps = "")
{
    return "<Device " + attributes + "><UnidirectionalList>" + eeps
           + "</UnidirectionalList><SmartACKList/><Remote/></Device>";
}

// A device of Secure_Type 0 with every security attribute present, so only the Id and the EEPs
// vary. As the tests below show, such a device gets a 44-byte security record of zeros.
std::string unsecure(const std::string& id, const std::string& eeps = "")
{
    return device("Id=\"" + id
                      + "\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                        "CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"",
                  eeps);
}

// The bank's 12-byte EEP record made from this element holds RorgNum, the count of its case
// records and their address. FuncNum and TypeNum are not written.
std::string eep(int rorg, int func, int type, const std::string& vars)
{
    return "<RorgFuncType RorgNum=\"" + std::to_string(rorg) + "\" FuncNum=\"" + std::to_string(func)
           + "\" TypeNum=\"" + std::to_string(type) + "\"><VariablesList>" + vars
           + "</VariablesList></RorgFuncType>";
}

// The arguments follow the order of the 16-byte variable record (BitSize, BitOffs, Position,
// BitStart), not the order of the XML attributes. Data is always X.
std::string var(int caseInd, int bitSize, int bitOffs, int position, int bitStart = 0)
{
    return "<Variable CaseInd=\"" + std::to_string(caseInd) + "\" Data=\"X\" BitOffs=\""
           + std::to_string(bitOffs) + "\" BitSize=\"" + std::to_string(bitSize) + "\" Position=\""
           + std::to_string(position) + "\" BitStart=\"" + std::to_string(bitStart) + "\"/>";
}

// Builds the project and copies bank 2 so it can be compared with Bytes::str().
std::string bank2(Project& p) { return std::string(p.Build().Bank_Bytes(2)); }

// Bank 2 starts with an 8-byte header: the device count, then the device table address. That
// address is 0xA0000 + 8 even when the table is empty.
TEST(EnOceanTables, WithoutFileTheBankIsTheEightByteHeader)
{
    Project p;
    EXPECT_EQ(bank2(p), Bytes().u32(0).u32(0xA0008).str());
    // A file without DevicesList is the same.
    fabrello::test::Write_All(p.ws.EnOcean_File, "<EnOcean/>");
    EXPECT_EQ(bank2(p), Bytes().u32(0).u32(0xA0008).str());
}

TEST(EnOceanTables, OneDeviceOneEepOneVariableGivesTheKnown148Bytes)
{
    Project p;
    p.EnOcean(unsecure("25342404", eep(165, 2, 5, var(0, 8, 16, 10, 0))));
    Bytes expected;
    // Header: one device, with the device table right after the header at 0xA0008.
    expected.u32(1).u32(0xA0008);
    // Device record, 28 bytes: the Id, a zero word, the security record at 0xA0024 (0xA0008 + 28),
    // one EEP, the EEP table at 0xA0050 (0xA0024 + 44), a zero word, and 0xA005C, the address just
    // past the single 12-byte EEP record.
    expected.u32(25342404).u32(0).u32(0xA0024).u32(1).u32(0xA0050).u32(0).u32(0xA005C);
    // The 44-byte security record of a Secure_Type 0 device is all zeros.
    expected.zeros(44);
    // EEP record: RORG 165, one case record, and the case table at 0xA005C.
    expected.u32(165).u32(1).u32(0xA005C);
    // Case record, 40 bytes: three zero words (0xA5-02-05 has no identification), one variable,
    // the variable table at 0xA0084 (0xA005C + 40), four zero words, and 0xA0094, the end of that
    // 16-byte table.
    expected.u32(0).u32(0).u32(0).u32(1).u32(0xA0084).u32(0).u32(0).u32(0).u32(0).u32(0xA0094);
    // Variable record: BitSize 8, BitOffs 16, Position 10, BitStart 0. In all, 8 + 28 + 44 + 12 +
    // 40 + 16 = 148.
    expected.u32(8).u32(16).u32(10).u32(0);
    ASSERT_EQ(expected.size(), 148u);
    EXPECT_EQ(bank2(p), expected.str());
}

// Id texts are read as decimal, 0x hex or $ hex, with leading blanks allowed, and only the low 32
// bits are kept. For example, 4294967296 (2^32) gives 0, and 0x1FFFFFFFF gives 0xFFFFFFFF.
TEST(EnOceanTables, IdsKeepTheirLowThirtyTwoBits)
{
    struct Case {
        const char* text;
        uint32_t id;
    } cases[] = {{"4294967296", 0}, {"4294967295", 0xFFFFFFFF}, {"0x0182B1C4", 25342404},
                 {"$FFFFFFFF", 0xFFFFFFFF}, {" 12", 12}, {"0x1FFFFFFFF", 0xFFFFFFFF}};
    for (const auto& c : cases) {
        Project p;
        p.EnOcean(unsecure(c.text));
        std::string b = bank2(p);
        // With no EEPs the bank holds the header, the 28-byte device record and the 44-byte
        // security record.
        ASSERT_EQ(b.size(), 8u + 72u) << c.text;
        // Offset 8 is the first word of the first device record, its Id.
        EXPECT_EQ(U32_At(b, 8), c.id) << c.text;
    }
}

TEST(EnOceanTables, SecurityRecordFollowsTheSecureType)
{
    Project p;
    // Type 1: the key is the pre-shared key; a non-numeric RollCode is never read.
    // Type 2: the key is the private key with every rolling-code and crypto field.
    p.EnOcean(device("Id=\"1\" Secure_Type=\"1\" Key=\"ABCDEFGHIJKLMNOPQRST\" RollCode=\"zz\" RollCodeAlg=\"1\" "
                     "RollCodeTx=\"1\" CMACAlg=\"1\" DataCript=\"1\" PTM=\"1\"")
              + device("Id=\"2\" Secure_Type=\"2\" Key=\"k9\" RollCode=\"0x123456789\" RollCodeAlg=\"2\" "
                       "RollCodeTx=\"1\" CMACAlg=\"258\" DataCript=\"1\" PTM=\"1\"")
              + device("Id=\"3\" Secure_Type=\"2\" Key=\"\xC3\xA9\xC4\x80\" RollCode=\"7\" RollCodeAlg=\"0\" "
                       "RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"2\" PTM=\"0\"")
              + device("Id=\"4\" Secure_Type=\"2\" Key=\"\" RollCode=\"0\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                       "CMACAlg=\"0\" DataCript=\"5\" PTM=\"0\"")
              + device("Id=\"5\" Secure_Type=\"0\" Key=\"unused\" RollCode=\"\" RollCodeAlg=\"x\" "
                       "RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\""));
    std::string b = bank2(p);
    // Five devices and no EEPs: 72 bytes each after the header.
    ASSERT_EQ(b.size(), 8u + 72u * 5);
    // The security records follow the whole device table: 8 + 28 * 5 = 148.
    size_t sec = 8 + 28 * 5;
    // The third word of the first device record points at that device's security record.
    EXPECT_EQ(U32_At(b, 8 + 8), 0xA0000u + sec);

    // Each 44-byte record holds 16 bytes of pre-shared key, 16 of private key, a 32-bit RollCode,
    // then byte-sized fields from the other attributes, with DataCript in the fourth byte.
    // DataCript 1, 2 and 5 are written as 3, 4 and 0.
    Bytes s1, s2, s3, s4;
    // Type 1: the key is cut to 16 characters. The private key area and every later field stay 0,
    // even though the rolling-code attributes are 1.
    s1.raw("ABCDEFGHIJKLMNOP").zeros(16).u32(0).u8(0).u8(0).u8(0).u8(0).u8(0).u8(0).u16(0);
    // Type 2: the key is padded with zeros to 16 bytes. RollCode 0x123456789 keeps its low 32
    // bits, and CMACAlg 258 keeps its low byte, 2.
    s2.zeros(16).raw("k9").zeros(14).u32(0x23456789).u8(2).u8(1).u8(2).u8(3).u8(1).u8(0).u16(0);
    // U+00E9 and U+0100: the low 8 bits of each UTF-16 code unit.
    s3.zeros(16).u8(0xE9).u8(0x00).zeros(14).u32(7).u8(0).u8(0).u8(0).u8(4).u8(0).u8(0).u16(0);
    s4.zeros(32).u32(0).zeros(8); // DataCript 5 maps to no encryption
    EXPECT_EQ(b.substr(sec, 44), s1.str());
    EXPECT_EQ(b.substr(sec + 44, 44), s2.str());
    EXPECT_EQ(b.substr(sec + 88, 44), s3.str());
    EXPECT_EQ(b.substr(sec + 132, 44), s4.str());
    EXPECT_EQ(b.substr(sec + 176, 44), std::string(44, '\0')); // type 0: nothing read
    // For type 0 the second word of the device record is also 0.
    EXPECT_EQ(U32_At(b, 8 + 28 * 4 + 4), 0u);
}

TEST(EnOceanTables, CasesGroupByTheirIdentificationInOrderOfTheirFirstVariable)
{
    Project p;
    // 0xF6-02-01: cases 0 and 2 share identification 48, case 1 is 32.
    // 0xA5-02-05: both cases have no identification and fall into one record.
    // Case 9 of 0xA5 and an unknown EEP are not in the catalogue: left out.
    p.EnOcean(unsecure("7", eep(246, 2, 1, var(0, 3, 0, 1) + var(1, 3, 0, 2) + var(2, 3, 4, 3))
                                + eep(165, 2, 5, var(1, 1, 28, 4) + var(9, 8, 8, 99) + var(0, 8, 16, 5))
                                + eep(210, 1, 0, var(1, 32, 16, 6) + var(0, 7, 17, 7))
                                + eep(165, 9, 9, var(0, 8, 8, 8))));
    std::string b = bank2(p);
    // D=1, E=4, C=2+1+2+0, V=3+2+2
    ASSERT_EQ(b.size(), 8u + 72u + 12u * 4 + 40u * 5 + 16u * 7);
    const uint32_t B = 0xA0000;
    // The EEP table follows the header, the single device record and its security record. The case
    // tables come after 4 * 12 bytes, and the variable tables after another 5 * 40.
    size_t eeps = 8 + 72;
    size_t cases = eeps + 48;
    size_t vars = cases + 200;
    // The device's fourth word is its EEP count, 4, because the unknown 0xA5-09-09 still gets a
    // record.
    EXPECT_EQ(U32_At(b, 8 + 12), 4u);
    Bytes e;
    e.u32(246).u32(2).u32(B + cases);
    // 0xA5-02-05 has one case record, since its two cases have no identification; case 9 adds
    // none.
    e.u32(165).u32(1).u32(B + cases + 80);
    e.u32(210).u32(2).u32(B + cases + 120);
    // The unknown EEP keeps a record with no cases. Its empty case table points at the end of the
    // case tables.
    e.u32(165).u32(0).u32(B + cases + 200);
    EXPECT_EQ(b.substr(eeps, 48), e.str());
    Bytes c;
    // Identification 48 groups F6 cases 0 and 2 into one record with two variables. The last word
    // of each case record is the address just past its variables, where the next record's
    // variables begin.
    c.u32(0).u32(0).u32(48).u32(2).u32(B + vars).u32(0).u32(0).u32(0).u32(0).u32(B + vars + 32);
    c.u32(0).u32(0).u32(32).u32(1).u32(B + vars + 32).u32(0).u32(0).u32(0).u32(0).u32(B + vars + 48);
    c.u32(0).u32(0).u32(0).u32(2).u32(B + vars + 48).u32(0).u32(0).u32(0).u32(0).u32(B + vars + 80);
    // 0xD2-01-00: case 1 comes first because its variable comes first in the file. Its record
    // reads bit 4, 4 bits, identification 7; case 0 follows with identification 4.
    c.u32(4).u32(4).u32(7).u32(1).u32(B + vars + 80).u32(0).u32(0).u32(0).u32(0).u32(B + vars + 96);
    c.u32(4).u32(4).u32(4).u32(1).u32(B + vars + 96).u32(0).u32(0).u32(0).u32(0).u32(B + vars + 112);
    EXPECT_EQ(b.substr(cases, 200), c.str());
    Bytes v;
    v.u32(3).u32(0).u32(1).u32(0).u32(3).u32(4).u32(3).u32(0); // case 48: positions 1 and 3
    v.u32(3).u32(0).u32(2).u32(0);                             // case 32: position 2
    // Within the single 0xA5 record the variables keep file order, case 1's before case 0's.
    v.u32(1).u32(28).u32(4).u32(0).u32(8).u32(16).u32(5).u32(0);
    v.u32(32).u32(16).u32(6).u32(0).u32(7).u32(17).u32(7).u32(0);
    EXPECT_EQ(b.substr(vars), v.str());
}

// The origins name each variable record's place in the file, in bank order,
// and the editor's model of the same file gives the very same variable tables
// and origins: the commissioning tools and the compiler share one rule.
TEST(EnOceanTables, OriginsFollowTheBankOrderAndTheModelGivesTheSameTables)
{
    Project p;
    p.EnOcean(unsecure("7", eep(246, 2, 1, var(0, 3, 0, 1) + var(1, 3, 0, 2) + var(2, 3, 4, 3))
                                + eep(165, 2, 5, var(1, 1, 28, 4) + var(9, 8, 8, 99) + var(0, 8, 16, 5))
                                + eep(165, 9, 9, var(0, 8, 8, 8)))
              + unsecure("8", eep(210, 1, 0, var(1, 32, 16, 6) + var(0, 7, 17, 7) + var(1, 8, 0, 9))));
    EnOceanDeviceTable fromFile;
    EnOceanOrigins fileOrigins;
    // Reading the file directly also fills the origins: one entry per compiled variable, plus the
    // places that were skipped.
    Read_EnOcean_Tables(fromFile, p.ws.EnOcean_File, Test_Catalog(), &fileOrigins);

    using Place = EnOceanPlace;
    std::vector<Place> places;
    std::vector<uint32_t> records;
    for (const auto& k : fileOrigins.Variables) {
        places.push_back(k.Place);
        records.push_back(k.Case_Record);
        EXPECT_NE(k.Case, nullptr);
    }
    // F6: cases 0 and 2 (identification 48) before case 1 (32); D2: the two
    // variables of case 1 before the one of case 0 between them.
    EXPECT_EQ(places, (std::vector<Place>{{0, 0, 0}, {0, 0, 2}, {0, 0, 1}, {0, 1, 0}, {0, 1, 2},
                                          {1, 0, 0}, {1, 0, 2}, {1, 0, 1}}));
    // Case_Record indexes the case records within an EEP. The F6 variable of case 1 lands in the
    // second record, and so does the D2 variable of case 0.
    EXPECT_EQ(records, (std::vector<uint32_t>{0, 0, 1, 0, 0, 0, 0, 1}));
    // Two places are skipped: case 9's variable in 0xA5-02-05 and the only variable of the unknown
    // EEP.
    EXPECT_EQ(fileOrigins.Skipped, (std::vector<Place>{{0, 1, 1}, {0, 2, 0}}));
    // The origin holds the catalogue's own case object, so pointer equality holds.
    EXPECT_EQ(fileOrigins.Variables[2].Case, Test_Catalog().Get_CaseObj(246, 2, 1, 1));

    enocean::TDevList model;
    // The same file must load completely into the editor's model before the tables are compared.
    ASSERT_TRUE(enocean::Load_Configuration(model, p.ws.EnOcean_File).Complete);
    EnOceanOrigins modelOrigins;
    // Below, only each device's UniEepTable is compared, while the origins must match entry by
    // entry.
    const EnOceanDeviceTable fromModel = EnOcean_Variable_Tables(model, Test_Catalog(), modelOrigins);
    ASSERT_EQ(fromModel.size(), fromFile.size());
    for (size_t d = 0; d < fromFile.size(); ++d)
        EXPECT_EQ(fromModel[d].UniEepTable, fromFile[d].UniEepTable) << "device " << d;
    ASSERT_EQ(modelOrigins.Variables.size(), fileOrigins.Variables.size());
    for (size_t i = 0; i < fileOrigins.Variables.size(); ++i) {
        EXPECT_EQ(modelOrigins.Variables[i].Place, fileOrigins.Variables[i].Place) << i;
        EXPECT_EQ(modelOrigins.Variables[i].Case, fileOrigins.Variables[i].Case) << i;
        EXPECT_EQ(modelOrigins.Variables[i].Case_Record, fileOrigins.Variables[i].Case_Record) << i;
    }
    EXPECT_EQ(modelOrigins.Skipped, fileOrigins.Skipped);
}

TEST(EnOceanTables, SmartAckEepsAndOtherListsAreNotCompiled)
{
    Project p;
    // There is no UnidirectionalList at all, and the EEP inside SmartACKList is ignored.
    p.EnOcean("<Device Id=\"5\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
              "CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"><SmartACKList>"
              + eep(165, 2, 5, var(0, 8, 16, 10)) + "</SmartACKList><Remote/></Device>");
    Bytes expected;
    expected.u32(1).u32(0xA0008);
    // EEP count 0. The EEP table address and its end are both 0xA0050, just after the security
    // record.
    expected.u32(5).u32(0).u32(0xA0024).u32(0).u32(0xA0050).u32(0).u32(0xA0050);
    expected.zeros(44);
    EXPECT_EQ(bank2(p), expected.str());
}

TEST(EnOceanTables, MalformedFilesAbortTheBuildWithATextNamingTheFault)
{
    // A complete set of type 2 attributes, used by the first two cases, which only spoil the Id.
    const std::string ok = "Secure_Type=\"2\" Key=\"k\" RollCode=\"1\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                           "CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"";
    struct Case {
        const char* name;
        std::string devices;
        const char* needle;
    } cases[] = {
        {"missing Id", device(ok), "Id"},
        {"Id not a number", device("Id=\"12a\" " + ok), "Id"},
        {"missing Secure_Type", device("Id=\"1\" Key=\"\""), "Secure_Type"},
        {"type 1 without Key", device("Id=\"1\" Secure_Type=\"1\""), "Key"},
        {"type 2 with empty RollCode",
         device("Id=\"1\" Secure_Type=\"2\" Key=\"k\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                "CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\""),
         "RollCode"},
        {"type 2 without PTM",
         device("Id=\"1\" Secure_Type=\"2\" Key=\"k\" RollCode=\"1\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                "CMACAlg=\"0\" DataCript=\"0\""),
         "PTM"},
        {"type 2 DataCript not a number",
         device("Id=\"1\" Secure_Type=\"2\" Key=\"k\" RollCode=\"1\" RollCodeAlg=\"0\" RollCodeTx=\"0\" "
                "CMACAlg=\"0\" DataCript=\"one\" PTM=\"0\""),
         "DataCript"},
        {"EEP without VariablesList",
         unsecure("1", "<RorgFuncType RorgNum=\"165\" FuncNum=\"2\" TypeNum=\"5\"/>"), "VariablesList"},
        {"EEP without TypeNum",
         unsecure("1", "<RorgFuncType RorgNum=\"165\" FuncNum=\"2\"><VariablesList/></RorgFuncType>"),
         "TypeNum"},
        {"variable without CaseInd",
         unsecure("1", eep(165, 2, 5, "<Variable BitOffs=\"1\" BitSize=\"1\" Position=\"1\" BitStart=\"0\"/>")),
         "CaseInd"},
        {"variable with a decimal fraction",
         unsecure("1", eep(165, 2, 5,
                           "<Variable CaseInd=\"0\" BitOffs=\"1\" BitSize=\"1.5\" Position=\"1\" BitStart=\"0\"/>")),
         "BitSize"},
        {"variable without BitStart",
         unsecure("1", eep(165, 2, 5, "<Variable CaseInd=\"0\" BitOffs=\"1\" BitSize=\"1\" Position=\"1\"/>")),
         "BitStart"},
    };
    for (const auto& c : cases) {
        Project p;
        p.EnOcean(c.devices);
        try {
            p.Build();
            // ADD_FAILURE, unlike FAIL, lets the loop go on through the remaining cases.
            ADD_FAILURE() << c.name << ": the build went on";
        } catch (const Error& e) {
            std::string text = e.what();
            // Each message must name the file and the attribute or element at fault.
            EXPECT_NE(text.find("EnOcean.xml"), std::string::npos) << c.name << ": " << text;
            EXPECT_NE(text.find(c.needle), std::string::npos) << c.name << ": " << text;
        }
    }
    Project p;
    // The Device element is never closed, so the XML itself fails to parse, and that too throws
    // Error.
    fabrello::test::Write_All(p.ws.EnOcean_File, "<EnOcean><DevicesList><Device Id=\"1\"></EnOcean>");
    EXPECT_THROW(p.Build(), Error);
}

TEST(EnOceanTables, AVariableOfAnUnknownCaseIsSkippedBeforeItsOtherAttributesAreRead)
{
    Project p;
    // Case 5 is not in the catalogue, so the missing BitOffs, BitSize, Position and BitStart raise
    // no error.
    p.EnOcean(unsecure("1", eep(165, 2, 5, "<Variable CaseInd=\"5\"/>")));
    // The bank holds the header, the device and security records, and one EEP record with no case
    // records.
    EXPECT_EQ(bank2(p).size(), 8u + 72u + 12u);
}

TEST(EnOceanTables, TablesThatDoNotFitTheBankAreRefused)
{
    // 8 + 72 D + 12 E + 40 C + 16 V: 900 devices with one EEP, one case and
    // 8 variables need 8 + 900 * (72 + 12 + 40 + 128) = 226808 bytes.
    std::string vars;
    for (int i = 0; i < 8; ++i)
        vars += var(0, 8, 16, i);
    std::string devices;
    for (int d = 0; d < 900; ++d)
        devices += unsecure(std::to_string(d), eep(165, 2, 5, vars));
    Project p;
    p.EnOcean(devices);
    try {
        p.Build();
        FAIL() << "the build went on";
    } catch (const Error& e) {
        std::string text = e.what();
        // The message names the bank, the size the tables need, and 131072, the limit they exceed.
        EXPECT_NE(text.find("bank 2"), std::string::npos) << text;
        EXPECT_NE(text.find("226808"), std::string::npos) << text;
        EXPECT_NE(text.find("131072"), std::string::npos) << text;
    }
    // A refused build leaves the image incomplete.
    EXPECT_FALSE(p.image->Complete());
}

} // namespace
} // namespace fabrello::image::test

namespace fabrello::image::test {
namespace {

TEST(EnOceanTables, AttributesInAnyOrderGiveTheSameBank)
{
    Project inOrder, reversed;
    inOrder.EnOcean(
        "<Device Id=\"9\" Secure_Type=\"2\" Key=\"key\" RollCode=\"5\" RollCodeAlg=\"1\" RollCodeTx=\"1\" "
        "CMACAlg=\"2\" DataCript=\"1\" PTM=\"1\"><UnidirectionalList><RorgFuncType RorgNum=\"246\" FuncNum=\"2\" "
        "TypeNum=\"1\"><VariablesList><Variable CaseInd=\"1\" Data=\"R1\" BitOffs=\"0\" BitSize=\"3\" Position=\"4\" "
        "BitStart=\"2\"/></VariablesList></RorgFuncType></UnidirectionalList></Device>");
    reversed.EnOcean(
        "<Device PTM=\"1\" DataCript=\"1\" CMACAlg=\"2\" RollCodeTx=\"1\" RollCodeAlg=\"1\" RollCode=\"5\" Key=\"key\" "
        "Secure_Type=\"2\" Id=\"9\"><UnidirectionalList><RorgFuncType TypeNum=\"1\" FuncNum=\"2\" RorgNum=\"246\">"
        "<VariablesList><Variable BitStart=\"2\" Position=\"4\" BitSize=\"3\" BitOffs=\"0\" Data=\"R1\" CaseInd=\"1\"/>"
        "</VariablesList></RorgFuncType></UnidirectionalList></Device>");
    // Topics go into bank 3. Rows with reversed attributes must give the same bytes there too.
    inOrder.Topics("<row Topic=\"t\" Retained=\"Y\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\" Position=\"8\" "
                   "Template=\"x\" OnChange=\"Y\" OnCMD=\"Y\" OnTimer=\"Y\" Time=\"7\" Mnemonic=\"m\"/>",
                   "<row Topic=\"s\" QoS=\"2\" DataType=\"Int\" Dimension=\"2\" Position=\"3\" Template=\"y\"/>");
    reversed.Topics("<row Mnemonic=\"m\" Time=\"7\" OnTimer=\"Y\" OnCMD=\"Y\" OnChange=\"Y\" Template=\"x\" "
                    "Position=\"8\" Dimension=\"4\" DataType=\"Float\" QoS=\"1\" Retained=\"Y\" Topic=\"t\"/>",
                    "<row Template=\"y\" Position=\"3\" Dimension=\"2\" DataType=\"Int\" QoS=\"2\" Topic=\"s\"/>");
    DeviceImage& a = inOrder.Build();
    DeviceImage& b = reversed.Build();
    // 148 bytes, the same layout as the one-variable test above.
    EXPECT_EQ(a.Used(2), 8u + 72u + 12u + 40u + 16u);
    // Banks 1, 2 and 3 must match byte for byte.
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(a.Bank_Bytes(n), b.Bank_Bytes(n)) << n;
}

} // namespace
} // namespace fabrello::image::test
