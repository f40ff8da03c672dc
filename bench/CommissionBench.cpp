// The commissioning lint and data-array map of a maximal configuration against
// only loading its three files with the same readers. The figure that matters
// is the ratio of CPU times LoadMapLint/Load: what the map and every lint rule
// (TLS checks with OpenSSL included) add on top of reading the files; the
// target is at most 1.5.
//
// The configuration is as large as the editors allow:
//   - 250 devices with 4 EEPs each and 3 variables per EEP (3000 variables of
//     2 bits, packed into bytes 0 ... 749 of the data array);
//   - 1024 publish rows reading every variable byte and the subscribed bytes;
//   - 1024 subscribe rows over bytes 750 ... 1439 (so some write the same
//     byte: the lint has warnings to report, as a real full configuration would);
//   - TLS with server and client authentication: real certificates and an
//     encrypted client key, made with OpenSSL when the benchmark starts.
//
// A hostile configuration besides: N copies of one variable on the bytes that
// subscribe rows also write (BM_*Overlapping/N, N = 250, 1000, 4000). Every
// copy overlaps every other, so a check that looks at pairs grows with N * N;
// the overlaps are found by sorting, so LoadMapLintOverlapping/N over
// LoadOverlapping/N stays about the same as N grows.
#include "base/AtomicFile.h"
#include "commission/DataArrayMap.h"
#include "commission/Lint.h"
#include "commission/Project.h"
#include "enocean/Catalog.h"

#include "support/RatioReporter.h"

#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace {

using namespace fabrello::commission;

std::string bioText(BIO* bio)
{
    char* data = nullptr;
    long n = BIO_get_mem_data(bio, &data);
    std::string s(data, size_t(n));
    BIO_free(bio);
    return s;
}

// A self-signed certificate valid for a year and its key encrypted with 'password'.
std::pair<std::string, std::string> certificate(const char* name, const std::string& password)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* x = X509_new();
    X509_set_version(x, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x), 1);
    X509_gmtime_adj(X509_getm_notBefore(x), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x), 365L * 24 * 3600);
    X509_set_pubkey(x, key);
    X509_NAME_add_entry_by_txt(X509_get_subject_name(x), "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(name), -1, -1, 0);
    X509_set_issuer_name(x, X509_get_subject_name(x));
    X509_sign(x, key, EVP_sha256());
    BIO* c = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(c, x);
    BIO* k = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(k, key, EVP_aes_128_cbc(), reinterpret_cast<const unsigned char*>(password.data()),
                             int(password.size()), nullptr, nullptr);
    X509_free(x);
    EVP_PKEY_free(key);
    return {bioText(c), bioText(k)};
}

std::string parGen(bool tls)
{
    if (!tls)
        return "<Par_Gen><MQTT_Server_URL>broker.plant.example</MQTT_Server_URL>"
               "<MQTT_Server_Port>1883</MQTT_Server_Port><MQTT_Client_ID>converter</MQTT_Client_ID>"
               "<MQTT_Keep_Alive>60</MQTT_Keep_Alive><MQTT_Clean_Session>1</MQTT_Clean_Session>"
               "<TLS_Enable>0</TLS_Enable></Par_Gen><!--SW_VERSION = 1.001-->";
    auto server = certificate("broker.plant.example", "unused");
    auto client = certificate("converter.plant.example", "keypass");
    return "<Par_Gen><MQTT_Server_URL>broker.plant.example</MQTT_Server_URL>"
           "<MQTT_Server_Port>8883</MQTT_Server_Port><MQTT_Client_ID>converter</MQTT_Client_ID>"
           "<MQTT_Keep_Alive>60</MQTT_Keep_Alive><MQTT_Clean_Session>1</MQTT_Clean_Session>"
           "<MQTT_WillFlag>1</MQTT_WillFlag><MQTT_Will_Topic_Name>plant/status</MQTT_Will_Topic_Name>"
           "<MQTT_Will_Message>offline</MQTT_Will_Message><MQTT_Will_Retained>1</MQTT_Will_Retained>"
           "<MQTT_Will_QoS>1</MQTT_Will_QoS><MQTT_Username>plant</MQTT_Username>"
           "<MQTT_Password>secret</MQTT_Password><TLS_Enable>1</TLS_Enable>"
           "<TLS_En_Server_Auth>1</TLS_En_Server_Auth><TLS_Server_Auth_Certificate>"
           + server.first + "</TLS_Server_Auth_Certificate><TLS_En_Client_Auth>1</TLS_En_Client_Auth>"
           "<TLS_Client_Auth_Certificate>" + client.first + "</TLS_Client_Auth_Certificate><TLS_Client_Auth_Key>"
           + client.second + "</TLS_Client_Auth_Key><TLS_Client_Auth_Key_Password>keypass"
           "</TLS_Client_Auth_Key_Password><NTP_Server_URL>ntp.plant.example</NTP_Server_URL>"
           "<NTP_Poll_Time>3600</NTP_Poll_Time></Par_Gen><!--SW_VERSION = 1.001-->";
}

