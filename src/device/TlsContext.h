#pragma once
// The TLS side of the converter's broker connection, built from the texts of
// bank 3 without writing them to files: the configured server certificate is
// the trust anchor (a CA or the broker's own certificate), the broker's name
// or address must be in its certificate, and the client certificate and key
// (with the key's password) answer a broker that asks for them. A refused
// broker certificate is told with OpenSSL's reason ("certificate has
// expired", "unable to get local issuer certificate" ...).
#include "runtime/MqttRules.h"

#include <mutex>
#include <string>

typedef struct ssl_ctx_st SSL_CTX;
typedef struct x509_store_ctx_st X509_STORE_CTX;

namespace fabrello::device {

class TlsContext {
public:
    // Throws fabrello::Error when a certificate or the key cannot be read, the
    // key does not fit the certificate, or server authentication is on
    // without a server certificate.
    TlsContext(const runtime::TlsSettings& tls, const std::string& host);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    SSL_CTX* Context() const { return m_ctx; }
    bool Verifies_Server() const { return m_verify; }

    // Why the broker's certificate was last refused ("" when it was not), and
    // forgets it. Safe from any thread.
    std::string Take_Refusal();

private:
    static int verifyCallback(int ok, X509_STORE_CTX* store);
    SSL_CTX* m_ctx = nullptr;
    bool m_verify = false;
    std::mutex m_mutex;
    std::string m_refusal;
};

} // namespace fabrello::device
