/*
 * Asks an HTTP version service whether a newer program version exists. Fetch_Version_Reply builds
 * the address with Version_Request_Url and runs a GET through libcurl functions that loadCurl
 * binds at run time. It returns the body or empty text. Is_Newer_Reply compares that reply with
 * the program's own version through Conv_Version. The library is loaded once per process, and a
 * failed load stays recorded for the rest of the run.
 */
#include "update/VersionCheck.h"

#include "base/Text.h"
#include "shell/ProductIdentity.h"

#include <cstdlib>
#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>

namespace fabrello::update {
namespace {

// The reply is a few bytes; anything much longer is not the version service.
constexpr size_t kMaxReply = 64 * 1024;

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const size_t n = size * count;
    // With the limit at 65536 bytes, a body of 65000 bytes followed by a 1000-byte chunk is
    // refused at that chunk.
    if (body->size() + n > kMaxReply)
        return 0; // makes curl fail the transfer
    body->append(data, n);
    return n;
}

// libcurl, and the TLS, Kerberos and LDAP libraries it brings along, are loaded
// at the first version check rather than at every program start: the window
// program starts often and asks the service rarely.
constexpr const char* kCurlLibrary = "libcurl.so.4";

struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_perform) easy_perform = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

// Looks up one function by name through dlsym and stores it under the pointer type declared in
// CurlApi.
template <typename F>
bool bind(void* lib, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(lib, name));
    return f != nullptr;
}

// Loads 'soname' into 'api'; returns why it failed, or empty. A library that
// failed is unloaded again.
std::string loadCurl(const char* soname, CurlApi& api)
{
    // RTLD_NOW resolves every symbol at once, so a library with missing dependencies fails here
    // rather than at a later call. RTLD_LOCAL keeps its symbols out of the global namespace.
    void* lib = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!lib) {
        const char* why = dlerror();
        return std::string("The HTTP library ") + soname + " cannot be loaded"
               + (why ? std::string(": ") + why : std::string());
    }
    struct Function {
        const char* name;
        bool bound;
    };
    // All eight lookups run when the array is built; the loop below reports the first failed one,
    // in this order.
    const Function functions[] = {
        {"curl_global_init", bind(lib, "curl_global_init", api.global_init)},
        {"curl_easy_init", bind(lib, "curl_easy_init", api.easy_init)},
        {"curl_easy_cleanup", bind(lib, "curl_easy_cleanup", api.easy_cleanup)},
        {"curl_easy_setopt", bind(lib, "curl_easy_setopt", api.easy_setopt)},
        {"curl_easy_perform", bind(lib, "curl_easy_perform", api.easy_perform)},
        {"curl_easy_getinfo", bind(lib, "curl_easy_getinfo", api.easy_getinfo)},
        {"curl_slist_append", bind(lib, "curl_slist_append", api.slist_append)},
        {"curl_slist_free_all", bind(lib, "curl_slist_free_all", api.slist_free_all)},
    };
    for (const Function& f : functions) {
        if (!f.bound) {
            dlclose(lib);
            return std::string("The HTTP library ") + soname + " lacks the function " + f.name;
        }
    }
    // curl_global_init has to run before any easy handle is created.
    if (api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        dlclose(lib);
        return std::string("The HTTP library ") + soname + " does not start";
    }
    return {};
}

struct LoadedCurl {
    CurlApi api;
    std::string problem; // empty when api is usable
};

const LoadedCurl& loadedCurl()
{
    // A function-local static is initialized once, even with concurrent callers. The library is
    // loaded at the first call, and the outcome, success or problem, is kept for the whole run.
    static const LoadedCurl loaded = [] {
        LoadedCurl l;
        l.problem = loadCurl(kCurlLibrary, l.api);
        return l;
    }();
    return loaded;
}

const CurlApi* curlApi()
{
    const LoadedCurl& l = loadedCurl();
    return l.problem.empty() ? &l.api : nullptr;
}

} // namespace

std::string Http_Library_Problem() { return loadedCurl().problem; }

std::string Http_Library_Problem(const char* soname)
{
    CurlApi api;
    return loadCurl(soname, api);
}