std::string topics()
{
    std::string s = "<MQTT_Set_Topic><MQTT_Publish>";
    for (int i = 0; i < 1024; ++i)
        s += "<row Topic=\"plant/value/" + std::to_string(i) + "\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" "
             "Dimension=\"1\" Position=\"" + std::to_string(i < 750 ? i : 750 + (i - 750) * 2)
             + "\" IPAddress=\"\" InputTemplate=\"\" Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"Y\" "
               "Time=\"60000\" Mnemonic=\"\"/>";
    s += "</MQTT_Publish><MQTT_Subscribe>";
    for (int i = 0; i < 1024; ++i)
        s += "<row Topic=\"plant/set/" + std::to_string(i) + "/+\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" "
             "Dimension=\"1\" Position=\"" + std::to_string(750 + i % 690)
             + "\" IPAddress=\"\" Port=\"\" EthType=\"\" InputTemplate=\"\" Template=\"$VALUE$\" Mnemonic=\"\"/>";
    return s + "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";
}

// A catalogue of realistic breadth: 3 RORGs, 20 FUNCs each, 20 TYPEs each, 2 cases per TYPE.
std::string catalogue()
{
    std::string s = "<profile>";
    for (int rorg : {0xA5, 0xF6, 0xD2}) {
        s += "<rorg><number>" + std::to_string(rorg) + "</number><title>R</title>";
        for (int f = 0; f < 20; ++f) {
            s += "<func><number>" + std::to_string(f) + "</number><title>F</title>";
            for (int t = 0; t < 20; ++t) {
                s += "<type><number>" + std::to_string(t) + "</number><title>T</title>";
                for (int c = 0; c < 2; ++c)
                    s += "<case><title>C</title><datafield><data>D</data><shortcut>D</shortcut><bitoffs>8</bitoffs>"
                         "<bitsize>8</bitsize></datafield></case>";
                s += "</type>";
            }
            s += "</func>";
        }
        s += "</rorg>";
    }
    return s + "</profile>";
}

std::string devices()
{
    const int rorgs[] = {0xA5, 0xF6, 0xD2, 0xA5};
    std::string s = "<EnOcean><DevicesList>";
    int k = 0;
    for (int d = 0; d < 250; ++d) {
        s += "<Device Id=\"" + std::to_string(0x01800000 + d)
             + "\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" RollCodeAlg=\"0\" RollCodeTx=\"0\" CMACAlg=\"0\" "
               "DataCript=\"0\" PTM=\"0\"><UnidirectionalList>";
        for (int e = 0; e < 4; ++e) {
            s += "<RorgFuncType RorgNum=\"" + std::to_string(rorgs[e]) + "\" FuncNum=\"" + std::to_string((d + e) % 20)
                 + "\" TypeNum=\"" + std::to_string((d * 7 + e) % 20) + "\"><VariablesList>";
            for (int v = 0; v < 3; ++v, ++k)
                s += "<Variable CaseInd=\"" + std::to_string(v % 2) + "\" Data=\"D\" BitOffs=\"" + std::to_string(8 + v)
                     + "\" BitSize=\"2\" Position=\"" + std::to_string(k * 2 / 8) + "\" BitStart=\""
                     + std::to_string(k * 2 % 8) + "\"/>";
            s += "</VariablesList></RorgFuncType>";
        }
        s += "</UnidirectionalList><SmartACKList/><Remote/></Device>";
    }
    return s + "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
}

// One device with 'copies' copies of one 8-bit variable at byte 800.
std::string copiesOfOneVariable(int copies)
{
    std::string s = "<EnOcean><DevicesList><Device Id=\"25165824\" Secure_Type=\"0\" Key=\"\" RollCode=\"\" "
                    "RollCodeAlg=\"0\" RollCodeTx=\"0\" CMACAlg=\"0\" DataCript=\"0\" PTM=\"0\"><UnidirectionalList>"
                    "<RorgFuncType RorgNum=\"165\" FuncNum=\"2\" TypeNum=\"5\"><VariablesList>";
    for (int i = 0; i < copies; ++i)
        s += "<Variable CaseInd=\"0\" Data=\"D\" BitOffs=\"8\" BitSize=\"8\" Position=\"800\" BitStart=\"0\"/>";
    return s + "</VariablesList></RorgFuncType></UnidirectionalList><SmartACKList/><Remote/></Device>"
               "</DevicesList></EnOcean><!--SW_VERSION = 1.000-->";
}

