// Every lint rule with a configuration that fires it and a near one that does not.
#include "CommissionTestSupport.h"

#include "base/AtomicFile.h"
#include "base/Text.h"
#include "commission/FindingMessages.h"
#include "commission/TopicNames.h"
#include "shell/MessageTable.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <functional>
#include <regex>
#include <set>

namespace fabrello::commission::test {
namespace {

// A self-signed EC certificate valid from now + 'from' to now + 'until'
// seconds, with its private key (encrypted when 'password' is not empty).
struct Pem {
    // PEM text of the certificate and of its private key.
    std::string Cert, Key;
};

// Builds a self-signed certificate: a P-256 key, X.509 version 3 (the value 2), serial 1, subject
// and issuer the same name, signed with SHA-256.
Pem Make_Certificate(long from, long until, const std::string& password = {})
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    // notBefore and notAfter are offsets in seconds from the current time, so negative values put
    // a date in the past.
    X509_gmtime_adj(X509_getm_notBefore(x), from);
    X509_gmtime_adj(X509_getm_notAfter(x), until);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("broker.test"),
                               -1, -1, 0);
    X509_set_issuer_name(x, name);
    X509_sign(x, key, EVP_sha256());
    // Reads a memory BIO's content into a string, then frees the BIO, so each BIO can be read only
    // once.
    auto text = [](BIO* bio) {
        char* data = nullptr;
        long n = BIO_get_mem_data(bio, &data);
        std::string s(data, size_t(n));
        BIO_free(bio);
        return s;
    };
    BIO* certBio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(certBio, x);
    BIO* keyBio = BIO_new(BIO_s_mem());
    // With no password, the key is written unencrypted. Otherwise it is written encrypted with
    // AES-128-CBC under the password.
    if (password.empty())
        PEM_write_bio_PrivateKey(keyBio, key, nullptr, nullptr, 0, nullptr, nullptr);
    else
        PEM_write_bio_PrivateKey(keyBio, key, EVP_aes_128_cbc(),
                                 reinterpret_cast<const unsigned char*>(password.data()), int(password.size()),
                                 nullptr, nullptr);
    // Certificate and key are taken out as text before the OpenSSL objects are freed.
    Pem pem{text(certBio), text(keyBio)};
    X509_free(x);
    EVP_PKEY_free(key);
    return pem;
}

constexpr long kDay = 24 * 3600;

// Valid and Other are built alike, but each has its own key, so Other's key does not match Valid's
// certificate. Each is made once and kept for the whole run.
const Pem& Valid()
{
    static Pem p = Make_Certificate(-kDay, 365 * kDay);
    return p;
}
const Pem& Other()
{
    static Pem p = Make_Certificate(-kDay, 365 * kDay);
    return p;
}
const Pem& Locked()
{
    // Same dates as Valid, with the key encrypted; the quiet C004 case passes the matching
    // password.
    static Pem p = Make_Certificate(-kDay, 365 * kDay, "s3cret");
    return p;
}

void ServerTls(Config& c, const std::string& cert)
{
    // Turns on TLS with server authentication and the given certificate text.
    c.Params["TLS_Enable"] = "1";
    c.Params["TLS_En_Server_Auth"] = "1";
    c.Params["TLS_Server_Auth_Certificate"] = cert;
}

void ClientTls(Config& c, const std::string& cert, const std::string& key, const std::string& pass = {})
{
    // Server authentication gets a good certificate first, so that only the client side can fire a
    // C rule.
    ServerTls(c, Valid().Cert);
    c.Params["TLS_En_Client_Auth"] = "1";
    c.Params["TLS_Client_Auth_Certificate"] = cert;
    c.Params["TLS_Client_Auth_Key"] = key;
    c.Params["TLS_Client_Auth_Key_Password"] = pass;
}

Var At(int position, int bitSize = 8, int bitStart = 0, std::string data = "Temperature")
{
    // A case-0 variable of data bits 16 onward, at the given byte, size and start bit, named
    // Temperature unless told otherwise.
    return Var{std::move(data), 0, 16, bitSize, position, bitStart};
}

void SecondDevice(Config& c, std::vector<Var> vars, std::string id = "0x05A1C3D7")
{
    // Appends an A5-02-05 device that holds the given variables. Its default ID differs from the
    // ID of Clean's device.
    c.Devices.push_back(Device{std::move(id), {Eep{165, 2, 5, std::move(vars)}}, {}});
}