std::string Version_Service_Address()
{
    const char* env = std::getenv(kVersionServiceVariable);
    // An empty value counts as unset.
    if (env && *env)
        return env;
    return std::string(shell::ProductIdentity::Version_Service);
}

std::string Version_Request_Url(std::string_view serviceAddress)
{
    std::string base(Trim(serviceAddress));
    while (!base.empty() && base.back() == '/')
        base.pop_back();
    return base + std::string(kVersionPath) + std::string(shell::ProductIdentity::Version_Check_Code);
}

int Conv_Version(std::string_view text)
{
    // Only the part after the first blank is read. "Ver. 1.002" gives "1.002"; the digits at
    // positions 0, 2, 3 and 4 give 1002. Characters after the fifth are ignored.
    const size_t blank = text.find(' ');
    const std::string_view part = Trim(blank == std::string_view::npos ? text : text.substr(blank + 1));
    // Characters are counted as the version texts always were: in UTF-16 units.
    const std::u16string units = Utf8_To_Utf16(part);
    if (units.size() < 5)
        return -1;
    int value = 0;
    for (size_t i : {0, 2, 3, 4}) { // the second character, the point, is skipped whatever it is
        const char16_t c = units[i];
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

bool Is_Newer_Reply(std::string_view reply, std::string_view ownVersion)
{
    // The reply is trimmed and upper-cased first, so "ver. 0.000" also counts as the
    // unknown-product answer. A reply of "Ver. 1.005" against our "Ver. 1.004" compares 1005 with
    // 1004 and gives true.
    const std::string answer = Upper_Ascii(Trim(reply));
    if (answer.empty() || answer == "VER. 0.000")
        return false;
    const int local = Conv_Version(ownVersion);
    const int remote = Conv_Version(answer);
    return local >= 0 && remote >= 0 && remote > local;
}

std::string Fetch_Version_Reply(std::string_view serviceAddress, std::chrono::milliseconds timeout)
{
    const CurlApi* api = curlApi();
    if (!api)
        return {};
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(api->easy_init(), api->easy_cleanup);
    if (!curl)
        return {};
    // curl_slist_append returns the list's head, which can be the very pointer already held.
    // Releasing before reset keeps unique_ptr from freeing the list it just extended. After a
    // failed append the old list stays owned and is freed on return.
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(nullptr, api->slist_free_all);
    for (const char* h : {"User-Agent: Mozilla/3.0 (compatible; Indy Library)",
                          "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"}) {
        curl_slist* grown = api->slist_append(headers.get(), h);
        if (!grown)
            return {};
        headers.release();
        headers.reset(grown);
    }

    const std::string url = Version_Request_Url(serviceAddress);
    std::string body;
    CURL* c = curl.get();
    api->easy_setopt(c, CURLOPT_URL, url.c_str());
    api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    api->easy_setopt(c, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_0));
    api->easy_setopt(c, CURLOPT_HTTPGET, 1L);
    api->easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // No proxy from the environment, no cookies, no redirects followed.
    api->easy_setopt(c, CURLOPT_PROXY, "");
    api->easy_setopt(c, CURLOPT_NOPROXY, "*");
    api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    // The check runs on the window's thread: it must give up soon.
    api->easy_setopt(c, CURLOPT_TIMEOUT_MS, long(timeout.count()));
    api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, long(timeout.count()));
    // CURLOPT_NOSIGNAL keeps libcurl from using signals for its time-outs, which it would
    // otherwise do while resolving the host name.
    api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    api->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    api->easy_setopt(c, CURLOPT_WRITEDATA, &body);

    if (api->easy_perform(c) != CURLE_OK)
        return {};
    long status = 0;
    api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return {};
    return body;
}

bool Check_Version(std::string_view serviceAddress, std::chrono::milliseconds timeout)
{
    return Is_Newer_Reply(Fetch_Version_Reply(serviceAddress, timeout),
                          shell::ProductIdentity::Program_Version);
}

bool Check_Version()
{
    return Check_Version(Version_Service_Address());
}

} // namespace fabrello::update
