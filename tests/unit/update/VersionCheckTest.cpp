/*
 * Checks the version check end to end: whether the HTTP library loads, how a version text turns
 * into a number, how a reply compares with our version, which service address is asked, and the
 * exact request sent to a local test server. Every failure, from an unreadable reply to a silent
 * or missing server, must read as not newer and end within the timeout.
 */
#include "update/VersionCheck.h"

#include "LocalHttpServer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>

namespace fabrello::update {
namespace {

using namespace std::chrono;
using test::Http_Response;
using test::LocalHttpServer;

// A check without its HTTP library says why, instead of looking like a
// service that has no newer version.
TEST(VersionCheck, AnUnusableHttpLibraryIsNamedWithTheReason)
{
    // An empty text means the library is usable; a missing library and one without
    // curl_global_init get different messages, and only the first carries the loader's own reason.
    EXPECT_EQ(Http_Library_Problem(), "");
    EXPECT_EQ(Http_Library_Problem("libcurl.so.4"), "");
    const std::string missing = Http_Library_Problem("libfabrello-no-such-library.so.1");
    EXPECT_EQ(missing.rfind("The HTTP library libfabrello-no-such-library.so.1 cannot be loaded: ", 0), 0u)
        << missing;
    EXPECT_NE(missing.find("No such file"), std::string::npos) << missing;
    EXPECT_EQ(Http_Library_Problem("libc.so.6"),
              "The HTTP library libc.so.6 lacks the function curl_global_init");
}

TEST(VersionCheck, ConvVersion)
{
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"1.001", 1001},
        {"VER. 1.002", 1002},
        {"VER.   2.000  ", 2000},   // trimmed after the first blank
        {"1,010", 1010},            // the second character is skipped whatever it is
        {"1.0025", 1002},           // characters after the fifth do not count
        {"VER. 1.1", -1},           // too short
        {"VER. x.yyy", -1},
        {"VER. 1.0a1", -1},
        {"VER. +.001", -1},
        {"", -1},
        {"VER.", -1},               // no blank: the whole text, too short
        {"VER. \xC3\xA9.001", -1},  // a non-digit of two bytes is still one character
        {"1\xC3\xA9" "001", 1001},
    };
    // The cases show the rule: the text after the first blank (or the whole text) is trimmed, and
    // its first character and its third to fifth characters must be digits, giving first*1000 plus
    // the three. So '1.0025' reads as 1.002 = 1002, while 'VER. 1.1' has too few characters and
    // gives -1.
    for (const auto& c : cases)
        EXPECT_EQ(Conv_Version(c.text), c.value) << '"' << c.text << '"';
}

TEST(VersionCheck, RepliesComparedWithOurVersion)
{
    const struct {
        const char* reply;
        bool newer;
    } cases[] = {
        {"VER. 1.002", true},   {"ver. 1.002", true},  {"1.002", true},       {"VER. 1.010", true},
        {"VER. 2.000", true},   {"  VER. 1.002\r\n", true},
        {"VER. 1.001", false},  {"VER. 1.000", false}, {"VER. 0.000", false}, {"ver. 0.000", false},
        {"VER. 1.1", false},    {"VER. x.yyy", false}, {"", false},           {" \r\n", false},
        {"<html>error</html>", false},
    };
    // A reply is newer only when its number is greater than ours: against 1.001 = 1001, both 1.002
    // and 1.010 win and 1.001 itself does not. Any reply that reads as -1 loses, and the case of
    // the prefix and surrounding blanks or line ends do not matter.
    for (const auto& c : cases)
        EXPECT_EQ(Is_Newer_Reply(c.reply, "1.001"), c.newer) << '"' << c.reply << '"';
    // Our own version unreadable: never newer.
    EXPECT_FALSE(Is_Newer_Reply("VER. 9.999", "1.1"));
}

TEST(VersionCheck, RequestAddressAndServiceOverride)
{
    EXPECT_EQ(Version_Request_Url("http://127.0.0.1:8080/"),
              "http://127.0.0.1:8080/home/download/GetversionSW.asp?nomesw=REVOR");
    ::unsetenv(kVersionServiceVariable);
    // An unset variable and an empty one both fall back to the built-in address; any other text is
    // used as written.
    EXPECT_EQ(Version_Service_Address(), "http://www.corvane.example");
    ::setenv(kVersionServiceVariable, "", 1);
    EXPECT_EQ(Version_Service_Address(), "http://www.corvane.example");
    ::setenv(kVersionServiceVariable, "http://127.0.0.1:9", 1);
    EXPECT_EQ(Version_Service_Address(), "http://127.0.0.1:9");
    ::unsetenv(kVersionServiceVariable);
}

