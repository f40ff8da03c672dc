// The converter's MQTT connection against a real mosquitto on 127.0.0.1:
// will and "online", reconnecting with queued QoS 1 messages, and TLS.
#include "device/MqttClient.h"

#include "MosquittoBroker.h"
#include "MqttProbe.h"
#include "TestSupport.h"

#include "base/Error.h"

#include <gtest/gtest.h>

#include <thread>

using namespace fabrello;
using namespace fabrello::test;
using namespace std::chrono_literals;

namespace {

// Builds settings for the loopback broker with a clean session and a 5 s keep-alive. The will's
// fields are set positionally: enabled, the status topic, "offline", then 1 and true. The first
// test relies on the broker publishing that will, retained, when the connection drops.
runtime::BrokerSettings settings(uint16_t port, std::string clientId = "converter-under-test")
{
    runtime::BrokerSettings b;
    b.host = "127.0.0.1";
    b.port = port;
    b.clientId = std::move(clientId);
    b.keepAlive = 5;
    b.cleanSession = true;
    b.will = {true, "plant/converter/status", "offline", 1, true};
    return b;
}

// Collects the client's events on the test's thread.
struct Events {
    // Events build up here across waitFor calls. The third test clears this before waiting for a
    // second Connected, because an earlier Connected would otherwise match at once.
    std::vector<device::MqttEvent> all;
    // Polls the client every 10 ms until the limit (10 s by default) runs out. It returns true as
    // soon as any collected event, old or new, has the wanted kind.
    bool waitFor(device::MqttClient& c, device::MqttEvent::Kind kind, std::chrono::milliseconds limit = 10s)
    {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            c.Take_Events(all);
            for (const auto& e : all)
                if (e.kind == kind)
                    return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // Joins the event texts one per line, both for failure output and for the reason substrings
    // the TLS test searches for.
    std::string texts() const
    {
        std::string s;
        for (const auto& e : all)
            s += e.text + "\n";
        return s;
    }
};

// Only the newest message on the topic counts. For example, "online" then "offline" makes
// lastIs(..., "offline") true and lastIs(..., "online") false. A topic never seen gives false.
bool lastIs(const std::vector<ProbeMessage>& m, const std::string& topic, const std::string& payload)
{
    for (auto it = m.rbegin(); it != m.rend(); ++it)
        if (it->topic == topic)
            return it->payload == payload;
    return false;
}

} // namespace

// The status must read "online" after connecting. Once the client is gone without an orderly
// close, it must read "offline", and that value must be retained.
TEST(MqttClient, OnlineAfterConnectingAndTheWillWhenTheConnectionDrops)
{
    MosquittoBroker broker;
    MqttProbe probe(broker.Port(), {"plant/#"});
    {
        // One subscription, "plant/in/#" with 1. The probe's publish to plant/in/x below only
        // reaches the client if this was subscribed on connect.
        device::MqttClient client(settings(broker.Port()), {{"plant/in/#", 1}}, nullptr);
        client.Start();
        Events ev;
        ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Connected)) << ev.texts() << broker.Log();
        ASSERT_TRUE(probe.Wait_For([](auto& m) { return lastIs(m, "plant/converter/status", "online"); }));
        // The subscriptions are made on connecting.
        probe.Publish("plant/in/x", "42");
        ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Message));
        EXPECT_EQ(ev.all.back().topic, "plant/in/x");
        EXPECT_EQ(ev.all.back().payload, "42");
    } // destroyed without DISCONNECT, as when the process dies
    // The client's scope has ended, so the broker publishes the will and the newest status becomes
    // "offline".
    ASSERT_TRUE(probe.Wait_For([](auto& m) { return lastIs(m, "plant/converter/status", "offline"); }))
        << broker.Log();
    // Retained: a late subscriber learns the converter is offline.
    MqttProbe late(broker.Port(), {"plant/converter/status"});
    // A fresh subscriber receives exactly the one retained status message.
    ASSERT_TRUE(late.Wait_For_Count("plant/converter/status", 1));
    EXPECT_EQ(late.Messages()[0].payload, "offline");
    EXPECT_TRUE(late.Messages()[0].retained);
}

// An orderly close must still deliver everything queued before it and leave "offline" as the last
// status.
TEST(MqttClient, AnOrderlyCloseSaysOfflineAndDeliversWhatWasQueued)
{
    MosquittoBroker broker;
    MqttProbe probe(broker.Port(), {"#"});
    device::MqttClient client(settings(broker.Port()), {}, nullptr);
    client.Start();
    Events ev;
    ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Connected));
    for (int i = 0; i < 200; ++i)
        ASSERT_TRUE(client.Publish("plant/n", std::to_string(i), 1, false));
    // Close is given 5 s. The next line requires every one of the 200 QoS 1 messages to be
    // acknowledged by the time it returns.
    client.Close(5s);
    EXPECT_EQ(client.Unacknowledged(), 0u);
    ASSERT_TRUE(probe.Wait_For_Count("plant/n", 200));
    ASSERT_TRUE(probe.Wait_For([](auto& m) { return lastIs(m, "plant/converter/status", "offline"); }));
}