constexpr int kCopies[] = {250, 1000, 4000};

struct Fixture {
    std::filesystem::path root, project, plain;
    std::filesystem::path overlapping[3];
    fabrello::enocean::TCatalog_EnOcean catalog;

    Fixture()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "fabrello-commissionbench-XXXXXX").string();
        if (!::mkdtemp(tmpl.data()))
            throw std::runtime_error("mkdtemp failed");
        root = tmpl;
        project = root / "Full";
        plain = root / "NoTls";
        std::filesystem::create_directories(project);
        std::filesystem::create_directories(plain);
        fabrello::Write_File_Atomic(root / "eep.xml", catalogue());
        catalog.Read_Cat_EnOcean_XML((root / "eep.xml").string());
        for (const auto* dir : {&project, &plain}) {
            fabrello::Write_File_Atomic(*dir / "ParGen.xml", parGen(dir == &project));
            fabrello::Write_File_Atomic(*dir / "MQTT_Set_Topic.xml", topics());
            fabrello::Write_File_Atomic(*dir / "EnOcean.xml", devices());
        }
        for (int i = 0; i < 3; ++i) {
            overlapping[i] = root / ("Overlapping" + std::to_string(kCopies[i]));
            std::filesystem::create_directories(overlapping[i]);
            fabrello::Write_File_Atomic(overlapping[i] / "ParGen.xml", parGen(false));
            fabrello::Write_File_Atomic(overlapping[i] / "MQTT_Set_Topic.xml", topics());
            fabrello::Write_File_Atomic(overlapping[i] / "EnOcean.xml", copiesOfOneVariable(kCopies[i]));
        }
    }
    ~Fixture()
    {
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

const std::filesystem::path& folder(const benchmark::State& state)
{
    return state.range(0) == 0 ? fixture().project : fixture().plain;
}

void BM_Load(benchmark::State& state)
{
    for (auto _ : state) {
        ProjectFiles files = Load_Project_Files(folder(state));
        benchmark::DoNotOptimize(files.Topics.Publish_Data.data());
    }
}

void BM_LoadMapLint(benchmark::State& state)
{
    const std::time_t now = std::time(nullptr);
    FindingCounts counts;
    for (auto _ : state) {
        ProjectFiles files = Load_Project_Files(folder(state));
        DataArrayMap map = Build_Data_Array_Map(files, fixture().catalog);
        auto findings = Lint_Project(files, map, now);
        counts = Count_Findings(findings);
    }
    state.counters["errors"] = counts.Errors;
    state.counters["warnings"] = counts.Warnings;
}

void BM_LoadMap(benchmark::State& state)
{
    for (auto _ : state) {
        ProjectFiles files = Load_Project_Files(folder(state));
        DataArrayMap map = Build_Data_Array_Map(files, fixture().catalog);
        benchmark::DoNotOptimize(map.Ranges.data());
    }
}

const std::filesystem::path& overlapping(const benchmark::State& state)
{
    for (int i = 0; i < 3; ++i)
        if (state.range(0) == kCopies[i])
            return fixture().overlapping[i];
    throw std::runtime_error("no such configuration");
}

void BM_LoadOverlapping(benchmark::State& state)
{
    for (auto _ : state) {
        ProjectFiles files = Load_Project_Files(overlapping(state));
        size_t devices = files.Devices.size();
        benchmark::DoNotOptimize(devices);
    }
}

void BM_LoadMapLintOverlapping(benchmark::State& state)
{
    const std::time_t now = std::time(nullptr);
    size_t findings = 0;
    for (auto _ : state) {
        ProjectFiles files = Load_Project_Files(overlapping(state));
        DataArrayMap map = Build_Data_Array_Map(files, fixture().catalog);
        findings = Lint_Project(files, map, now).size();
    }
    state.counters["findings"] = double(findings);
}

BENCHMARK(BM_LoadOverlapping)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapLintOverlapping)->Arg(250)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

// Argument 0: the full configuration with TLS material; 1: the same without TLS.
BENCHMARK(BM_Load)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMap)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadMapLint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Prints the usual table, then the ratios to the load.
} // namespace

int main(int argc, char** argv)
{
    return fabrello::bench::Run_With_Ratios(argc, argv, [](const std::string& name) {
            // Each figure against loading the same project: /0 with TLS, /1 without.
            const auto slash = name.rfind('/');
            if (slash == std::string::npos)
                return std::string();
            if (name.find("Overlapping") != std::string::npos)
                return "BM_LoadOverlapping" + name.substr(slash);
            return "BM_Load" + name.substr(slash);
        }, [] { fixture(); });
}
