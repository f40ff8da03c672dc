/*
 * Checks the TLS certificates and the client key of a parameter set with OpenSSL and appends
 * findings about ParGen.xml. Check_Tls uses the enable flags to decide which parts apply.
 * checkCertificate parses every PEM block of a certificate text and compares each block's validity
 * window with 'now'. The client certificate it returns is then matched against the private key,
 * which is opened through passwordCallback. The OpenSSL error queue is cleared after each read and
 * at the end, so failed reads here leave no queued errors for later OpenSSL calls on the same
 * thread.
 */
#include "commission/TlsCheck.h"

#include "commission/FindingMessages.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <cstring>
#include <memory>
#include <string>

namespace fabrello::commission {

namespace {

// Deleters that let the unique_ptr aliases below free each OpenSSL object with its matching free
// function on every return path.
struct BioFree { void operator()(BIO* b) const { BIO_free(b); } };
struct X509Free { void operator()(X509* x) const { X509_free(x); } };
struct KeyFree { void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); } };
using BioPtr = std::unique_ptr<BIO, BioFree>;
using X509Ptr = std::unique_ptr<X509, X509Free>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;

constexpr const char* kFile = "ParGen.xml";
constexpr const char* kKeyWhere = "TLS_Client_Auth_Key";

// A read-only memory BIO that reads the string's bytes where they are, so 'text' must outlive the
// returned BIO; the pointer is null when OpenSSL cannot make the BIO.
BioPtr memoryBio(const std::string& text)
{
    return BioPtr(BIO_new_mem_buf(text.data(), int(text.size())));
}

// Every PEM certificate in the text, in order; empty when none parses.
std::vector<X509Ptr> readCertificates(const std::string& text)
{
    std::vector<X509Ptr> certs;
    BioPtr bio = memoryBio(text);
    // A null BIO ends the loop at once and gives an empty list. Otherwise reading stops at the
    // first block that does not parse, so certificates after a broken one are not returned.
    while (bio) {
        X509* x = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr);
        if (!x)
            break;
        certs.emplace_back(x);
    }
    ERR_clear_error(); // the end of the text reads as an error
    return certs;
}

// Never asks on a terminal: an encrypted key gets the configured password or fails.
int passwordCallback(char* buf, int size, int, void* user)
{
    const auto* pass = static_cast<const std::string*>(user);
    // An empty configured password, or one longer than OpenSSL's buffer, returns -1 and makes the
    // key read fail. Otherwise the bytes are copied without a terminator and their count is
    // returned, as the callback contract expects.
    if (pass->empty() || int(pass->size()) > size)
        return -1;
    std::memcpy(buf, pass->data(), pass->size());
    return int(pass->size());
}

// A date of a certificate: the date itself, or a sentence part saying it
// cannot be read.
shell::Message timeText(const ASN1_TIME* t)
{
    std::tm tm{};
    // When the time cannot be converted, the finding text says so instead of showing a date.
    if (!ASN1_TIME_to_tm(t, &tm))
        return shell::Msg(msg::kUnreadableDate);
    char buf[40];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M UTC", &tm);
    return buf;
}

std::string subjectText(X509* x)
{
    char buf[256];
    X509_NAME_oneline(X509_get_subject_name(x), buf, sizeof buf);
    return buf;
}

// Parse and validity of one certificate text; returns the first certificate (the
// device's own for the client side) or null.
X509Ptr checkCertificate(const std::string& text, const char* where, std::time_t now,
                         std::vector<Finding>& out)
{
    // Text made only of spaces, tabs and line breaks counts as empty and gets C001Empty rather
    // than a parse failure.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.push_back(Make_Finding("C001", Level::Error, kFile, where, shell::Msg(msg::kC001Empty)));
        return nullptr;
    }
    std::vector<X509Ptr> certs = readCertificates(text);
    if (certs.empty()) {
        out.push_back(Make_Finding("C001", Level::Error, kFile, where, shell::Msg(msg::kC001Unparsed)));
        return nullptr;
    }
    std::time_t t = now;
    // Every certificate in the text is checked, not only the first. An expired one gets C002, with
    // the end date before the start date in its arguments. One not yet valid gets C003. The else
    // means no certificate is reported twice.
    for (const auto& c : certs) {
        const ASN1_TIME* notBefore = X509_get0_notBefore(c.get());
        const ASN1_TIME* notAfter = X509_get0_notAfter(c.get());
        const std::string subject = subjectText(c.get());
        if (X509_cmp_time(notAfter, &t) < 0)
            out.push_back(Make_Finding("C002", Level::Error, kFile, where,
                                       shell::Msg(msg::kC002, {subject, timeText(notAfter), timeText(notBefore)})));
        else if (X509_cmp_time(notBefore, &t) > 0)
            out.push_back(Make_Finding("C003", Level::Error, kFile, where,
                                       shell::Msg(msg::kC003, {subject, timeText(notBefore), timeText(notAfter)})));
    }
    // certs is not empty here, so front() exists; for the client side this is the certificate the
    // key must match.
    return std::move(certs.front());
}

} // namespace

void Check_Tls(const parameters::ParameterSet& p, std::time_t now, std::vector<Finding>& out)
{
    // With TLS off nothing is appended, not even the note about server authentication.
    if (!p.CB_TLS_Enable)
        return;
    if (p.CB_TLS_En_Server_Auth)
        checkCertificate(p.E_TLS_Server_Cert, "TLS_Server_Auth_Certificate", now, out);
    else
        out.push_back(Make_Finding("C006", Level::Note, kFile, "TLS_En_Server_Auth", shell::Msg(msg::kC006)));
    // The client material is looked at only when client authentication is on. The certificate is
    // checked first so its result can be paired with the key below.
    if (!p.CB_TLS_En_Client_Auth)
        return;
    X509Ptr cert = checkCertificate(p.E_TLS_Client_Cert, "TLS_Client_Auth_Certificate", now, out);

    KeyPtr key;
    if (p.E_TLS_Client_Cert_Key.find_first_not_of(" \t\r\n") == std::string::npos) {
        out.push_back(Make_Finding("C004", Level::Error, kFile, kKeyWhere, shell::Msg(msg::kC004Empty)));
    } else {
        BioPtr bio = memoryBio(p.E_TLS_Client_Cert_Key);
        std::string pass = p.E_TLS_Client_Cert_Key_Pass;
        // pass is a local copy, handed to passwordCallback through the user pointer.
        key.reset(PEM_read_bio_PrivateKey(bio.get(), nullptr, passwordCallback, &pass));
        ERR_clear_error();
        // The text depends on the configured password: an empty one reports a missing password,
        // any other reports a wrong one.
        if (!key)
            out.push_back(Make_Finding("C004", Level::Error, kFile, kKeyWhere,
                                       shell::Msg(pass.empty() ? msg::kC004NoPassword : msg::kC004WrongPassword)));
    }
    // The pairing check runs only when both the certificate and the key were read, so an earlier
    // C001 or C004 is never followed by a C005.
    if (cert && key && X509_check_private_key(cert.get(), key.get()) != 1) {
        out.push_back(Make_Finding("C005", Level::Error, kFile, kKeyWhere,
                                   shell::Msg(msg::kC005, {subjectText(cert.get())})));
    }
    // X509_check_private_key can leave errors queued when the pair does not match.
    ERR_clear_error();
}

} // namespace fabrello::commission
