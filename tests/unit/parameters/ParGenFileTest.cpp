// ParGen.xml: defaults, the load rule of each kind of control, the exact bytes
// written, and the owner-only file mode.
#include "parameters/ParameterSet.h"

#include "base/Error.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

using namespace fabrello;
using namespace fabrello::parameters;
using fabrello::test::Read_All;
using fabrello::test::TempDir;
using fabrello::test::Write_All;

namespace {

// The file for the values of a new configuration, written out by hand.
const std::string kDefaultFile =
    "<Par_Gen>"
    "<MQTT_Server_URL/>"
    "<MQTT_Server_Port>1883</MQTT_Server_Port>"
    "<MQTT_Client_ID/>"
    "<MQTT_Keep_Alive/>"
    "<MQTT_Clean_Session>0</MQTT_Clean_Session>"
    "<MQTT_WillFlag>0</MQTT_WillFlag>"
    "<MQTT_Will_Topic_Name/>"
    "<MQTT_Will_Message/>"
    "<MQTT_Will_Retained>0</MQTT_Will_Retained>"
    "<MQTT_Will_QoS>0</MQTT_Will_QoS>"
    "<MQTT_Username/>"
    "<MQTT_Password/>"
    "<MQTT_ASync_Send_Time/>"
    "<Ethernet_IP1>192</Ethernet_IP1><Ethernet_IP2>168</Ethernet_IP2>"
    "<Ethernet_IP3>0</Ethernet_IP3><Ethernet_IP4>10</Ethernet_IP4>"
    "<Ethernet_SM1>255</Ethernet_SM1><Ethernet_SM2>255</Ethernet_SM2>"
    "<Ethernet_SM3>255</Ethernet_SM3><Ethernet_SM4>0</Ethernet_SM4>"
    "<Ethernet_GAT1>192</Ethernet_GAT1><Ethernet_GAT2>168</Ethernet_GAT2>"
    "<Ethernet_GAT3>0</Ethernet_GAT3><Ethernet_GAT4>1</Ethernet_GAT4>"
    "<Ethernet_EN_GAT>0</Ethernet_EN_GAT>"
    "<Ethernet_DNS1>8</Ethernet_DNS1><Ethernet_DNS2>8</Ethernet_DNS2>"
    "<Ethernet_DNS3>8</Ethernet_DNS3><Ethernet_DNS4>8</Ethernet_DNS4>"
    "<Ethernet_EN_DNS>0</Ethernet_EN_DNS>"
    "<TLS_Enable>0</TLS_Enable>"
    "<TLS_En_Server_Auth>0</TLS_En_Server_Auth>"
    "<TLS_Server_Auth_Certificate/>"
    "<TLS_En_Client_Auth>0</TLS_En_Client_Auth>"
    "<TLS_Client_Auth_Certificate/>"
    "<TLS_Client_Auth_Key/>"
    "<TLS_Client_Auth_Key_Password/>"
    "<NTP_Server_URL>pool.ntp.org</NTP_Server_URL>"
    "<NTP_Poll_Time>1000</NTP_Poll_Time>"
    "</Par_Gen>"
    "<!--SW_VERSION = 1.001-->";

// A value in every field that differs from its default, with the texts a
// user may type or paste: line ends of both kinds, markup characters,
// blank-only and blank-padded texts, non-ASCII letters, hexadecimal octets.
ParameterSet unusualValues()
{
    // Every member below differs from its default. A round trip that dropped or changed any one
    // field would then show up as a difference.
    ParameterSet v;
    v.E_MQTT_Server = "broker.example & <test>";
    // The port is empty even though its default is "1883". It must be written as an empty element
    // and read back as empty, not as the default.
    v.E_MQTT_Server_Port = "";
    v.E_MQTT_Client_ID = " client ";
    v.E_MQTT_Keep_Alive = "60";
    v.CB_MQTT_Clean_Session = true;
    v.CB_MQTT_WillFlag = true;
    v.E_MQTT_Will_TopicName = "häuser/état";
    v.E_MQTT_Will_Message = "bye \"all\" 'now'";
    v.CB_MQTT_Will_Retained = true;
    // A QoS of -1 means no item is selected. It is saved as the number -1.
    v.CB_MQTT_Will_QoS = -1;
    v.E_MQTT_Username = "user";
    // The password holds a CR LF pair, a lone LF and a lone CR, each of which must survive a save
    // and a load unchanged.
    v.E_MQTT_Password = "pass\r\nword\nlone\rcr";
    v.E_MQTT_ASync_Send_Time = "5";
    // The Ethernet texts are not plain decimals. They are stored as typed, with no conversion to
    // numbers.
    v.E_Ethernet_IP1 = "0x0A";
    v.E_Ethernet_IP2 = " 1";
    v.E_Ethernet_IP3 = "$2";
    v.E_Ethernet_IP4 = "3";
    v.E_Ethernet_SM1 = "255";
    v.E_Ethernet_SM2 = "254";
    v.E_Ethernet_SM3 = "0";
    v.E_Ethernet_SM4 = "";
    v.E_Ethernet_GAT1 = "10";
    v.E_Ethernet_GAT2 = "0";
    v.E_Ethernet_GAT3 = "0";
    v.E_Ethernet_GAT4 = "254";
    v.CB_Ethernet_En_GAT = true;
    v.E_Ethernet_DNS1 = "1";
    v.E_Ethernet_DNS2 = "1";
    v.E_Ethernet_DNS3 = "1";
    v.E_Ethernet_DNS4 = "1";
    v.CB_Ethernet_DNS = true;
    v.CB_TLS_Enable = true;
    v.CB_TLS_En_Server_Auth = true;
    v.E_TLS_Server_Cert = "-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END CERTIFICATE-----\r\n";
    v.CB_TLS_En_Client_Auth = true;
    v.E_TLS_Client_Cert = "-----BEGIN CERTIFICATE-----\nMIIC\n-----END CERTIFICATE-----";
    v.E_TLS_Client_Cert_Key = "\r\n";
    v.E_TLS_Client_Cert_Key_Pass = " ";
    v.E_NTP_Server_URL = "ntp.local";
    // A trailing blank must survive as well. The test further below that counts line ends relies
    // on these texts containing no other formatting.
    v.E_NTP_Poll_Time = "12 ";
    return v;
}

std::string parGenWith(const std::string& elements)
{
    // Builds a file with the same root and trailing version comment that a save writes, without an
    // XML declaration.
    return "<Par_Gen>" + elements + "</Par_Gen><!--SW_VERSION = 1.001-->";
}

mode_t fileMode(const std::filesystem::path& p)
{
    // The struct is zeroed first. If stat fails, the EXPECT only records the failure and the
    // function returns mode 0.
    struct stat st {};
    EXPECT_EQ(::stat(p.c_str(), &st), 0);
    // The mask keeps the permission, setuid, setgid and sticky bits and drops the file-type bits,
    // so the result can be compared directly to 0600.
    return st.st_mode & 07777;
}

} // namespace

