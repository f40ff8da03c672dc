// The inspector: bank files decoded back into the compiler's records, every
// pointer followed, and the decoded records laid out again byte for byte.
#include "ImageTestSupport.h"

#include "image/BankFormat.h"
#include "image/Inspector.h"

#include <functional>
#include <gtest/gtest.h>

namespace fabrello::image::test {
namespace {

// A small deterministic generator of varied projects (its own generator so the
// projects are the same on every platform).
class Generator {
public:
    // A zero state would make next() return 0 forever, since each xorshift step maps 0 to 0.
    explicit Generator(uint32_t seed) : m_state(seed * 2654435761u + 1) {}

    // A 32-bit xorshift done entirely in uint32_t, so the sequence depends only on the seed.
    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }
    // below(0) draws nothing and returns 0. Otherwise the result lies in [0, n).
    uint32_t below(uint32_t n) { return n ? next() % n : 0; }
    bool chance(uint32_t percent) { return below(100) < percent; }

    // Texts with XML-escaped specials, multi-byte characters, line breaks or nothing.
    std::string text(size_t maxLength)
    {
        // maxLength limits pieces, not bytes: an entity or a four-byte character counts as one
        // piece.
        static const char* pieces[] = {"a", "Z", "7", "/", " ", "$VALUE$", "&amp;", "&quot;", "&lt;",
                                       "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "&#13;&#10;", "&#10;"};
        std::string out;
        size_t n = below(uint32_t(maxLength) + 1);
        for (size_t i = 0; i < n; ++i)
            out += pieces[below(sizeof pieces / sizeof *pieces)];
        return out;
    }
    std::string number()
    {
        // Plain decimals, a negative, hex in two notations, a leading blank, letters, an empty
        // text, and values past 16 and 32 bits.
        static const char* forms[] = {"0", "1", "2", "-1", "300", "0x1F", "$FF", " 12", "abc", "", "65536",
                                      "4294967296"};
        return forms[below(sizeof forms / sizeof *forms)];
    }
    std::string yesNo()
    {
        static const char* forms[] = {"Y", "N", "y", "", "yes"};
        return forms[below(5)];
    }

    std::string element(const char* name, const std::string& value)
    {
        // One time in five the element is left out, so the reading defaults are used. The caller
        // has already generated the value either way.
        return chance(80) ? std::string("<") + name + ">" + value + "</" + name + ">" : "";
    }
    std::string attribute(const char* name, const std::string& value, uint32_t presence = 80)
    {
        return chance(presence) ? std::string(" ") + name + "=\"" + value + "\"" : "";
    }

    std::string parGen()
    {
        std::string s;
        for (const char* n : {"MQTT_Server_URL", "MQTT_Client_ID", "MQTT_Will_Topic_Name", "MQTT_Will_Message",
                              "MQTT_Username", "MQTT_Password", "TLS_Client_Auth_Key_Password", "NTP_Server_URL"})
            s += element(n, text(12));
        // Half the certificates are a framed block of up to 200 pieces with encoded line breaks;
        // the rest are empty elements.
        for (const char* n : {"TLS_Server_Auth_Certificate", "TLS_Client_Auth_Certificate", "TLS_Client_Auth_Key"})
            s += element(n, chance(50) ? "-----BEGIN-----&#10;" + text(200) + "&#10;-----END-----" : "");
        for (const char* n : {"MQTT_Server_Port", "MQTT_Keep_Alive", "MQTT_Clean_Session", "MQTT_WillFlag",
                              "MQTT_Will_Retained", "MQTT_Will_QoS", "MQTT_ASync_Send_Time", "TLS_Enable",
                              "TLS_En_Server_Auth", "TLS_En_Client_Auth", "NTP_Poll_Time", "Ethernet_IP1",
                              "Ethernet_IP4", "Ethernet_GAT2", "Ethernet_DNS3", "Ethernet_SM4"})
            s += element(n, number());
        s += element("Ethernet_EN_GAT", chance(50) ? "1" : "0");
        // true is not accepted as an enable text, so this also covers a DNS left disabled.
        s += element("Ethernet_EN_DNS", chance(50) ? "1" : "true");
        return s;
    }

    std::string publishRows()
    {
        std::string s;
        // Up to 11 rows. Topic, Retained, QoS and Mnemonic are always present, and each other
        // attribute appears 80% of the time, including a DataType padded with blanks.
        for (uint32_t i = 0, n = below(12); i < n; ++i)
            s += "<row Topic=\"" + text(20) + "\" Retained=\"" + yesNo() + "\" QoS=\"" + std::to_string(below(3))
                 + "\"" + attribute("DataType", chance(50) ? "Int" : " float ")
                 + attribute("Dimension", number()) + attribute("Position", number())
                 + attribute("Template", text(30)) + attribute("OnChange", yesNo())
                 + attribute("OnCMD", yesNo()) + attribute("OnTimer", yesNo())
                 + attribute("Time", number()) + " Mnemonic=\"" + text(10) + "\"/>";
        return s;
    }

    std::string subscribeRows()
    {
        std::string s;
        for (uint32_t i = 0, n = below(12); i < n; ++i)
            s += "<row Topic=\"" + text(20) + "\" QoS=\"" + std::to_string(below(3)) + "\""
                 + attribute("DataType", chance(50) ? "Base64" : "String") + attribute("Dimension", number())
                 + attribute("Position", number()) + attribute("Template", text(30)) + "/>";
        return s;
    }

    std::string devices()
    {
        struct Eep {
            int rorg, func, type;
        } eeps[] = {{165, 2, 5}, {246, 2, 1}, {210, 1, 0}, {165, 9, 9}};
        std::string s;
        // Up to 7 devices with up to 4 EEPs each. 0xA5-09-09 is not in the catalogue, and case
        // index 3 is in no catalogue entry, so some variables are skipped.
        for (uint32_t d = 0, n = below(8); d < n; ++d) {
            uint32_t secure = below(3);
            // Ids span the full 32-bit range, and every security attribute is present whatever the
            // Secure_Type.
            s += "<Device Id=\"" + std::to_string(next()) + "\" Secure_Type=\"" + std::to_string(secure)
                 + "\" Key=\"" + text(8) + "\" RollCode=\"" + std::to_string(below(100000)) + "\" RollCodeAlg=\""
                 + std::to_string(below(3)) + "\" RollCodeTx=\"" + std::to_string(below(2)) + "\" CMACAlg=\""
                 + std::to_string(below(3)) + "\" DataCript=\"" + std::to_string(below(3)) + "\" PTM=\""
                 + std::to_string(below(2)) + "\"><UnidirectionalList>";
            for (uint32_t e = 0, ne = below(5); e < ne; ++e) {
                const Eep& eep = eeps[below(4)];
                s += "<RorgFuncType RorgNum=\"" + std::to_string(eep.rorg) + "\" FuncNum=\""
                     + std::to_string(eep.func) + "\" TypeNum=\"" + std::to_string(eep.type) + "\"><VariablesList>";
                for (uint32_t v = 0, nv = below(6); v < nv; ++v)
                    s += "<Variable CaseInd=\"" + std::to_string(below(4)) + "\" Data=\"D\" BitOffs=\""
                         + std::to_string(below(32)) + "\" BitSize=\"" + std::to_string(1 + below(32))
                         + "\" Position=\"" + std::to_string(below(1440)) + "\" BitStart=\"" + std::to_string(below(8))
                         + "\"/>";
                s += "</VariablesList></RorgFuncType>";
            }
            s += "</UnidirectionalList><SmartACKList/><Remote/></Device>";
        }
        return s;
    }

private:
    uint32_t m_state;
};

// Decodes the three banks as held in memory, without writing any file.
InspectReport inspect(const DeviceImage& image)
{
    return Inspect_Banks(image.Bank_Bytes(1), image.Bank_Bytes(2), image.Bank_Bytes(3));
}

TEST(Inspector, DecodesGeneratedProjectsBackIntoTheCompiledRecords)
{
    // Sixty fixed seeds. Each of the three files is written 85% of the time, so some builds use
    // the defaults of absent files.
    for (uint32_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Generator g(seed);
        Project p;
        if (g.chance(85))
            p.ParGen(g.parGen());
        if (g.chance(85))
            p.Topics(g.publishRows(), g.subscribeRows());
        if (g.chance(85))
            p.EnOcean(g.devices());
        DeviceImage& image = p.Build();
        InspectReport r = inspect(image);
        ASSERT_TRUE(r.Ok()) << r.Problems.front();

        // The decoded records are the compiler's, the key texts as the device
        // sees them (16 characters of 8 bits).
        EnOceanDeviceTable compiled = image.Devices;
        for (auto& d : compiled) {
            d.Security_Info.PreSharedKey = Key_Text(Key_Bytes(d.Security_Info.PreSharedKey).data());
            d.Security_Info.PrivateKey = Key_Text(Key_Bytes(d.Security_Info.PrivateKey).data());
        }
        EXPECT_TRUE(r.Devices == compiled);
        EXPECT_TRUE(r.MQTT == image.MQTT);
        EXPECT_EQ(r.General.ChecksumStored, r.General.ChecksumComputed);

        // Laid out again, the decoded records give the same bytes.
        auto buffer = std::make_unique<uint8_t[]>(kBankCapacity);
        EnOceanDeviceTable devices = r.Devices;
        // Layout assigns addresses from the bank 2 base before serialising. The returned length
        // and bytes must equal the compiled bank exactly.
        Layout_EnOcean_Tables(devices, kBank2Address);
        size_t n2 = Serialise_EnOcean_Tables(devices, kBank2Address, buffer.get(), kBankCapacity);
        EXPECT_EQ(std::string_view(reinterpret_cast<char*>(buffer.get()), n2), image.Bank_Bytes(2));
        TMQTT mqtt = r.MQTT;
        Layout_MQTT(mqtt);
        size_t n3 = Serialise_MQTT(mqtt, kBank3Address, buffer.get(), kBankCapacity);
        EXPECT_EQ(std::string_view(reinterpret_cast<char*>(buffer.get()), n3), image.Bank_Bytes(3));
    }
}

TEST(Inspector, ReadsTheBankFilesOfAConfiguration)
{
    Project p;
    Generator g(7);
    p.ParGen(g.parGen());
    p.Topics(g.publishRows(), g.subscribeRows());
    p.EnOcean(g.devices());
    // The bank files are written for the workspace, then read back from the project folder.
    p.Build().Write_Bank_Files(p.ws);
    InspectReport r = Inspect_Bank_Files(p.Dir());
    EXPECT_TRUE(r.Ok());
    // Size[0] is the size of bank 1.
    EXPECT_EQ(r.Size[0], 2048u);
    EXPECT_TRUE(r.MQTT == p.image->MQTT);

    // With bank 2 removed exactly one problem is reported, naming that file.
    std::filesystem::remove(Bank_File(p.Dir(), 2));
    r = Inspect_Bank_Files(p.Dir());
    ASSERT_EQ(r.Problems.size(), 1u);
    EXPECT_EQ(r.Problems[0], "bank2.bin is missing");
}

// Writes v little-endian at the given offset, as the banks store words. The string must already
// reach at + 4.
void put32(std::string& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + size_t(i)] = char(uint8_t(v >> (8 * i)));
}

TEST(Inspector, FindsBrokenBanks)
{
    Project p;
    p.ParGen("<MQTT_Server_URL>broker</MQTT_Server_URL><MQTT_Client_ID>cid</MQTT_Client_ID>");
    p.Topics("<row Topic=\"t\" Retained=\"N\" QoS=\"0\" Mnemonic=\"m\"/>", "<row Topic=\"s\" QoS=\"1\"/>");
    // Secure_Type 0 alone, without the other security attributes, is accepted.
    p.EnOcean("<Device Id=\"1\" Secure_Type=\"0\"><UnidirectionalList><RorgFuncType RorgNum=\"165\" "
              "FuncNum=\"2\" TypeNum=\"5\"><VariablesList><Variable CaseInd=\"0\" BitOffs=\"16\" BitSize=\"8\" "
              "Position=\"10\" BitStart=\"0\"/></VariablesList></RorgFuncType></UnidirectionalList></Device>");
    DeviceImage& image = p.Build();
    // Intact copies; each case damages its own fresh copies of them.
    const std::string b1(image.Bank_Bytes(1)), b2(image.Bank_Bytes(2)), b3(image.Bank_Bytes(3));
    ASSERT_TRUE(inspect(image).Ok());

    // Bank 2 offsets: 16 is the first device's security address and 4 the device table address.
    // 0x5C + 16 is the variable table address in the case record, laid out as in the 148-byte
    // test. One appended byte makes the bank longer than its re-layout.
    struct Case {
        const char* name;
        int bank;
        std::function<void(std::string&)> damage;
        const char* needle;
    } cases[] = {
        {"checksum", 1, [](std::string& b) { b[0x100] = 1; }, "checksum"},
        {"short bank 1", 1, [](std::string& b) { b.resize(2000); }, "2000 bytes"},
        {"bank 3 address", 1,
         [](std::string& b) {
             // The checksum is recomputed so that only the changed address is reported.
             put32(b, 0x590, 0x90000);
             put32(b, 0x7FC, GeneralBlock::Checksum(reinterpret_cast<const uint8_t*>(b.data())));
         },
         "0x590"},
        {"device count past the end", 2, [](std::string& b) { put32(b, 0, 5000); }, "past the end"},
        {"security record outside", 2, [](std::string& b) { put32(b, 16, 0xB0000); }, "outside the bank"},
        {"variables into the header", 2, [](std::string& b) { put32(b, 0x5C + 16, 0xA0000); }, "header"},
        {"first device address", 2, [](std::string& b) { put32(b, 4, 0xA0024); }, "first device address"},
        {"bank 2 gap", 2, [](std::string& b) { b += '\0'; }, "laid out again"},
        {"string length", 3, [](std::string& b) { put32(b, 27, 2); }, "length is 2"},
        {"string pointers differ", 3, [](std::string& b) { put32(b, 31, 0x800B0); }, "differ"},
        {"text in the record", 3, [](std::string& b) { put32(b, 8, 0x80010); }, "text area"},
        {"unterminated text", 3, [](std::string& b) { b.back() = 'x'; }, "terminating 0"},
        {"struct id", 3, [](std::string& b) { b[14] = 'X'; }, "MQTC"},
        {"shared empty text", 3, [](std::string& b) { b[173] = 'x'; }, "offset 173"},
        {"subscriptions past the end", 3, [](std::string& b) { put32(b, 97, 100000); }, "past the end"},
        {"short bank 3", 3, [](std::string& b) { b.resize(100); }, "fewer than"},
    };
    for (const auto& c : cases) {
        std::string banks[3] = {b1, b2, b3};
        c.damage(banks[c.bank - 1]);
        InspectReport r = Inspect_Banks(banks[0], banks[1], banks[2]);
        ASSERT_FALSE(r.Ok()) << c.name;
        bool found = false;
        for (const auto& problem : r.Problems) {
            found = found || problem.find(c.needle) != std::string::npos;
            // Every problem must start with the damaged bank's file name, so damage in one bank is
            // never reported against another.
            EXPECT_EQ(problem.rfind("bank" + std::to_string(c.bank) + ".bin", 0), 0u) << c.name << ": " << problem;
        }
        EXPECT_TRUE(found) << c.name << ": " << r.Problems.front();
    }
}

TEST(Inspector, TablesThatReferToTheSameRecordsOverAndOverAreStopped)
{
    // 4000 devices whose security and EEP records all point back at the device
    // table: more records than the bank could hold, so the records overlap.
    std::string b(8 + 28 * 4000 + 12 * 4000 + 40 * 4, '\0');
    b.resize(std::min(b.size(), kBankCapacity));
    put32(b, 0, 4000);
    put32(b, 4, 0xA0008);
    for (uint32_t i = 0; i < 4000; ++i) {
        size_t at = 8 + 28 * i;
        // Each device's security address, EEP table address and EEP table end all point at the
        // device table; the EEP count is 1.
        put32(b, at + 8, 0xA0008);
        put32(b, at + 12, 1);
        put32(b, at + 16, 0xA0008);
        put32(b, at + 20, 0);
        put32(b, at + 24, 0xA0008);
    }
    // std::nullopt passes no bank 1 and no bank 3.
    InspectReport r = Inspect_Banks(std::nullopt, b, std::nullopt);
    EXPECT_FALSE(r.Ok());
    bool overlap = false;
    for (const auto& problem : r.Problems)
        overlap = overlap || problem.find("overlap") != std::string::npos;
    // The walk must end with an overlap problem instead of following the same records again and
    // again.
    EXPECT_TRUE(overlap);
}

} // namespace
} // namespace fabrello::image::test