// A lint rule with two edits of the clean configuration: 'fire' must give the code, and 'quiet'
// must not. An empty quiet edit checks Clean itself.
struct RuleCase {
    const char* name;
    const char* code;
    std::function<void(Config&)> fire;
    std::function<void(Config&)> quiet;
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Each fixture edits a fresh Config::Clean. Its one device writes byte 10, which publish row 1 of
// dimension 1 reads, and its subscription writes byte 100.
const RuleCase kRules[] = {
    {"file_cannot_be_read", "F001",
     [](Config& c) { c.Topics_File = "<MQTT_Set_Topic><MQTT_Publish/></MQTT_Set_Topic>"; },
     [](Config&) {}},
    {"no_parameter_file", "F002", [](Config& c) { c.No_ParGen = true; }, [](Config&) {}},
    {"session_rules_need_the_parameter_file", "S002",
     [](Config& c) { c.Params["MQTT_Keep_Alive"] = "0"; },
     [](Config& c) {
         // With No_ParGen the parameter file is left out, and keep alive 0 no longer gives S002.
         c.Params["MQTT_Keep_Alive"] = "0";
         c.No_ParGen = true;
     }},
    {"same_id_twice_in_other_notation", "D001",
     [](Config& c) { SecondDevice(c, {At(40)}, "25342404"); },
     [](Config& c) { SecondDevice(c, {At(40)}, "25342405"); }},
    {"id_zero", "D002", [](Config& c) { c.Devices[0].Id = "0"; },
     [](Config& c) { c.Devices[0].Id = "1"; }},
    {"broadcast_id", "D003", [](Config& c) { c.Devices[0].Id = "0xFFFFFFFF"; },
     [](Config& c) { c.Devices[0].Id = "0xFFFFFFFE"; }},
    {"id_over_32_bits", "D004", [](Config& c) { c.Devices[0].Id = "4294967296"; },
     [](Config& c) { c.Devices[0].Id = "4294967294"; }},
    {"id_not_a_number", "D004", [](Config& c) { c.Devices[0].Id = "12AB"; },
     [](Config& c) { c.Devices[0].Id = "0x12AB"; }},
    {"case_unknown_to_catalogue", "D005", [](Config& c) { c.Devices[0].Eeps[0].Vars[0].Case = 7; },
     [](Config&) {}},
    {"smart_ack_eep", "D006",
     [](Config& c) { c.Devices[0].SmartAck = {Eep{165, 2, 5, {At(60)}}}; }, [](Config&) {}},
    {"overlapping_bits_in_one_byte", "A001",
     [](Config& c) {
         // Four bits from bit 0 and four from bit 3 share bit 3 of byte 10. Four bits from bit 4
         // sit beside the first four instead.
         c.Devices[0].Eeps[0].Vars = {At(10, 4)};
         SecondDevice(c, {At(10, 4, 3)});
     },
     [](Config& c) {
         c.Devices[0].Eeps[0].Vars = {At(10, 4)};
         SecondDevice(c, {At(10, 4, 4)});
     }},
    {"overlapping_bytes_of_wide_variables", "A001",
     [](Config& c) {
         // 16 bits at 10 fill bytes 10-11. Another 16-bit variable at 11 overlaps byte 11, one at
         // 12 does not. The row's dimension of 4 reads bytes 10-13.
         c.Devices[0].Eeps[0].Vars = {At(10, 16)};
         c.Publish[0].Dimension = "4";
         SecondDevice(c, {At(11, 16)});
     },
     [](Config& c) {
         c.Devices[0].Eeps[0].Vars = {At(10, 16)};
         c.Publish[0].Dimension = "4";
         SecondDevice(c, {At(12, 16)});
     }},
    {"publish_row_reads_nothing", "A002", [](Config& c) { c.Publish.push_back(Row{"plant/x", "Int", "1", "50"}); },
     [](Config& c) { c.Publish.push_back(Row{"plant/x", "Int", "1", "100"}); }},
    {"variable_never_published", "A003", [](Config& c) { c.Devices[0].Eeps[0].Vars.push_back(At(11, 8)); },
     [](Config& c) {
         // Byte 11 is written but unread until the row's dimension grows to cover bytes 10-11.
         c.Devices[0].Eeps[0].Vars.push_back(At(11, 8));
         c.Publish[0].Dimension = "2";
     }},
    {"dimension_cuts_variable", "A004", [](Config& c) { c.Devices[0].Eeps[0].Vars[0].BitSize = 16; },
     [](Config& c) {
         // A 16-bit variable spans bytes 10-11, and a row of dimension 1 cuts it.
         c.Devices[0].Eeps[0].Vars[0].BitSize = 16;
         c.Publish[0].Dimension = "2";
     }},
    {"row_starts_inside_variable", "A004",
     [](Config& c) {
         // The row moved to 11 starts in the middle of the variable. The new row at 10 keeps byte
         // 10 read.
         c.Devices[0].Eeps[0].Vars[0].BitSize = 16;
         c.Publish[0].Position = "11";
         c.Publish.push_back(Row{"plant/low", "Int", "1", "10"});
     },
     [](Config& c) {
         c.Devices[0].Eeps[0].Vars[0].BitSize = 16;
         c.Publish[0].Dimension = "2";
     }},
    {"variable_past_array_end", "A005",
     [](Config& c) {
         // 16 bits at 1439 need byte 1440, one past the last byte of the 1440-byte array. Placed
         // at 1438, they end at 1439.
         c.Devices[0].Eeps[0].Vars[0] = At(1439, 16);
         c.Publish[0].Position = "1439";
     },
     [](Config& c) {
         c.Devices[0].Eeps[0].Vars[0] = At(1438, 16);
         c.Publish[0].Position = "1438";
         c.Publish[0].Dimension = "2";
     }},
    {"topic_row_past_array_end", "A005",
     [](Config& c) { c.Subscribe[0] = Row{"plant/sp", "String", "10", "1435"}; },
     [](Config& c) { c.Subscribe[0] = Row{"plant/sp", "String", "10", "1430"}; }},
    {"float_row_over_variable_bits", "A006",
     [](Config& c) {
         // Only the type differs from the quiet edit: a Float of 4 bytes over an 8-bit variable
         // fires, an Int of 4 does not.
         c.Publish[0].Type = "Float";
         c.Publish[0].Dimension = "4";
     },
     [](Config& c) { c.Publish[0].Dimension = "4"; }},
    {"subscription_writes_variable_bytes", "A007", [](Config& c) { c.Subscribe[0].Position = "10"; },
     [](Config& c) { c.Subscribe[0].Position = "11"; }},
    {"two_subscriptions_write_one_byte", "A007",
     [](Config& c) { c.Subscribe.push_back(Row{"plant/sp2", "Int", "2", "99"}); },
     [](Config& c) { c.Subscribe.push_back(Row{"plant/sp2", "Int", "2", "98"}); }},
    {"wildcard_in_published_topic", "T001", [](Config& c) { c.Publish[0].Topic = "plant/+/temperature"; },
     [](Config& c) { c.Publish[0].Topic = "plant/p/temperature"; }},
    {"wildcard_in_will_topic", "T001",
     [](Config& c) {
         // The will topic is checked like a published topic, so a wildcard in it fires T001.
         c.Params["MQTT_WillFlag"] = "1";
         c.Params["MQTT_Will_Topic_Name"] = "plant/#";
     },
     [](Config& c) {
         c.Params["MQTT_WillFlag"] = "1";
         c.Params["MQTT_Will_Topic_Name"] = "plant/status";
     }},
    {"hash_not_last_in_filter", "T002", [](Config& c) { c.Subscribe[0].Topic = "plant/#/setpoint"; },
     [](Config& c) { c.Subscribe[0].Topic = "plant/+/setpoint/#"; }},
    {"dollar_topic", "T003", [](Config& c) { c.Publish[0].Topic = "$SYS/temperature"; },
     [](Config& c) { c.Publish[0].Topic = "plant/$temperature"; }},
    {"topic_too_long", "T005", [](Config& c) { c.Publish[0].Topic = std::string(65536, 'a'); },
     [](Config& c) { c.Publish[0].Topic = std::string(65535, 'a'); }},
    {"topic_published_twice", "T006",
     [](Config& c) { c.Publish.push_back(Row{"plant/office/temperature", "Int", "2", "10"}); },
     [](Config& c) { c.Publish.push_back(Row{"plant/office/temperature2", "Int", "2", "10"}); }},
    {"empty_client_id_without_clean_session", "S001",
     [](Config& c) {
         // An empty client ID fires S001 only when clean session is off.
         c.Params["MQTT_Client_ID"] = "";
         c.Params["MQTT_Clean_Session"] = "0";
     },
     [](Config& c) {
         c.Params["MQTT_Client_ID"] = "";
         c.Params["MQTT_Clean_Session"] = "1";
     }},
    {"keep_alive_zero", "S002", [](Config& c) { c.Params["MQTT_Keep_Alive"] = "0"; },
     [](Config& c) { c.Params["MQTT_Keep_Alive"] = "1"; }},
    {"keep_alive_empty", "S002", [](Config& c) { c.Params["MQTT_Keep_Alive"] = ""; },
     [](Config& c) { c.Params["MQTT_Keep_Alive"] = "65535"; }},
    {"will_without_topic", "S003",
     [](Config& c) {
         // The will flag on with no topic fires. With the flag off, the empty topic is not looked
         // at.
         c.Params["MQTT_WillFlag"] = "1";
         c.Params["MQTT_Will_Topic_Name"] = "";
     },
     [](Config& c) {
         c.Params["MQTT_WillFlag"] = "0";
         c.Params["MQTT_Will_Topic_Name"] = "";
     }},
    {"qos2_timer_below_a_second", "S004",
     [](Config& c) {
         // QoS 2 with a 500 ms timer fires and 1000 ms does not, so one second is the bound.
         c.Publish[0].QoS = "2";
         c.Publish[0].OnTimer = true;
         c.Publish[0].Time = "500";
     },
     [](Config& c) {
         c.Publish[0].QoS = "2";
         c.Publish[0].OnTimer = true;
         c.Publish[0].Time = "1000";
     }},
    {"qos1_fast_timer_is_fine", "S004",
     [](Config& c) {
         // 999 ms still fires at QoS 2, while QoS 1 passes even at 100 ms: the rule applies to QoS
         // 2 only.
         c.Publish[0].QoS = "2";
         c.Publish[0].OnTimer = true;
         c.Publish[0].Time = "999";
     },
     [](Config& c) {
         c.Publish[0].QoS = "1";
         c.Publish[0].OnTimer = true;
         c.Publish[0].Time = "100";
     }},
    {"server_certificate_does_not_parse", "C001",
     [](Config& c) { ServerTls(c, "-----BEGIN CERTIFICATE-----\nnot base64\n-----END CERTIFICATE-----\n"); },
     [](Config& c) { ServerTls(c, Valid().Cert); }},
    {"client_certificate_empty", "C001", [](Config& c) { ClientTls(c, "", Valid().Key); },
     [](Config& c) { ClientTls(c, Valid().Cert, Valid().Key); }},
    {"expired_certificate", "C002",
     [](Config& c) { ServerTls(c, Make_Certificate(-10 * kDay, -kDay).Cert); },
     [](Config& c) { ServerTls(c, Make_Certificate(-10 * kDay, kDay).Cert); }},
    {"certificate_not_yet_valid", "C003",
     [](Config& c) { ServerTls(c, Make_Certificate(kDay, 10 * kDay).Cert); },
     [](Config& c) { ServerTls(c, Make_Certificate(-kDay, 10 * kDay).Cert); }},
    {"client_key_wrong_password", "C004", [](Config& c) { ClientTls(c, Locked().Cert, Locked().Key, "wrong"); },
     [](Config& c) { ClientTls(c, Locked().Cert, Locked().Key, "s3cret"); }},
    {"client_key_encrypted_without_password", "C004",
     [](Config& c) { ClientTls(c, Locked().Cert, Locked().Key); },
     [](Config& c) { ClientTls(c, Valid().Cert, Valid().Key); }},
    {"client_key_of_another_certificate", "C005", [](Config& c) { ClientTls(c, Valid().Cert, Other().Key); },
     [](Config& c) { ClientTls(c, Other().Cert, Other().Key); }},
    {"tls_without_server_authentication", "C006",
     [](Config& c) {
         // TLS on with server authentication off fires C006. The quiet edit turns server
         // authentication on with a valid certificate.
         c.Params["TLS_Enable"] = "1";
         c.Params["TLS_En_Server_Auth"] = "0";
     },
     [](Config& c) { ServerTls(c, Valid().Cert); }},
};

bool Has(const std::vector<Finding>& f, const std::string& code)
{
    // True when any finding carries the code; other findings are ignored.
    return std::any_of(f.begin(), f.end(), [&](const Finding& x) { return x.Code == code; });
}

// The findings as the command line prints them, for failure messages.
std::string Describe(const std::vector<Finding>& f) { return Findings_Text(f); }

class LintRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(LintRule, FiresOnItsFixtureAndNotOnTheNearOne)
{
    // Both configurations start from Clean, so the rule must tell its two fixtures apart by their
    // edits alone.
    const RuleCase& rule = GetParam();
    Config fire = Config::Clean();
    rule.fire(fire);
    auto fired = Lint_Config(fire);
    EXPECT_TRUE(Has(fired, rule.code)) << Describe(fired);

