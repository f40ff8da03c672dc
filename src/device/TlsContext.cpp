/*
 * Builds an OpenSSL client context from PEM texts held in memory, read through memory BIOs. The
 * context keeps a pointer to its TlsContext under an ex-data index made once per process. This
 * lets the static verify callback find the object and record why the broker's certificate was
 * refused. Take_Refusal hands that reason out and clears it, both sides under the mutex.
 */
#include "device/TlsContext.h"

#include "base/Error.h"

#include <arpa/inet.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <memory>
#include <utility>

namespace fabrello::device {

namespace {

int g_exIndex = -1; // where an SSL_CTX keeps its TlsContext
std::once_flag g_exOnce;

// The earliest queued OpenSSL error as text; the rest of the queue is dropped.
std::string opensslError()
{
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    if (!e)
        return "no reason given";
    char buf[256];
    ERR_error_string_n(e, buf, sizeof buf);
    return buf;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};
using Bio = std::unique_ptr<BIO, BioFree>;

Bio memoryBio(const std::string& text)
{
    // A read-only BIO over the string's bytes, so the string must outlive it.
    return Bio(BIO_new_mem_buf(text.data(), int(text.size())));
}

bool isIpAddress(const std::string& host)
{
    // Decides between IP and host name matching: a literal IPv4 or IPv6 address is checked against
    // the certificate's IP entries.
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

} // namespace

TlsContext::TlsContext(const runtime::TlsSettings& tls, const std::string& host)
{
    // One index serves every context; it is registered on the first construction in any thread.
    std::call_once(g_exOnce, [] { g_exIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr); });
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ctx)
        throw Error("TLS cannot be set up: " + opensslError());
    SSL_CTX_set_ex_data(m_ctx, g_exIndex, this);
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    // Frees the context on any throw below; released only when setup has finished.
    std::unique_ptr<SSL_CTX, void (*)(SSL_CTX*)> guard(m_ctx, SSL_CTX_free);

    m_verify = tls.serverAuthentication;
    if (m_verify) {
        if (tls.serverCert.empty())
            throw Error("TLS server authentication is on, but no server certificate is configured to trust");
        X509_STORE* store = SSL_CTX_get_cert_store(m_ctx);
        Bio bio = memoryBio(tls.serverCert);
        int loaded = 0;
        // Every certificate in the text is added as trusted, so several anchors or a whole chain
        // may be given.
        while (X509* cert = PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr)) {
            X509_STORE_add_cert(store, cert);
            X509_free(cert);
            ++loaded;
        }
        // The failed read that ends the loop leaves an error in the queue; clearing it keeps a
        // later opensslError from reporting it.
        ERR_clear_error(); // the end of the text
        if (loaded == 0)
            throw Error("The server certificate is no PEM certificate");
        // The configured certificate is the anchor even when it is not a
        // self-signed root (the broker's own certificate, an intermediate).
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(m_ctx);
        X509_VERIFY_PARAM_set_flags(param, X509_V_FLAG_PARTIAL_CHAIN);
        if (isIpAddress(host))
            X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        else
            X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        // The callback only records a reason and returns OpenSSL's verdict unchanged.
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, &TlsContext::verifyCallback);
    } else {
        // Without server authentication any broker certificate is accepted.
        SSL_CTX_set_verify(m_ctx, SSL_VERIFY_NONE, nullptr);
    }

    if (tls.clientAuthentication) {
        if (tls.clientCert.empty() || tls.clientKey.empty())
            throw Error("TLS client authentication is on, but the client certificate or key is missing");
        Bio certBio = memoryBio(tls.clientCert);
        X509* cert = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr);
        if (!cert)
            throw Error("The client certificate is no PEM certificate: " + opensslError());
        const int used = SSL_CTX_use_certificate(m_ctx, cert);
        X509_free(cert);
        if (used != 1)
            throw Error("The client certificate cannot be used: " + opensslError());
        // Certificates after the first are sent to the broker as the chain.
        while (X509* extra = PEM_read_bio_X509(certBio.get(), nullptr, nullptr, nullptr))
            SSL_CTX_add_extra_chain_cert(m_ctx, extra); // the context owns it now
        ERR_clear_error();
        Bio keyBio = memoryBio(tls.clientKey);
        // The password goes in as user data; with no callback OpenSSL reads it as a NUL-terminated
        // passphrase.
        std::string password = tls.clientKeyPassword;
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio.get(), nullptr, nullptr, password.data());
        if (!key)
            throw Error("The client key cannot be read (a wrong key password, or no PEM key): " + opensslError());
        const int keyUsed = SSL_CTX_use_PrivateKey(m_ctx, key);
        EVP_PKEY_free(key);
        // SSL_CTX_check_private_key fails when key and certificate do not match.
        if (keyUsed != 1 || SSL_CTX_check_private_key(m_ctx) != 1)
            throw Error("The client key does not belong to the client certificate");
    }
    guard.release();
}

TlsContext::~TlsContext()
{
    SSL_CTX_free(m_ctx);
}

int TlsContext::verifyCallback(int ok, X509_STORE_CTX* store)
{
    if (ok)
        return ok;
    // The SSL object comes from the store context, then its SSL_CTX, then the TlsContext stored
    // there at construction.
    SSL* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
    auto* self = static_cast<TlsContext*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), g_exIndex));
    if (self) {
        const int err = X509_STORE_CTX_get_error(store);
        std::string why = X509_verify_cert_error_string(err);
        if (err == X509_V_ERR_HOSTNAME_MISMATCH || err == X509_V_ERR_IP_ADDRESS_MISMATCH)
            why += " (the broker's address is not in its certificate)";
        else if (err == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY || err == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN
                 || err == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT || err == X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE
                 || err == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT)
            why += " (it is not signed by the configured server certificate)";
        std::lock_guard lock(self->m_mutex);
        // Only the first refusal since the last Take_Refusal is kept.
        if (self->m_refusal.empty())
            self->m_refusal = why;
    }
    return ok;
}

std::string TlsContext::Take_Refusal()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_refusal, {});
}

} // namespace fabrello::device