TEST(ParGenFile, MissingFileGivesTheDefaultsOfANewConfiguration)
{
    TempDir dir;
    // A missing file is not an error here. It yields exactly a default-constructed ParameterSet.
    ParameterSet v = Load_ParGen(dir / "ParGen.xml");
    EXPECT_EQ(v, ParameterSet{});
    EXPECT_EQ(v.E_MQTT_Server_Port, "1883");
    EXPECT_EQ(v.E_Ethernet_IP1 + "." + v.E_Ethernet_IP2 + "." + v.E_Ethernet_IP3 + "."
                  + v.E_Ethernet_IP4,
              "192.168.0.10");
    EXPECT_EQ(v.E_Ethernet_SM1 + "." + v.E_Ethernet_SM2 + "." + v.E_Ethernet_SM3 + "."
                  + v.E_Ethernet_SM4,
              "255.255.255.0");
    EXPECT_EQ(v.E_Ethernet_GAT1 + "." + v.E_Ethernet_GAT2 + "." + v.E_Ethernet_GAT3 + "."
                  + v.E_Ethernet_GAT4,
              "192.168.0.1");
    EXPECT_EQ(v.E_Ethernet_DNS1 + "." + v.E_Ethernet_DNS2 + "." + v.E_Ethernet_DNS3 + "."
                  + v.E_Ethernet_DNS4,
              "8.8.8.8");
    EXPECT_EQ(v.E_NTP_Poll_Time, "1000");
    EXPECT_FALSE(v.E_NTP_Server_URL.empty());
    EXPECT_EQ(v.CB_MQTT_Will_QoS, 0);
    EXPECT_FALSE(v.CB_TLS_Enable || v.CB_MQTT_WillFlag || v.CB_Ethernet_En_GAT);
}

