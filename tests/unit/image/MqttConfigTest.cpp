// Bank 3: the MQTT record from ParGen.xml and the topic tables from MQTT_Set_Topic.xml.
#include "ImageTestSupport.h"

#include <gtest/gtest.h>

namespace fabrello::image::test {
namespace {

// Pointers in bank 3 are B plus a byte offset within the bank: in the one-subscription test the
// server pointer B + 174 addresses "broker", which is written at offset 174.
constexpr uint32_t B = 0x80000;
// B + 173 (0x800AD) addresses the record's last byte, the 0 that str() writes last, so every empty
// text points at that one shared terminator instead of getting a string of its own.
constexpr uint32_t kEmpty = B + 173;

// Builds the project and copies bank 3 into a string, so tests can compare the bank byte for byte
// and read slices of it.
std::string bank3(Project& p) { return std::string(p.Build().Bank_Bytes(3)); }

// The 174 bytes of the record with every field given; texts are pointers.
struct Record {
    // The defaults are what the bank holds with no ParGen file at all: zero numbers, table
    // pointers at B (empty tables) and text pointers at kEmpty.
    uint32_t mode = 0, timePoll = 0, server = kEmpty;
    uint16_t port = 0;
    // A text here is three words: address, length without the 0 byte, and the address again, as in
    // the full-layout test, where "cid" becomes {B + 178, 3, B + 178}.
    uint32_t clientId[3] = {0, 0, 0};
    uint16_t keepAlive = 0;
    uint8_t clean = 0, willFlag = 0;
    uint32_t willTopic[3] = {0, 0, 0}, willMessage[3] = {0, 0, 0};
    uint8_t willRetained = 0, willQos = 0;
    uint32_t user[3] = {0, 0, 0}, password[3] = {0, 0, 0};
    uint32_t subCount = 0, filters = B, qos = B, subs = B, pubCount = 0, pubs = B;
    uint32_t tls = 0, serverAuth = 0, serverCert = kEmpty, serverCertLen = 0, clientAuth = 0,
             clientCert = kEmpty, clientCertLen = 0, clientKey = kEmpty, clientKeyLen = 0,
             keyPass = kEmpty, ntp = kEmpty, ntpPoll = 0;