    Config quiet = Config::Clean();
    rule.quiet(quiet);
    auto calm = Lint_Config(quiet);
    EXPECT_FALSE(Has(calm, rule.code)) << Describe(calm);
}

INSTANTIATE_TEST_SUITE_P(Rules, LintRule, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lint, CleanConfigurationHasNoFindings)
{
    // Clean is the base every fixture edits, so it must give no findings at all.
    auto f = Lint_Config(Config::Clean());
    EXPECT_TRUE(f.empty()) << Describe(f);
}

TEST(Lint, FindingsNameTheFileThePlaceAndTheLevel)
{
    Config c = Config::Clean();
    // Bits 0-3 and bits 2-5 of byte 10 overlap in bits 2-3.
    c.Devices[0].Eeps[0].Vars = {At(10, 4)};
    SecondDevice(c, {At(10, 4, 2, "Other")});
    auto f = Lint_Config(c);
    ASSERT_TRUE(Has(f, "A001")) << Describe(f);
    const Finding& overlap = *std::find_if(f.begin(), f.end(), [](const Finding& x) { return x.Code == "A001"; });
    EXPECT_EQ(overlap.Severity, Level::Error);
    EXPECT_EQ(overlap.File, "EnOcean.xml");
    // The later variable is the one that overwrites; the sentence names the earlier one.
    EXPECT_EQ(overlap.Where, "device 0x05A1C3D7 EEP A5-02-05 case 1 (Data telegram) \"Other\"");
    EXPECT_NE(overlap.Text.find("device 0x0182B1C4"), std::string::npos) << overlap.Text;
    EXPECT_NE(overlap.Text.find("byte 10"), std::string::npos) << overlap.Text;
}

TEST(Lint, CertificateDatesAreInTheSentence)
{
    Config c = Config::Clean();
    ServerTls(c, Make_Certificate(-10 * kDay, -kDay).Cert);
    // 'now' is fixed so the dates in the sentence can be checked.
    std::time_t now = std::time(nullptr);
    // Lint_Config takes the time to check against. Here that time also fixes the expected dates.
    auto f = Lint_Config(c, now);
    auto it = std::find_if(f.begin(), f.end(), [](const Finding& x) { return x.Code == "C002"; });
    ASSERT_NE(it, f.end()) << Describe(f);
    char expired[32];
    // notAfter was set one day before now, so the sentence names that day in UTC.
    std::time_t t = now - kDay;
    std::strftime(expired, sizeof expired, "%Y-%m-%d", std::gmtime(&t));
    EXPECT_NE(it->Text.find(std::string("expired on ") + expired), std::string::npos) << it->Text;
    EXPECT_EQ(it->Where, "TLS_Server_Auth_Certificate");
    // Later than its end it is expired; before its start it would not be valid yet.
    auto early = Lint_Config(c, now - 30 * kDay);
    // 30 days back is before notBefore, which was set 10 days back, so the finding is C003 and not
    // C002.
    EXPECT_TRUE(Has(early, "C003")) << Describe(early);
    EXPECT_FALSE(Has(early, "C002"));
}

// The case number is told counting from 1: the largest index a file can
// hold is told as one more, not wrapped round to a negative number.
TEST(Lint, TheLargestCaseIndexIsToldWithoutWrapping)
{
    Config c = Config::Clean();
    // INT_MAX as the case index. Counted from 1 it is told as 2147483648, which a 32-bit int would
    // wrap to -2147483648.
    c.Devices[0].Eeps[0].Vars[0].Case = 2147483647;
    const auto f = Lint_Config(c);
    const auto d005 = std::find_if(f.begin(), f.end(), [](const Finding& x) { return x.Code == "D005"; });
    ASSERT_NE(d005, f.end()) << Describe(f);
    EXPECT_NE(d005->Text.find("no case 2147483648 "), std::string::npos) << d005->Text;
    EXPECT_EQ(Describe(f).find("-2147483648"), std::string::npos) << Describe(f);
}

// A field may hold a chain of certificates: each one is checked for its
// dates, not only the first.
TEST(Lint, EveryCertificateOfAChainIsDated)
{
    // One certificate expired a day ago; the other becomes valid only ten days from now.
    const Pem expired = Make_Certificate(-10 * kDay, -kDay);
    const Pem early = Make_Certificate(10 * kDay, 20 * kDay);
    const struct {
        const char* what;
        std::string chain;
        const char* code; // nullptr: no date finding
    } cases[] = {
        {"two valid", Valid().Cert + Other().Cert, nullptr},
        {"the second expired", Valid().Cert + expired.Cert, "C002"},
        {"the third not yet valid", Valid().Cert + Other().Cert + early.Cert, "C003"},
    };
    for (const auto& c : cases) {
        Config config = Config::Clean();
        ServerTls(config, c.chain);
        const auto f = Lint_Config(config);
        // Each date code must show exactly when the case expects it. None of the chains fires
        // C001, whatever their dates.
        EXPECT_EQ(Has(f, "C002"), c.code && std::string(c.code) == "C002") << c.what << "\n" << Describe(f);
        EXPECT_EQ(Has(f, "C003"), c.code && std::string(c.code) == "C003") << c.what << "\n" << Describe(f);
        EXPECT_FALSE(Has(f, "C001")) << c.what << "\n" << Describe(f);
    }
}

// Overlaps are reported once per group of entries on the same bits or bytes,
// naming the first few and counting the rest: many copies of one variable
// give one finding, not one per pair.
TEST(Lint, OverlapsAreReportedOncePerGroup)
{
    Config c = Config::Clean();
    std::vector<Var> copies;
    // 40 copies of one 8-bit variable at byte 10, with Clean's Temperature there too: 41
    // variables.
    for (int i = 0; i < 40; ++i)
        copies.push_back(At(10, 8, 0, "Copy " + std::to_string(i)));
    SecondDevice(c, copies);
    // Both subscribe rows write byte 10 as well, so with the 41 variables there are 43 writers.
    c.Subscribe[0].Position = "10";
    c.Subscribe.push_back(Row{"plant/sp2", "Int", "1", "10"});
    const auto f = Lint_Config(c);
    std::vector<const Finding*> a001, a007;
    for (const auto& x : f) {
        if (x.Code == "A001")
            a001.push_back(&x);
        if (x.Code == "A007")
            a007.push_back(&x);
    }
    ASSERT_EQ(a001.size(), 1u) << Describe(f);
    // The first device's variable and the 40 copies: the last copy and 40 others.
    EXPECT_EQ(a001[0]->Where, "device 0x05A1C3D7 EEP A5-02-05 case 1 (Data telegram) \"Copy 39\"");
    // The text names five of the others (Temperature, then Copy 0 to Copy 3) and counts 35 more: 5
    // + 35 = 40.
    EXPECT_EQ(a001[0]->Text.rfind("It and 40 other variables write overlapping bits in byte 10: "
                                  "device 0x0182B1C4 EEP A5-02-05 case 1 (Data telegram) \"Temperature\"; "
                                  "device 0x05A1C3D7 EEP A5-02-05 case 1 (Data telegram) \"Copy 0\"; ",
                                  0),
              0u)
        << a001[0]->Text;
    EXPECT_NE(a001[0]->Text.find("\"Copy 3\" and 35 more; where bits overlap"), std::string::npos) << a001[0]->Text;
    ASSERT_EQ(a007.size(), 1u) << Describe(f);
    // For A007, the first subscribe row is the place and the second row is named first. The 42
    // others are the second row and the 41 variables.
    EXPECT_EQ(a007[0]->Where, "subscribe row 1 \"plant/office/setpoint\"");
    EXPECT_EQ(a007[0]->Text.rfind("It and 42 other writers write byte 10: subscribe row 2 \"plant/sp2\"; ", 0), 0u)
        << a007[0]->Text;

    // Variables side by side in one byte share it without overlapping bits:
    // no group, and a subscribe row beside them meets none of them.
    Config side = Config::Clean();
    // Bits 0-3 and 4-7 of byte 20 share the byte without sharing bits. Byte 21 belongs to another
    // variable, and byte 22 to the subscription.
    side.Devices[0].Eeps[0].Vars = {At(20, 4, 0)};
    SecondDevice(side, {At(20, 4, 4, "High"), At(21, 8, 0, "Next")});
    side.Subscribe[0].Position = "22";
    const auto quiet = Lint_Config(side);
    EXPECT_FALSE(Has(quiet, "A001")) << Describe(quiet);
    EXPECT_FALSE(Has(quiet, "A007")) << Describe(quiet);
}

TEST(Lint, ErrorsCountSeparatelyFromWarningsAndNotes)
{
    Config c = Config::Clean();
    c.Devices[0].Id = "0";                       // error
    c.Params["MQTT_Keep_Alive"] = "0";           // warning
    c.Params["TLS_Enable"] = "1";                // note: no server authentication
    // Count_Findings counts by level, and each of the three edits adds one to its own count.
    FindingCounts n = Count_Findings(Lint_Config(c));
    EXPECT_EQ(n.Errors, 1);
    EXPECT_EQ(n.Warnings, 1);
    EXPECT_EQ(n.Notes, 1);
}

struct TopicCase {
    const char* topic;
    bool filter;
    const char* codes; // the codes found, in order, space-separated
};

TEST(TopicNames, MqttRulesForNamesAndFilters)
{
    // Names reject wildcards. Filters allow '#' only as the whole last level and '+' only as a
    // whole level. Empty levels pass in both, an empty string fires T005, and a leading '$' fires
    // T003.
    const TopicCase cases[] = {
        {"plant/office/temperature", false, ""},
        {"plant/+/temperature", false, "T001"},
        {"plant/#", false, "T001"},
        {"$SYS/x", false, "T003"},
        {"", false, "T005"},
        {"/", false, ""},
        {"plant//x", false, ""},
        {"#", true, ""},
        {"+", true, ""},
        {"a/#", true, ""},
        {"+/+/x", true, ""},
        {"a/+/#", true, ""},
        {"a/#/b", true, "T002"},
        {"a#", true, "T002"},
        {"a/b#", true, "T002"},
        {"a/b+", true, "T002"},
        {"+a/b", true, "T002"},
        {"$SYS/#", true, "T003"},
        {"", true, "T005"},
    };
    for (const auto& c : cases) {
        auto problems = c.filter ? Check_Topic_Filter(c.topic) : Check_Topic_Name(c.topic);
        std::string codes;
        for (const auto& p : problems)
            codes += (codes.empty() ? "" : " ") + p.Code;
        EXPECT_EQ(codes, c.codes) << (c.filter ? "filter " : "name ") << '"' << c.topic << '"';
    }
    // A NUL cannot reach the files (XML has no way to hold one), so it is checked on the text.
    EXPECT_EQ(Check_Topic_Name(std::string("plant\0x", 7)).at(0).Code, "T004");
    EXPECT_EQ(Check_Topic_Filter(std::string("plant\0x", 7)).at(0).Code, "T004");
    EXPECT_TRUE(Check_Topic_Name(std::string("plant/x")).empty());
    // 65535 bytes is the longest topic MQTT allows; one more byte fires T005.
    EXPECT_EQ(Check_Topic_Name(std::string(65536, 'a')).at(0).Code, "T005");
    EXPECT_TRUE(Check_Topic_Name(std::string(65535, 'a')).empty());
}

// ---- findings in the language of the message table ------------------------

const shell::MessageTable& English()
{
    // Built once, on first use, and kept for the whole run, so every test shares the built-in
    // English table.
    static shell::MessageTable* t = [] {
        auto* m = new shell::MessageTable;
        m->Load_Default_Messages();
        return m;
    }();
    return *t;
}

shell::MessageTable Shipped(const char* language)
{
    // Loads a shipped language from the resources folder. The calling test fails if, after
    // loading, the name no longer reads as asked.
    shell::MessageTable t;
    std::string name = language;
    t.Load_Language(FABRELLO_SOURCE_DIR "/resources/LANGUAGE", name);
    EXPECT_EQ(name, language);
    return t;
}

void Collect_Indexes(const shell::Message& m, std::set<int>& used)
{
    // Walks a message and its arguments recursively, recording the table index of every part that
    // is not a literal.
    if (!m.Is_Literal())
        used.insert(m.Index);
    for (const auto& a : m.Args)
        Collect_Indexes(a, used);
}

void Collect_Literals(const shell::Message& m, std::vector<std::string>& out)
{
    // Gathers the literal values of a message tree: the numbers, IDs, topics and names it carries.
    if (m.Is_Literal())
        out.push_back(m.Literal);
    for (const auto& a : m.Args)
        Collect_Literals(a, out);
}

// Broken projects that, with the fixtures of the rules above, give every
// sentence and place the checks know.
const std::vector<std::function<void(Config&)>> kMoreBroken = {
    [](Config& c) { c.Devices[0].Eeps[0].Vars.push_back(At(11, 16)); },              // bytes 11-12 unread
    [](Config& c) { c.Publish.push_back(Row{"plant/x", "Int", "2", "50"}); },         // bytes 50-51 unwritten
    [](Config& c) { c.Subscribe[0].Topic = "plant/b+"; },                              // '+' inside a level
    [](Config& c) { ClientTls(c, Valid().Cert, " \n"); },                             // empty client key
    [](Config& c) {                                                                    // many at once
        // Many at once: ID 0, a Smart Ack EEP of two variables, a "$SYS/#" Float row near the
        // array end, keep alive 0, and TLS without server authentication.
        c.Devices[0].Id = "0";
        c.Devices[0].SmartAck = {Eep{165, 2, 5, {At(60), At(61)}}};
        c.Publish.push_back(Row{"$SYS/#", "Float", "4", "1438"});
        c.Params["MQTT_Keep_Alive"] = "0";
        c.Params["TLS_Enable"] = "1";
    },
    [](Config& c) {                                                                    // groups of overlaps
        // Seven copies over byte 10, plus two subscribe rows (the second of dimension 2 from byte
        // 9), give both kinds of overlap group with only a few entries each.
        std::vector<Var> copies;
        for (int i = 0; i < 7; ++i)
            copies.push_back(At(10, 8, 0, "Copy " + std::to_string(i)));
        SecondDevice(c, copies);
        c.Subscribe[0].Position = "10";
        c.Subscribe.push_back(Row{"plant/sp2", "Int", "2", "9"});
    },
    [](Config& c) {                                                                    // a group of three
        // Low (bits 2-5 of byte 10) overlaps Clean's Temperature, while High at byte 11 stands
        // apart. The two subscribe rows join Clean's at byte 100, making three writers.
        SecondDevice(c, {At(10, 4, 2, "Low"), At(11, 8, 0, "High")});
        c.Subscribe.push_back(Row{"plant/sp2", "Int", "1", "100"});
        c.Subscribe.push_back(Row{"plant/sp3", "Int", "2", "100"});
    },
};

std::vector<Finding> Corpus_Findings()
{
    std::vector<Finding> all;
    // Lints a fresh Clean after one edit and appends its findings in order.
    auto add = [&](const std::function<void(Config&)>& breakIt) {
        Config c = Config::Clean();
        breakIt(c);
        auto f = Lint_Config(c);
        all.insert(all.end(), f.begin(), f.end());
    };
    // The fire fixtures come first, then the extra broken projects. The fixture file compared
    // below follows this order.
    for (const auto& rule : kRules)
        add(rule.fire);
    for (const auto& breakIt : kMoreBroken)
        add(breakIt);
    return all;
}

// The command line's text of the findings with the values that change from
// run to run (a certificate's dates) or are too long to read (a topic of
// 65536 bytes) replaced by marks.
std::string Stable_Text(std::string text)
{
    // Loops because the long topic can appear in more than one finding.
    const std::string longTopic(65536, 'a');
    for (size_t at; (at = text.find(longTopic)) != std::string::npos;)
        text.replace(at, longTopic.size(), "<65536 x a>");
    // Dates in the form YYYY-MM-DD HH:MM UTC become <date>.
    static const std::regex date(R"(\d{4}-\d\d-\d\d \d\d:\d\d UTC)");
    return std::regex_replace(text, date, "<date>");
}

// Every place and sentence the checks know, as the command line prints them,
// byte for byte: the findings of the broken projects, then the sentences of
// topic texts that no project file can hold.
TEST(Lint, EveryFindingReadsAsTheCommandLinePrintsIt)
{
    std::string text = Findings_Text(Corpus_Findings());
    // Topics that a project file cannot hold: one with a NUL inside, an empty one, one of 65536
    // bytes, and one with '#' and then '+x' in its levels. Each goes through both the name check
    // and the filter check.
    for (std::string topic : {std::string("a\0b", 3), std::string(), std::string(65536, 'a'),
                              std::string("a/#/+x")}) {
        std::vector<TopicProblem> problems = Check_Topic_Name(topic);
        for (auto& p : Check_Topic_Filter(topic))
            problems.push_back(p);
        for (const auto& p : problems)
            text += p.Code + ": " + shell::Format_Message(p.Text_Message, English()) + "\n";
    }
    std::string expected;
    // The expected text is a fixture file, so any change to a sentence must also be made there.
    ASSERT_TRUE(Read_File(FABRELLO_SOURCE_DIR "/tests/fixtures/commission/findings.txt", expected));
    EXPECT_EQ(Stable_Text(text), expected);
}

// The English texts of the table are exactly the sentences and places the
// command line prints: formatting each finding's messages with the built-in
// table gives its Text and Where, byte for byte.
TEST(FindingMessages, EnglishTableGivesExactlyTheCommandLineTexts)
{
    const auto findings = Corpus_Findings();
    std::set<int> used;
    for (const auto& f : findings) {
        const std::string line = f.Code + " " + f.Where + ": " + f.Text;
        // No finding has an empty literal as its text.
        EXPECT_FALSE(f.Text_Message.Is_Literal() && f.Text_Message.Literal.empty()) << line;
        EXPECT_EQ(Finding_Text(f, English()), f.Text) << line;
        EXPECT_EQ(Finding_Where(f, English()), f.Where) << line;
        // The place must format to Where both directly and through Finding_Where.
        EXPECT_EQ(shell::Format_Message(f.Where_Message, English()), f.Where) << line;
        // Only a reader's own error text stays a literal sentence.
        EXPECT_EQ(f.Text_Message.Is_Literal(), f.Code == "F001") << line;
        Collect_Indexes(f.Text_Message, used);
        Collect_Indexes(f.Where_Message, used);
    }
    // Topic texts that no project file can hold are checked on the text.
    for (std::string topic : {std::string("a\0b", 3), std::string(), std::string(65536, 'a'),
                              std::string("a/#/+x")}) {
        std::vector<TopicProblem> problems = Check_Topic_Name(topic);
        for (auto& p : Check_Topic_Filter(topic))
            problems.push_back(p);
        for (const auto& p : problems) {
            EXPECT_FALSE(p.Text_Message.Is_Literal()) << p.Code;
            Collect_Indexes(p.Text_Message, used);
        }
    }
    // Every text of the block is used, so none is left behind when a
    // sentence changes. Two cannot be met here: a certificate date OpenSSL
    // cannot read cannot be made with OpenSSL, and every case of the shipped
    // catalogue has a title (the label without one is checked below).
    for (int i = msg::kFirst; i <= msg::kLast; ++i) {
        // Entries whose English is a single space are skipped, as are the two texts named above.
        if (English()[i] == " " || i == msg::kUnreadableDate || i == msg::kVariable)
            continue;
        EXPECT_TRUE(used.count(i)) << i << " \"" << English()[i] << "\" is not met by the broken projects";
    }
    // And no message of the findings points at such a single-space entry.
    for (int i : used)
        EXPECT_NE(English()[i], " ") << i;
}

// In German and Italian every sentence and place is translated and keeps the
// values it names (numbers, IDs, topics, names); a reader's own error text
// and a parameter name stay as they are.
TEST(FindingMessages, TranslatedTablesKeepTheValues)
{
    const auto findings = Corpus_Findings();
    // The German and Italian tables from the shipped resources.
    for (const char* language : {"Deutsch", "Italiano"}) {
        const shell::MessageTable t = Shipped(language);
        for (const auto& f : findings) {
            const std::string text = Finding_Text(f, t), where = Finding_Where(f, t);
            const std::string line = std::string(language) + " " + f.Code + " " + where + ": " + text;
            // F001 carries the reader's own error text as a literal, so it reads the same in every
            // language.
            if (f.Code == "F001") {
                EXPECT_EQ(text, f.Text) << line;
                continue;
            }
            EXPECT_NE(text, f.Text) << line;
            // A literal place, such as a parameter name, stays as it is; a place built from the
            // table must be translated.
            if (!f.Where_Message.Is_Literal()) {
                EXPECT_NE(where, f.Where) << line;
            } else {
                EXPECT_EQ(where, f.Where) << line;
            }
            std::vector<std::string> values;
            // Every literal argument must appear unchanged in the translated sentence and place.
            Collect_Literals(f.Text_Message, values);
            for (const auto& v : values)
                EXPECT_NE(text.find(v), std::string::npos) << line << " lacks \"" << v << '"';
            values.clear();
            Collect_Literals(f.Where_Message, values);
            for (const auto& v : values)
                EXPECT_NE(where.find(v), std::string::npos) << line << " lacks \"" << v << '"';
        }
    }
    // One sentence and one place in full, as a German user reads them.
    Config c = Config::Clean();
    // 25342404 is 0x0182B1C4 written in decimal, the ID of Clean's device, so the second device
    // repeats the first one's ID.
    SecondDevice(c, {At(40)}, "25342404");
    auto f = Lint_Config(c);
    auto it = std::find_if(f.begin(), f.end(), [](const Finding& x) { return x.Code == "D001"; });
    ASSERT_NE(it, f.end()) << Describe(f);
    const shell::MessageTable de = Shipped("Deutsch");
    EXPECT_EQ(Finding_Where(*it, de), "Gerät 2 (ID 25342404)");
    EXPECT_EQ(Finding_Text(*it, de),
              "Gerät 1 hat dieselbe ID 0x0182B1C4; der Konverter kann nur eines der beiden zuordnen.");
}

// The labels of variables and topic rows, with and without a case title.
TEST(FindingMessages, LabelsOfTheMapInTheTablesLanguage)
{
    MapVariable v;
    v.Device_Id = "0x05A1C3D7";
    v.Rorg = 0xA5, v.Func = 2, v.Type = 5, v.Case_Index = 0;
    // A name with a quote and a line break shows that the label quotes it onto one line.
    v.Data = "Temp\"er\nature";
    // With a title, the label carries it in brackets. Without one, the label leaves it out; no
    // finding of the corpus can reach that case.
    for (const char* title : {"Data telegram", ""}) {
        v.Case_Title = title;
        EXPECT_EQ(shell::Format_Message(v.Label_Message(), English()), v.Label()) << title;
    }
    // Case_Index 0 is told as case 1.
    EXPECT_EQ(v.Label(), "device 0x05A1C3D7 EEP A5-02-05 case 1 " + Quoted_One_Line(v.Data));
    const shell::MessageTable de = Shipped("Deutsch");
    v.Case_Title = "Data telegram";
    EXPECT_EQ(shell::Format_Message(v.Label_Message(), de),
              "Gerät 0x05A1C3D7 EEP A5-02-05 Fall 1 (Data telegram) " + Quoted_One_Line(v.Data));
    for (bool publish : {true, false}) {
        MapTopic t;
        t.Publish = publish;
        t.Row = 3;
        // A topic that looks like a table placeholder must come out as written, not be filled in.
        t.Topic = "plant/%1/x";
        EXPECT_EQ(shell::Format_Message(t.Label_Message(), English()), t.Label());
        EXPECT_EQ(t.Label(), std::string(publish ? "publish" : "subscribe") + " row 3 \"plant/%1/x\"");
        EXPECT_EQ(shell::Format_Message(t.Label_Message(), de),
                  std::string(publish ? "Publish" : "Subscribe") + "-Zeile 3 \"plant/%1/x\"");
    }
}

TEST(Lint, DemoConfigurationHasNoErrors)
{
    ProjectFiles files = Load_Project_Files(FABRELLO_SOURCE_DIR "/resources/PROJECTS/Demo");
    DataArrayMap map = Build_Data_Array_Map(files, Shipped_Catalog());
    // Only errors must be absent; the demo may still give warnings and notes.
    auto f = Lint_Project(files, map, std::time(nullptr));
    EXPECT_EQ(Count_Findings(f).Errors, 0) << Describe(f);
}

} // namespace
} // namespace fabrello::commission::test