// QoS 1 publishes made while the broker is down are held by the client and delivered after it
// reconnects. QoS 0 publishes in the same window are refused.
TEST(MqttClient, QueuedQos1MessagesArriveAfterTheBrokerComesBack)
{
    BrokerOptions o;
    o.persistence = true; // the probe's session and its queue survive the restart
    MosquittoBroker broker(o);
    auto s = settings(broker.Port());
    s.keepAlive = 5;
    device::MqttClient client(s, {}, nullptr);
    client.Start();
    Events ev;
    ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Connected));
    {
        // Connecting the probe once with a fixed id and a kept session makes the broker queue
        // later plant/q messages for it while it is away. That is why the probe can leave before
        // the outage.
        MqttProbe probe(broker.Port(), {"plant/q"}, 1, "probe-kept", false);
        client.Publish("plant/q", "before", 1, false);
        ASSERT_TRUE(probe.Wait_For_Count("plant/q", 1));
    }
    broker.Stop();
    // Stopping the broker must surface as a Lost event.
    ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Lost)) << ev.texts();
    EXPECT_FALSE(client.Connected());
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(client.Publish("plant/q", "while away " + std::to_string(i), 1, false));
    // While disconnected, a QoS 0 publish returns false and is not counted. The count below stays
    // at the five QoS 1 messages.
    EXPECT_FALSE(client.Publish("plant/q", "QoS 0 has no queue", 0, false));
    EXPECT_EQ(client.Unacknowledged(), 5u);
    broker.Start();
    ev.all.clear();
    // The limit is longer than the default because the client must first notice that the restarted
    // broker is back.
    ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Connected, 40s)) << ev.texts();
    MqttProbe probe(broker.Port(), {"plant/q"}, 1, "probe-kept", false);
    // The broker replays the messages the client resent into the probe's kept session.
    ASSERT_TRUE(probe.Wait_For_Count("plant/q", 5)) << broker.Log();
    std::vector<std::string> got;
    for (const auto& m : probe.Messages_On("plant/q"))
        got.push_back(m.payload);
    // Only presence is checked, not order.
    for (int i = 0; i < 5; ++i)
        EXPECT_NE(std::find(got.begin(), got.end(), "while away " + std::to_string(i)), got.end()) << i;
    EXPECT_EQ(std::count(got.begin(), got.end(), "QoS 0 has no queue"), 0);
    // Acknowledgements can trail the deliveries, so this waits up to 5 s for the unacknowledged
    // count to reach zero.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (client.Unacknowledged() > 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(client.Unacknowledged(), 0u);
}

namespace {

// A certificate authority, a broker certificate for 127.0.0.1 and a client
// certificate, made with the openssl program.
struct Pki {
    TempDir dir;
    std::filesystem::path path(const std::string& name) const { return dir.path() / name; }
    // A failing ASSERT here returns only from run, so callers check HasFatalFailure afterwards.
    void run(const std::vector<std::string>& args)
    {
        std::vector<std::string> argv{"/usr/bin/openssl"};
        argv.insert(argv.end(), args.begin(), args.end());
        const auto r = Run_Program(argv);
        ASSERT_EQ(r.status, 0) << r.err;
    }
    void authority(const std::string& name)
    {
        // A self-signed P-256 authority with an unencrypted key, valid for 2 days.
        run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             path(name + ".key").string(), "-out", path(name + ".crt").string(), "-days", "2", "-subj",
             "/CN=" + name});
    }
    // A certificate signed by 'ca'; days -1 makes one that has expired.
    void leaf(const std::string& name, const std::string& ca, const std::string& days, bool server,
              const std::string& keyPassword = {})
    {
        // The key is encrypted with keyPassword when one is given; otherwise it is written
        // unencrypted (-nodes).
        std::vector<std::string> req{"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-keyout",
                                     path(name + ".key").string(), "-out", path(name + ".csr").string(), "-subj",
                                     "/CN=" + name};
        if (keyPassword.empty())
            req.push_back("-nodes");
        else
            req.insert(req.end(), {"-passout", "pass:" + keyPassword});
        run(req);
        Write_All(path(name + ".ext"), server ? "subjectAltName=IP:127.0.0.1\n" : "extendedKeyUsage=clientAuth\n");
        run({"x509", "-req", "-in", path(name + ".csr").string(), "-CA", path(ca + ".crt").string(), "-CAkey",
             path(ca + ".key").string(), "-CAcreateserial", "-out", path(name + ".crt").string(), "-days", days,
             "-extfile", path(name + ".ext").string()});
    }
    std::string text(const std::string& file) const { return Read_All(path(file)); }
};