TEST(ParGenFile, DefaultsAreWrittenAsAllFortyElementsInOrder)
{
    TempDir dir;
    Save_ParGen(ParameterSet{}, dir / "ParGen.xml");
    // The saved bytes must match the hand-written file exactly. Empty defaults appear as
    // self-closing elements, and the check boxes and QoS appear as 0.
    EXPECT_EQ(Read_All(dir / "ParGen.xml"), kDefaultFile);
    // kDefaultFile contains exactly 40 value elements, one per parameter field, in the same order.
    EXPECT_EQ(Parameter_Fields().size(), 40u);
}

TEST(ParGenFile, TextsAreWrittenAsTheyStandWithTheirLineEnds)
{
    // The text is built in memory, so the exact bytes can be checked without writing a file.
    std::string bytes = ParGen_To_String(unusualValues());
    const char* expected[] = {
        "<MQTT_Server_URL>broker.example &amp; &lt;test&gt;</MQTT_Server_URL>",
        "<MQTT_Server_Port/>",
        "<MQTT_Client_ID> client </MQTT_Client_ID>",
        "<MQTT_Will_Topic_Name>h\xC3\xA4user/\xC3\xA9tat</MQTT_Will_Topic_Name>",
        "<MQTT_Will_Message>bye \"all\" 'now'</MQTT_Will_Message>",
        "<MQTT_Will_QoS>-1</MQTT_Will_QoS>",
        "<MQTT_Password>pass\r\nword\nlone\rcr</MQTT_Password>",
        "<MQTT_Clean_Session>1</MQTT_Clean_Session>",
        "<Ethernet_IP1>0x0A</Ethernet_IP1><Ethernet_IP2> 1</Ethernet_IP2><Ethernet_IP3>$2</Ethernet_IP3>",
        "<TLS_Server_Auth_Certificate>-----BEGIN CERTIFICATE-----\r\nMIIB\r\n-----END "
        "CERTIFICATE-----\r\n</TLS_Server_Auth_Certificate>",
        "<TLS_Client_Auth_Key>\r\n</TLS_Client_Auth_Key>",
        "<TLS_Client_Auth_Key_Password> </TLS_Client_Auth_Key_Password>",
        "<NTP_Poll_Time>12 </NTP_Poll_Time></Par_Gen><!--SW_VERSION = 1.001-->",
    };
    for (const char* e : expected)
        EXPECT_NE(bytes.find(e), std::string::npos) << e;
    // rfind with start position 0 only matches at the very beginning, so it works as a starts-with
    // check.
    EXPECT_EQ(bytes.rfind("<Par_Gen>", 0), 0u) << "no declaration, root first";
    // No indentation: the only line ends are those inside the values.
    size_t valueLineEnds = 0;
    ParameterSet v = unusualValues();
    for (const auto& f : Parameter_Fields())
        for (char c : Field_Text(v, f))
            valueLineEnds += c == '\n' || c == '\r';
    EXPECT_EQ(size_t(std::count(bytes.begin(), bytes.end(), '\n')
                     + std::count(bytes.begin(), bytes.end(), '\r')),
              valueLineEnds);
}

TEST(ParGenFile, SaveLoadSaveGivesTheSameBytesAndValues)
{
    TempDir dir;
    // Both the defaults and the unusual values must load back equal and save again to the same
    // bytes.
    for (const ParameterSet& original : {ParameterSet{}, unusualValues()}) {
        Save_ParGen(original, dir / "ParGen.xml");
        std::string first = Read_All(dir / "ParGen.xml");
        ParameterSet loaded = Load_ParGen(dir / "ParGen.xml");
        EXPECT_EQ(loaded, original);
        Save_ParGen(loaded, dir / "ParGen.xml");
        EXPECT_EQ(Read_All(dir / "ParGen.xml"), first);
    }
}