// Header lines of a request, without the request line.
std::multiset<std::string> headersOf(const std::string& request)
{
    std::multiset<std::string> headers;
    // Skips the request line; getline leaves each line's carriage return, which the substr drops,
    // and the line that is only '\r' ends the headers.
    std::istringstream in(request.substr(request.find("\r\n") + 2));
    std::string line;
    while (std::getline(in, line) && line != "\r")
        headers.insert(line.substr(0, line.size() - 1));
    return headers;
}

TEST(VersionCheck, AsksTheServiceOverHttp10)
{
    const struct {
        std::string response;
        bool newer;
    } cases[] = {
        {Http_Response(200, "VER. 1.002"), true},
        {Http_Response(200, "ver. 1.002"), true},
        {Http_Response(200, "1.002"), true},
        {Http_Response(200, "VER. 1.010\r\n"), true},
        {Http_Response(200, "VER. 1.001"), false},
        {Http_Response(200, "VER. 0.000"), false},
        {Http_Response(200, "VER. 1.1"), false},
        {Http_Response(200, ""), false},
        {Http_Response(404, "VER. 9.999"), false},
        // A redirect is not followed and counts as a failure.
        {Http_Response(302, "VER. 9.999", "Location: /elsewhere\r\n"), false},
        {"garbage that is not HTTP\r\n\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.response);
        LocalHttpServer server(c.response);
        EXPECT_EQ(Check_Version(server.base(), milliseconds(3000)), c.newer);
        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const std::string& r = requests[0];
        EXPECT_EQ(r.substr(0, r.find("\r\n")), "GET /home/download/GetversionSW.asp?nomesw=REVOR HTTP/1.0");
        // A multiset compares the headers without depending on their order, yet still catches a
        // header sent twice or an extra one.
        EXPECT_EQ(headersOf(r),
                  (std::multiset<std::string>{
                      "Host: 127.0.0.1:" + std::to_string(server.port()),
                      "User-Agent: Mozilla/3.0 (compatible; Indy Library)",
                      "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"}))
            << r;
    }
}

TEST(VersionCheck, IgnoresProxySettingsOfTheEnvironment)
{
    // A proxy that does not exist: the request only succeeds if it goes direct.
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    ::setenv("no_proxy", "", 1);
    LocalHttpServer server(Http_Response(200, "VER. 2.000"));
    // The environment is restored before any expectation runs, so a failing check cannot leave the
    // proxy variables set for later tests.
    const bool newer = Check_Version(server.base(), milliseconds(3000));
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    ::unsetenv("no_proxy");
    EXPECT_TRUE(newer);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(VersionCheck, SilentServerAndNoServerAreBoundedByTheTimeout)
{
    LocalHttpServer silent("", LocalHttpServer::Mode::Never_Answer);
    auto start = steady_clock::now();
    // The server accepts but never answers, so only the timeout ends the wait: close to 300 ms,
    // with a little slack below, and well under three seconds.
    EXPECT_FALSE(Check_Version(silent.base(), milliseconds(300)));
    auto waited = steady_clock::now() - start;
    EXPECT_GE(waited, milliseconds(250));
    EXPECT_LT(waited, seconds(3));

    // A closed port: the connection is refused at once.
    int port;
    {
        LocalHttpServer gone(Http_Response(200, "VER. 2.000"));
        // The server is destroyed at the end of the block, leaving a port that was just in use and
        // now has no listener.
        port = gone.port();
    }
    start = steady_clock::now();
    EXPECT_FALSE(Check_Version("http://127.0.0.1:" + std::to_string(port), milliseconds(3000)));
    EXPECT_LT(steady_clock::now() - start, seconds(3));
    // Not an HTTP address at all.
    EXPECT_FALSE(Check_Version("file:///etc/hostname", milliseconds(300)));
}

} // namespace
} // namespace fabrello::update