// 'trusted' names the file used as the trust anchor. The password matches the one the test gives
// leaf("client", ...).
runtime::BrokerSettings tlsSettings(uint16_t port, const Pki& pki, const std::string& trusted)
{
    auto s = settings(port);
    s.tls.enabled = true;
    s.tls.serverAuthentication = true;
    s.tls.serverCert = pki.text(trusted);
    s.tls.clientAuthentication = true;
    s.tls.clientCert = pki.text("client.crt");
    s.tls.clientKey = pki.text("client.key");
    s.tls.clientKeyPassword = "key secret";
    return s;
}

} // namespace

TEST(MqttClient, TlsWithTheServerCertificateAsTrustAnchor)
{
    Pki pki;
    pki.authority("ca");
    pki.authority("other-ca");
    pki.leaf("server", "ca", "2", true);
    pki.leaf("expired", "ca", "-1", true);
    pki.leaf("client", "ca", "2", false, "key secret");
    pki.leaf("old-client", "ca", "-1", false, "key secret");
    // This stops here if any openssl call failed, since run's ASSERT could not end the test
    // itself.
    if (HasFatalFailure())
        return;

    BrokerOptions o;
    o.caFile = pki.path("ca.crt");
    o.certFile = pki.path("server.crt");
    o.keyFile = pki.path("server.key");
    // The broker refuses any client that presents no certificate signed by ca.
    o.requireCertificate = true;
    MosquittoBroker broker(o);

    struct Case {
        const char* name;
        const char* trusted;
        bool connects;
        const char* reason;
    } cases[] = {
        {"the broker's authority", "ca.crt", true, ""},
        {"the broker's own certificate", "server.crt", true, ""},
        {"another authority", "other-ca.crt", false,
         "(it is not signed by the configured server certificate)"},
    };
    // Each case builds its own client, which is destroyed at the end of the loop body before the
    // next case starts.
    for (const auto& c : cases) {
        device::MqttClient client(tlsSettings(broker.Port(), pki, c.trusted), {}, nullptr);
        client.Start();
        Events ev;
        if (c.connects) {
            EXPECT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Connected)) << c.name << "\n" << ev.texts();
        } else {
            ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Failed)) << c.name;
            EXPECT_NE(ev.texts().find(c.reason), std::string::npos) << ev.texts();
            EXPECT_FALSE(client.Connected());
        }
    }

    // A broker whose certificate has expired is refused and told so.
    BrokerOptions e = o;
    // Same authority and options, but the server presents the certificate made with days -1.
    e.certFile = pki.path("expired.crt");
    e.keyFile = pki.path("expired.key");
    MosquittoBroker expired(e);
    device::MqttClient client(tlsSettings(expired.Port(), pki, "ca.crt"), {}, nullptr);
    client.Start();
    Events ev;
    ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Failed));
    EXPECT_NE(ev.texts().find("the broker's certificate was refused: certificate has expired"), std::string::npos)
        << ev.texts();

    // A client certificate that has expired: the broker refuses the
    // handshake, and the reason names the converter's certificate.
    {
        // Only the client certificate and key change. The old key uses the same password, so only
        // the expiry can cause the refusal.
        auto old = tlsSettings(broker.Port(), pki, "ca.crt");
        old.tls.clientCert = pki.text("old-client.crt");
        old.tls.clientKey = pki.text("old-client.key");
        device::MqttClient client(old, {}, nullptr);
        client.Start();
        Events ev;
        ASSERT_TRUE(ev.waitFor(client, device::MqttEvent::Kind::Failed)) << ev.texts();
        EXPECT_NE(ev.texts().find("the broker refused the converter's client certificate: it has expired"),
                  std::string::npos)
            << ev.texts();
        EXPECT_FALSE(client.Connected());
    }

    // TLS material that cannot work is refused before any connection.
    auto wrongPassword = tlsSettings(broker.Port(), pki, "ca.crt");
    // A key that cannot be decrypted makes the constructor throw, before Start is ever called.
    wrongPassword.tls.clientKeyPassword = "guess";
    EXPECT_THROW(device::MqttClient(wrongPassword, {}, nullptr), Error);
    auto noAnchor = tlsSettings(broker.Port(), pki, "ca.crt");
    // Server authentication stays enabled but no trust anchor is given, and the constructor
    // throws.
    noAnchor.tls.serverCert.clear();
    EXPECT_THROW(device::MqttClient(noAnchor, {}, nullptr), Error);
}