TEST(ParGenFile, EachKindOfControlFollowsItsLoadRule)
{
    struct Case {
        const char* elements;  // inside Par_Gen
        const char* control;
        const char* expected;  // Field_Text of the control after loading
    };
    // Plain check boxes are checked only by the exact text "1". The TLS check boxes accept any
    // text that converts to 1, including "$" and "0x" forms and leading blanks, but not a trailing
    // blank. A QoS outside 0 to 2 gives -1, and anything that is not a number gives 0.
    const Case cases[] = {
        // edits: missing gives the default, an empty element an empty field
        {"", "E_MQTT_Server_Port", "1883"},
        {"<MQTT_Server_Port/>", "E_MQTT_Server_Port", ""},
        {"<MQTT_Server_Port></MQTT_Server_Port>", "E_MQTT_Server_Port", ""},
        {"<MQTT_Server_Port> 8883 </MQTT_Server_Port>", "E_MQTT_Server_Port", " 8883 "},
        {"<NTP_Poll_Time/>", "E_NTP_Poll_Time", ""},
        {"<MQTT_Password> </MQTT_Password>", "E_MQTT_Password", " "},
        {"<MQTT_Password>a<!--note-->b</MQTT_Password>", "E_MQTT_Password", "ab"},
        {"<MQTT_Password><![CDATA[<x>]]></MQTT_Password>", "E_MQTT_Password", "<x>"},
        {"<MQTT_Password>a&#13;&#10;b</MQTT_Password>", "E_MQTT_Password", "a\r\nb"},
        // names are exact and the first of several elements counts
        {"<mqtt_server_port>1</mqtt_server_port>", "E_MQTT_Server_Port", "1883"},
        {"<MQTT_Server_Port>1</MQTT_Server_Port><MQTT_Server_Port>2</MQTT_Server_Port>",
         "E_MQTT_Server_Port", "1"},
        // check boxes checked exactly by "1"
        {"<MQTT_Clean_Session>1</MQTT_Clean_Session>", "CB_MQTT_Clean_Session", "1"},
        {"<MQTT_Clean_Session>01</MQTT_Clean_Session>", "CB_MQTT_Clean_Session", "0"},
        {"<MQTT_WillFlag> 1</MQTT_WillFlag>", "CB_MQTT_WillFlag", "0"},
        {"<Ethernet_EN_GAT>true</Ethernet_EN_GAT>", "CB_Ethernet_En_GAT", "0"},
        {"<Ethernet_EN_DNS>1</Ethernet_EN_DNS>", "CB_Ethernet_DNS", "1"},
        {"<MQTT_Will_Retained>$1</MQTT_Will_Retained>", "CB_MQTT_Will_Retained", "0"},
        // TLS check boxes checked when the text converts to 1
        {"<TLS_Enable>1</TLS_Enable>", "CB_TLS_Enable", "1"},
        {"<TLS_Enable>01</TLS_Enable>", "CB_TLS_Enable", "1"},
        {"<TLS_Enable>$1</TLS_Enable>", "CB_TLS_Enable", "1"},
        {"<TLS_Enable>0x1</TLS_Enable>", "CB_TLS_Enable", "1"},
        {"<TLS_Enable> +1</TLS_Enable>", "CB_TLS_Enable", "1"},
        {"<TLS_Enable>1 </TLS_Enable>", "CB_TLS_Enable", "0"},
        {"<TLS_Enable>2</TLS_Enable>", "CB_TLS_Enable", "0"},
        {"<TLS_Enable/>", "CB_TLS_Enable", "0"},
        {"<TLS_En_Server_Auth>$01</TLS_En_Server_Auth>", "CB_TLS_En_Server_Auth", "1"},
        {"<TLS_En_Client_Auth>yes</TLS_En_Client_Auth>", "CB_TLS_En_Client_Auth", "0"},
        // the QoS list: an index outside 0..2 selects nothing, no number gives 0
        {"<MQTT_Will_QoS>2</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "2"},
        {"<MQTT_Will_QoS>$2</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "2"},
        {"<MQTT_Will_QoS>5</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "-1"},
        {"<MQTT_Will_QoS>-1</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "-1"},
        {"<MQTT_Will_QoS>3</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "-1"},
        {"<MQTT_Will_QoS/>", "CB_MQTT_Will_QoS", "0"},
        {"<MQTT_Will_QoS>two</MQTT_Will_QoS>", "CB_MQTT_Will_QoS", "0"},
        {"", "CB_MQTT_Will_QoS", "0"},
    };
    for (const auto& c : cases) {
        // Each case is parsed from memory inside a Par_Gen root. Missing elements therefore show
        // their defaults.
        ParameterSet v = ParGen_From_Bytes(parGenWith(c.elements));
        const ParameterField* f = Find_Field_By_Control(c.control);
        // ASSERT stops the test before a null field would be dereferenced.
        ASSERT_NE(f, nullptr) << c.control;
        EXPECT_EQ(Field_Text(v, *f), c.expected) << c.elements;
    }
}

TEST(ParGenFile, QosWithoutSelectionIsWrittenAsMinusOne)
{
    // Loading 5 leaves no QoS selected, and saving that state writes -1 rather than the 5 that was
    // read.
    ParameterSet v = ParGen_From_Bytes(parGenWith("<MQTT_Will_QoS>5</MQTT_Will_QoS>"));
    EXPECT_NE(ParGen_To_String(v).find("<MQTT_Will_QoS>-1</MQTT_Will_QoS>"), std::string::npos);
}

TEST(ParGenFile, ElementsOfOtherFamilyMembersAreDroppedOnSave)
{
    TempDir dir;
    Write_All(dir / "ParGen.xml",
              parGenWith("<BACnet_Type>1</BACnet_Type><MQTT_Server_URL>srv</MQTT_Server_URL>"));
    // The BACnet element has no field in ParameterSet, so the load keeps only the MQTT value.
    ParameterSet v = Load_ParGen(dir / "ParGen.xml");
    EXPECT_EQ(v.E_MQTT_Server, "srv");
    Save_ParGen(v, dir / "ParGen.xml");
    std::string bytes = Read_All(dir / "ParGen.xml");
    // Because unknown elements are not stored, saving again leaves out every element of other
    // members of the family.
    EXPECT_EQ(bytes.find("BACnet"), std::string::npos);
    EXPECT_NE(bytes.find("<MQTT_Server_URL>srv</MQTT_Server_URL>"), std::string::npos);
}

TEST(ParGenFile, ValuesAreReadWhateverSurroundsTheRoot)
{
    // A declaration, an indented layout or a comment ahead of the root do not
    // hide the values.
    const char* files[] = {
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>",
        "<Par_Gen>\r\n  <NTP_Poll_Time>5</NTP_Poll_Time>\r\n</Par_Gen>\r\n<!--SW_VERSION = 1.001-->\r\n",
        "<!--written by hand--><Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>",
        "\xEF\xBB\xBF<Par_Gen><NTP_Poll_Time>5</NTP_Poll_Time></Par_Gen>",
    };
    for (const char* f : files) {
        ParameterSet v = ParGen_From_Bytes(f);
        EXPECT_EQ(v.E_NTP_Poll_Time, "5") << f;
        // The port keeps its default in every one of these files. This shows that only the
        // elements present are read, whatever comes before them.
        EXPECT_EQ(v.E_MQTT_Server_Port, "1883") << f;
    }
    // A root of another name still gives its children (the root is taken by position).
    EXPECT_EQ(ParGen_From_Bytes("<Other><NTP_Poll_Time>7</NTP_Poll_Time></Other>").E_NTP_Poll_Time,
              "7");
}

TEST(ParGenFile, AMalformedOrUnreadableFileRaisesTheGeneralError)
{
    TempDir dir;
    const char* broken[] = {
        "<Par_Gen><NTP_Poll_Time>5</Par_Gen>",
        "<Par_Gen>",
        "not xml at all <",
        "<Par_Gen><A></B></Par_Gen>",
    };
    for (const char* b : broken) {
        Write_All(dir / "ParGen.xml", b);
        try {
            Load_ParGen(dir / "ParGen.xml");
            // ADD_FAILURE records a failure without ending the test, so every broken input is
            // still tried. Only Error is caught, so any other exception type fails the test on its
            // own.
            ADD_FAILURE() << "no error for " << b;
        } catch (const Error& e) {
            // The message must name the file and say that it is not valid XML.
            EXPECT_NE(std::string(e.what()).find("ParGen.xml"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("not valid XML"), std::string::npos) << e.what();
        }
    }
    std::filesystem::remove(dir / "ParGen.xml");
    // A directory at the file's path makes reading fail. Here only the type of the exception is
    // checked.
    std::filesystem::create_directory(dir / "ParGen.xml");
    EXPECT_THROW(Load_ParGen(dir / "ParGen.xml"), Error);
}

TEST(ParGenFile, SavedFileIsReadableAndWritableByItsOwnerOnly)
{
    TempDir dir;
    // An existing file with wider permissions is replaced, not rewritten in place.
    Write_All(dir / "ParGen.xml", "<Par_Gen/>");
    ::chmod((dir / "ParGen.xml").c_str(), 0644);
    ParameterSet v;
    v.E_MQTT_Password = "secret";
    Save_ParGen(v, dir / "ParGen.xml");
    EXPECT_EQ(fileMode(dir / "ParGen.xml"), mode_t(0600));
    // A file that did not exist before also gets mode 0600.
    Save_ParGen(v, dir / "New.xml");
    EXPECT_EQ(fileMode(dir / "New.xml"), mode_t(0600));
}

TEST(ParGenFile, AFileThatCannotBeWrittenRaisesTheGeneralError)
{
    TempDir dir;
    // The missing folder is not created, so the save fails and raises Error.
    EXPECT_THROW(Save_ParGen(ParameterSet{}, dir / "missing-folder" / "ParGen.xml"), Error);
}