    // Writing the fields in this order and with these widths gives the device offsets the first
    // test checks: server at 8, "MQTC" at 14, the 4 at 22, "MQTW" at 39, the table pointers at 101
    // to 117, the certificate and NTP texts at 129 to 165, and 174 bytes in all.
    std::string str() const
    {
        Bytes b;
        b.u32(mode).u32(timePoll).u32(server).u16(port).raw("MQTC").u32(0).u8(4);
        b.u32(clientId[0]).u32(clientId[1]).u32(clientId[2]).u16(keepAlive).u8(clean).u8(willFlag);
        b.raw("MQTW").u32(0);
        b.u32(willTopic[0]).u32(willTopic[1]).u32(willTopic[2]);
        b.u32(willMessage[0]).u32(willMessage[1]).u32(willMessage[2]).u8(willRetained).u8(willQos);
        b.u32(user[0]).u32(user[1]).u32(user[2]).u32(password[0]).u32(password[1]).u32(password[2]);
        b.u32(subCount).u32(filters).u32(qos).u32(subs).u32(pubCount).u32(pubs);
        b.u32(tls).u32(serverAuth).u32(serverCert).u32(serverCertLen).u32(clientAuth).u32(clientCert)
            .u32(clientCertLen).u32(clientKey).u32(clientKeyLen).u32(0).u32(keyPass).u32(ntp).u32(ntpPoll);
        // This final 0 at offset 173 is the byte kEmpty points to.
        b.u8(0);
        return b.str();
    }
};

// With no ParGen file, even mode, poll time and port stay 0, unlike the defaults in the next test.
TEST(MqttConfig, WithoutFilesTheBankIsTheBare174ByteRecord)
{
    Project p;
    std::string b = bank3(p);
    ASSERT_EQ(b.size(), 174u);
    EXPECT_EQ(b, Record().str());
    // The offsets the device relies on.
    for (size_t at : {101, 105, 109, 117})
        EXPECT_EQ(U32_At(b, at), B) << at;
    // These offsets hold the server, server certificate, client certificate, client key, key
    // password and NTP pointers, all empty, so all equal kEmpty = B + 173.
    for (size_t at : {8, 129, 141, 149, 161, 165})
        EXPECT_EQ(U32_At(b, at), 0x800ADu) << at;
    EXPECT_EQ(b.substr(14, 4), "MQTC");
    EXPECT_EQ(b[22], 4);
    EXPECT_EQ(b.substr(39, 4), "MQTW");
}

// A ParGen that sets only an unrelated tag still replaces the zeros with defaults: mode 2, poll
// 10, port 1883, NTP poll 1000.
TEST(MqttConfig, ParGenWithoutValuesTakesTheDefaults)
{
    Project p;
    p.ParGen("<Ethernet_IP1>10</Ethernet_IP1>");
    Record r;
    r.mode = 2;
    r.timePoll = 10;
    r.port = 1883;
    r.ntpPoll = 1000;
    EXPECT_EQ(bank3(p), r.str());
}

// The text follows the record with its 0 byte: 174 + 6 + 1 = 181, and the server pointer becomes B
// + 174 = 0x800AE.
TEST(MqttConfig, ABrokerAddressOfSixCharactersGives181Bytes)
{
    Project p;
    p.ParGen("<MQTT_Server_URL>broker</MQTT_Server_URL>");
    std::string b = bank3(p);
    ASSERT_EQ(b.size(), 181u);
    EXPECT_EQ(U32_At(b, 8), 0x800AEu);
    EXPECT_EQ(b.substr(174), std::string("broker") + '\0');
}

// Layout traced: record and "broker" end at 181. The filter table is one 12-byte entry, so it ends
// at 193. "a/b/c" and its 0 run to 199. The QoS table is one word, ending at 203. The 27-byte
// subscription entry ends at 230. The default template "$VALUE$" and its 0 end at 238.
TEST(MqttConfig, OneSubscriptionAfterThe181ByteRecordGives238Bytes)
{
    Project p;
    p.ParGen("<MQTT_Server_URL>broker</MQTT_Server_URL>");
    p.Topics("", "<row Topic=\"a/b/c\" QoS=\"1\" Retained=\"N\" Mnemonic=\"m\"/>");
    std::string b = bank3(p);
    Record r;
    r.mode = 2;
    r.timePoll = 10;
    r.port = 1883;
    r.ntpPoll = 1000;
    r.server = B + 174;
    r.subCount = 1;
    r.filters = B + 181;
    r.qos = B + 199;
    r.subs = B + 203;
    Bytes expected;
    expected.raw(r.str()).text("broker");
    expected.u32(B + 193).u32(5).u32(B + 193).text("a/b/c");
    expected.u32(1);
    // Subscription entry: position, dimension (4 when absent), data type code, template pointer,
    // then kEmpty, two zero fields and a zero byte.
    expected.u32(0).u32(4).u32(0).u32(B + 230).u32(kEmpty).u32(0).u16(0).u8(0);
    expected.text("$VALUE$");
    ASSERT_EQ(expected.size(), 238u);
    EXPECT_EQ(b, expected.str());
}

TEST(MqttConfig, EveryRecordTextAndTableInLayoutOrder)
{
    Project p;
    p.ParGen("<MQTT_Server_URL>srv</MQTT_Server_URL><MQTT_Server_Port>70000</MQTT_Server_Port>"
             "<MQTT_Client_ID>cid</MQTT_Client_ID><MQTT_Keep_Alive>65537</MQTT_Keep_Alive>"
             "<MQTT_Clean_Session>1</MQTT_Clean_Session><MQTT_WillFlag>0</MQTT_WillFlag>"
             "<MQTT_Will_Topic_Name>wt</MQTT_Will_Topic_Name><MQTT_Will_Message>wm</MQTT_Will_Message>"
             "<MQTT_Will_Retained>1</MQTT_Will_Retained><MQTT_Will_QoS>-1</MQTT_Will_QoS>"
             "<MQTT_Username>u</MQTT_Username><MQTT_Password>pw\nx</MQTT_Password>"
             "<MQTT_ASync_Send_Time>x</MQTT_ASync_Send_Time>"
             "<TLS_Enable>0</TLS_Enable><TLS_En_Server_Auth>$1</TLS_En_Server_Auth>"
             "<TLS_Server_Auth_Certificate>SC</TLS_Server_Auth_Certificate>"
             "<TLS_En_Client_Auth>1</TLS_En_Client_Auth>"
             "<TLS_Client_Auth_Certificate></TLS_Client_Auth_Certificate>"
             "<TLS_Client_Auth_Key>KEY</TLS_Client_Auth_Key>"
             "<TLS_Client_Auth_Key_Password>kp</TLS_Client_Auth_Key_Password>"
             "<NTP_Server_URL>\xC3\xA9</NTP_Server_URL><NTP_Poll_Time>60</NTP_Poll_Time>");
    p.Topics("<row Topic=\"p&#13;&#10;1\" Retained=\"y\" QoS=\"2\" DataType=\" float \" Dimension=\"70000\" "
             "Position=\"\" Template=\"a&#13;&#10;b\" OnChange=\"y\" OnCMD=\"N\" OnTimer=\"Y\" Time=\" 500 \" "
             "Mnemonic=\"\"/>"
             "<row Topic=\"\" Retained=\"Y \" QoS=\"0\" DataType=\"Double\" Template=\"\" OnTimer=\"N\" "
             "Time=\"9\" Mnemonic=\"d\"/>",
             "<row Topic=\"s\" QoS=\"0x2\" DataType=\"base64\" Dimension=\"\" Position=\"12\" "
             "Template=\"x&#13;&#10;y\"/>"
             "<row Topic=\"t\" QoS=\"0\" DataType=\"Int\" Dimension=\"8\" Position=\"-1\" Template=\"\"/>");
    std::string b = bank3(p);

    Record r;
    r.mode = 2;
    // Text is appended after the record in layout order. c follows the bank offset, and each text
    // adds its length plus a 0 byte.
    r.timePoll = 10;           // "x" does not convert
    r.port = uint16_t(70000);  // low 16 bits
    r.keepAlive = 1;           // 65537, low 16 bits
    r.clean = 1;
    r.willRetained = 1;
    r.willQos = 255;           // -1
    r.serverAuth = 1;
    r.clientAuth = 1;
    r.ntpPoll = 60;
    uint32_t c = 174;
    r.server = B + c; c += 4;
    uint32_t cid = c; c += 4;
    r.clientId[0] = r.clientId[2] = B + cid; r.clientId[1] = 3;
    uint32_t wt = c; c += 3;
    r.willTopic[0] = r.willTopic[2] = B + wt; r.willTopic[1] = 2;
    uint32_t wm = c; c += 3;
    r.willMessage[0] = r.willMessage[2] = B + wm; r.willMessage[1] = 2;
    uint32_t u = c; c += 2;
    r.user[0] = r.user[2] = B + u; r.user[1] = 1;
    uint32_t pw = c; c += 5;
    // The line break inside the password is kept, so "pw\nx" has length 4 and takes 5 bytes.
    r.password[0] = r.password[2] = B + pw; r.password[1] = 4;
    // The certificate length fields count bytes without the terminator. TLS_Enable being 0 does
    // not stop the server-auth flag or the certificate from being written.
    r.serverCert = B + c; r.serverCertLen = 2; c += 3;
    // An empty certificate gets kEmpty and length 0 rather than a string.
    r.clientCert = kEmpty; r.clientCertLen = 0;
    r.clientKey = B + c; r.clientKeyLen = 3; c += 4;
    r.keyPass = B + c; c += 3;
    // The NTP text is two bytes, so it takes 3.
    r.ntp = B + c; c += 3;
    // Two subscriptions.
    r.subCount = 2;
    // Two filter entries of 12 bytes each, then the texts "s" and "t" of 2 bytes each.
    r.filters = B + c; c += 24;
    uint32_t t1 = c; c += 2;
    uint32_t t2 = c; c += 2;
    // The QoS table holds two words (8 bytes), followed by two 27-byte subscription entries (54
    // bytes).
    r.qos = B + c;
    r.subs = B + c + 8;
    c += 8 + 54;
    uint32_t in1 = c; c += 5; // "x\r\ny": line breaks kept
    // Subscription 2 has an empty template: the shared empty text.
    // Two publish topics.
    r.pubCount = 2;
    r.pubs = B + c;

    Bytes e;
    e.raw(r.str()).text("srv").text("cid").text("wt").text("wm").text("u").text("pw\nx").text("SC")
        .text("KEY").text("kp").text("\xC3\xA9");
    // The QoS "0x2" is read as hexadecimal, giving 2.
    e.u32(B + t1).u32(1).u32(B + t1).u32(B + t2).u32(1).u32(B + t2).text("s").text("t");
    e.u32(2).u32(0);
    e.u32(12).u32(4).u32(3).u32(B + in1).u32(kEmpty).u32(0).u16(0).u8(0);
    // Position "-1" is stored as 0xFFFFFFFF. The empty template of this row points at kEmpty.
    e.u32(uint32_t(-1)).u32(8).u32(1).u32(kEmpty).u32(kEmpty).u32(0).u16(0).u8(0);
    e.text("x\r\ny");
    // Publish row 1: empty Mnemonic, topic "p1", template "ab"; row 2: Mnemonic
    // "d", empty topic (no string), empty template.
    uint32_t pubText = r.pubs - B + 98;
    uint32_t topic1 = pubText;        // "p1"
    uint32_t tpl1 = topic1 + 3;       // "ab"
    uint32_t desc2 = tpl1 + 3;        // "d"
    // Publish entry fields: mnemonic, topic triple, retained byte, QoS, kEmpty, template, two
    // zeros, dimension and type as 16-bit, timer, options. The line breaks in the topic and
    // template are dropped here, but they are kept in subscription templates. Options 5 = OnChange
    // 1 + OnTimer 4.
    e.u32(kEmpty).u32(B + topic1).u32(2).u32(B + topic1).u8(1).u32(2).u32(kEmpty).u32(B + tpl1)
        .u32(0).u32(0).u16(uint16_t(70000)).u16(2).u32(500).u32(5);
    // "Y " with a trailing space does not count as retained. An empty topic gives three zero
    // words, not kEmpty. Double maps to type 0, and a missing Dimension gives 4.
    e.u32(B + desc2).u32(0).u32(0).u32(0).u8(0).u32(0).u32(kEmpty).u32(kEmpty)
        .u32(0).u32(0).u16(4).u16(0).u32(0).u32(0);
    e.text("p1").text("ab").text("d");
    EXPECT_EQ(b.size(), e.size());
    EXPECT_EQ(b, e.str());
}

// Options are a bit set: OnChange 1, OnCMD 2, OnTimer 4. Only a single y or Y counts. The timer is
// kept only with OnTimer; "0x10" gives 16 and "fast" gives 0. A missing Template gives "$VALUE$",
// and a trailing line break is removed.
TEST(MqttConfig, PublishOptionsTimerAndTemplates)
{
    struct Case {
        const char* attributes;
        uint32_t options, timer;
        const char* tpl; // nullptr: the shared empty text
    } cases[] = {
        {"OnChange=\"y\" OnTimer=\"Y\" Time=\" 500 \"", 5, 500, "$VALUE$"},
        {"OnChange=\"Y\" OnTimer=\"N\" Time=\"500\"", 1, 0, "$VALUE$"},
        {"OnCMD=\"Y\" OnTimer=\"y\"", 6, 0, "$VALUE$"},
        {"OnTimer=\"Y\" Time=\"0x10\"", 4, 16, "$VALUE$"},
        {"OnTimer=\"Y\" Time=\"fast\"", 4, 0, "$VALUE$"},
        {"OnChange=\"yes\" Template=\"\"", 0, 0, nullptr},
        {"Template=\"{&quot;v&quot;:$VALUE$}&#10;\"", 0, 0, "{\"v\":$VALUE$}"},
    };
    for (const auto& c : cases) {
        Project p;
        p.Topics(std::string("<row Topic=\"t\" Retained=\"N\" QoS=\"0\" Mnemonic=\"\" ") + c.attributes + "/>", "");
        std::string b = bank3(p);
        // No ParGen and no subscriptions, so the only publish entry starts right after the
        // 174-byte record. The template field is at +25, the timer at +41 and the options at +45.
        size_t rec = 174;
        EXPECT_EQ(U32_At(b, rec + 45), c.options) << c.attributes;
        EXPECT_EQ(U32_At(b, rec + 41), c.timer) << c.attributes;
        uint32_t tpl = U32_At(b, rec + 25);
        if (!c.tpl) {
            EXPECT_EQ(tpl, kEmpty) << c.attributes;
        } else {
            ASSERT_GT(tpl, B + 174) << c.attributes;
            EXPECT_EQ(std::string(b.c_str() + (tpl - B)), c.tpl) << c.attributes;
        }
    }
}

TEST(MqttConfig, DataTypeCodes)
{
    struct Case {
        const char* text;
        uint32_t code;
    } cases[] = {{"String", 0}, {"Int", 1}, {" float ", 2}, {"FLOAT", 2}, {"Base64", 3},
                 {"Double", 0}, {"", 0}, {"In t", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Data_Type_Code(c.text), c.code) << c.text;
}

// Each case writes a broken topic file. The build must throw an Error whose message contains the
// needle. The root element's name is not checked, since <r> passes.
TEST(MqttConfig, MalformedTopicFilesAbortTheBuild)
{
    struct Case {
        const char* name;
        std::string file;
        const char* needle;
    } cases[] = {
        {"unparsable", "<MQTT_Set_Topic><MQTT_Publish></MQTT_Set_Topic>", "MQTT_Set_Topic.xml"},
        {"no publish section", "<MQTT_Set_Topic><MQTT_Subscribe/></MQTT_Set_Topic>", "MQTT_Publish"},
        {"no subscribe section", "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>", "MQTT_Subscribe"},
        {"comment first", "<!--x--><MQTT_Set_Topic><MQTT_Publish/><MQTT_Subscribe/></MQTT_Set_Topic>",
         "MQTT_Publish"},
        {"publish without Topic",
         "<r><MQTT_Publish><row Retained=\"N\" QoS=\"0\" Mnemonic=\"\"/></MQTT_Publish><MQTT_Subscribe/></r>",
         "Topic"},
        {"publish without Retained",
         "<r><MQTT_Publish><row Topic=\"t\" QoS=\"0\" Mnemonic=\"\"/></MQTT_Publish><MQTT_Subscribe/></r>",
         "Retained"},
        {"publish without Mnemonic",
         "<r><MQTT_Publish><row Topic=\"t\" Retained=\"N\" QoS=\"0\"/></MQTT_Publish><MQTT_Subscribe/></r>",
         "Mnemonic"},
        {"publish QoS not a number",
         "<r><MQTT_Publish><row Topic=\"t\" Retained=\"N\" QoS=\"\" Mnemonic=\"\"/></MQTT_Publish>"
         "<MQTT_Subscribe/></r>",
         "QoS"},
        {"subscription without QoS",
         "<r><MQTT_Publish/><MQTT_Subscribe><row Topic=\"t\"/></MQTT_Subscribe></r>", "QoS"},
        {"subscription without Topic",
         "<r><MQTT_Publish/><MQTT_Subscribe><row QoS=\"1\"/></MQTT_Subscribe></r>", "Topic"},
        {"subscription QoS not a number",
         "<r><MQTT_Publish/><MQTT_Subscribe><row Topic=\"t\" QoS=\"one\"/></MQTT_Subscribe></r>", "one"},
    };
    for (const auto& c : cases) {
        Project p;
        fabrello::test::Write_All(p.ws.MQTT_Set_Topic_File, c.file);
        try {
            p.Build();
            ADD_FAILURE() << c.name << ": the build went on";
        } catch (const Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.needle), std::string::npos) << c.name << ": " << e.what();
        }
    }
}

TEST(MqttConfig, ContentThatDoesNotFitTheBankIsRefused)
{
    // A certificate of 131072 - 174 bytes leaves no room for its 0 byte.
    Project p;
    // 174 + 130898 + 1 terminator = 131073 bytes, one more than the 131072-byte bank, and the
    // error names both the bank and that total.
    p.ParGen("<TLS_Server_Auth_Certificate>" + std::string(131072 - 174, 'C') + "</TLS_Server_Auth_Certificate>");
    try {
        p.Build();
        FAIL() << "the build went on";
    } catch (const Error& e) {
        std::string text = e.what();
        EXPECT_NE(text.find("bank 3"), std::string::npos) << text;
        EXPECT_NE(text.find("131073"), std::string::npos) << text;
    }
    // One byte less fits exactly.
    p.ParGen("<TLS_Server_Auth_Certificate>" + std::string(131072 - 175, 'C') + "</TLS_Server_Auth_Certificate>");
    // 174 + 130897 + 1 = 131072, which fills the bank exactly.
    EXPECT_EQ(p.Build().Used(3), 131072u);
}

} // namespace
} // namespace fabrello::image::test
