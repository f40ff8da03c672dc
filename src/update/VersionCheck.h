#pragma once
// Asking the maker's version service whether a newer version of this program
// exists. The check lives beside the device echo: both are the program's only
// network clients, and the shell library stays free of network code.
#include <chrono>
#include <string>
#include <string_view>

namespace fabrello::update {

// Environment variable that replaces the version service's base address
// (scheme, host and port; the path and the query stay fixed).
inline constexpr const char* kVersionServiceVariable = "FABRELLO_VERSION_SERVICE";
inline constexpr std::string_view kVersionPath = "/home/download/GetversionSW.asp?nomesw=";
inline constexpr std::chrono::milliseconds kVersionTimeout{5000};

// The base address to ask: FABRELLO_VERSION_SERVICE when set and not empty,
// else the maker's service.
std::string Version_Service_Address();

// The full request address for a base address such as "http://127.0.0.1:8080".
std::string Version_Request_Url(std::string_view serviceAddress);

// The numeric value of a version text: the part after the first blank (or
// the whole text) trimmed, its characters 1, 3, 4 and 5 read as a decimal
// number ("1.001" gives 1001). -1 when the part is shorter than five
// characters or those characters are not digits.
int Conv_Version(std::string_view text);

// Whether the service's reply names a version newer than ours. An empty reply,
// "VER. 0.000" (the service does not know the product) and unreadable
// versions are not newer.
bool Is_Newer_Reply(std::string_view reply, std::string_view ownVersion);

// The HTTP library the check runs on (libcurl) is loaded at the first check.
// Empty when it is loaded; otherwise why it could not be: the check then
// cannot ask the service at all, which the command line reports, while the
// window treats it as any failed check.
std::string Http_Library_Problem();
// Why the library file 'soname' would not serve as the HTTP library (cannot
// be loaded, lacks a function, does not start), or empty when it would. Loads
// it afresh each time; for tests and for Http_Library_Problem.
std::string Http_Library_Problem(const char* soname);

// The body of the service's reply, or an empty text after any failure: no
// connection, the time-out, a status other than success (a redirect included),
// no HTTP library.
std::string Fetch_Version_Reply(std::string_view serviceAddress,
                                std::chrono::milliseconds timeout = kVersionTimeout);

// True when the service at 'serviceAddress' names a version newer than this
// program's. Never fails: any failure counts as "no newer version".
bool Check_Version(std::string_view serviceAddress,
                   std::chrono::milliseconds timeout = kVersionTimeout);
// The same against Version_Service_Address().
bool Check_Version();

} // namespace fabrello::update
