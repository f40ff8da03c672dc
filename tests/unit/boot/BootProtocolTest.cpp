// The boot protocol without a device: datagram layout, CRC, the server's
// handling of damaged, repeated, reordered and stale requests, and the client's
// window, repeats and port fall-back over loopback.
#include "boot/Client.h"
#include "boot/Crc32.h"
#include "boot/Firmware.h"
#include "boot/MemoryMap.h"
#include "boot/Protocol.h"
#include "boot/Server.h"
#include "boot/Udp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <thread>

namespace fabrello::boot {
namespace {

TEST(Crc32, KnownValuesAndContinuation)
{
    const struct {
        std::string_view in;
        uint32_t crc;
    } cases[] = {
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Crc32(c.in), c.crc) << c.in;
        // Any split gives the same value (the table-sliced and bytewise paths agree).
        for (size_t k = 0; k <= c.in.size(); ++k)
            EXPECT_EQ(Crc32(c.in.substr(k), Crc32(c.in.substr(0, k))), c.crc) << c.in << " at " << k;
    }
}

// Long inputs take the processor's folding path where it has one: every length
// from below its minimum to a datagram and more, at every alignment, with a
// running CRC carried in, gives what the tables give.
TEST(Crc32, FoldingPathAgreesWithTables)
{
    std::mt19937 rng(5);
    std::string bytes(1200, '\0');
    for (char& b : bytes)
        b = char(rng());
    for (size_t offset = 0; offset < 16; offset += 3)
        for (size_t n = 0; n + offset <= bytes.size(); n += (n < 200 ? 1 : 37)) {
            const char* p = bytes.data() + offset;
            ASSERT_EQ(Crc32(p, n), Crc32_Table(p, n)) << "offset " << offset << ", " << n << " bytes";
            ASSERT_EQ(Crc32(p, n, 0x12345678), Crc32_Table(p, n, 0x12345678)) << n;
        }
    const std::string ones(4096, '\xFF');
    EXPECT_EQ(Crc32(ones), Crc32_Table(ones.data(), ones.size()));
}

TEST(Datagram, LayoutIsLittleEndianWithTrailingCrc)
{
    Packet p{Command::Write, false, Status::Ok, 0x01020304, 0x000A0010, "xyz"};
    const std::string d = Encode(p);
    ASSERT_EQ(d.size(), kHeaderSize + 3 + kCrcSize);
    const std::string header("FBOT\x01\x04\x00\x00\x04\x03\x02\x01\x10\x00\x0A\x00\x03\x00\x00\x00", 20);
    EXPECT_EQ(d.substr(0, 20), header);
    EXPECT_EQ(d.substr(20, 3), "xyz");
    EXPECT_EQ(Get_U32(d, 23), Crc32(d.substr(0, 23)));
}

TEST(Datagram, RoundTripsEveryCommandAndStatus)
{
    for (uint8_t c = 1; c <= 9; ++c)
        for (uint8_t s = 0; s <= 8; ++s)
            for (size_t len : {size_t(0), size_t(1), kMaxPayload}) {
                Packet p{Command(c), s % 2 == 1, Status(s), 0xFFFFFFF0u + c, 0x7A00u + s,
                         std::string(len, char('A' + s))};
                const Decoded d = Decode(Encode(p));
                ASSERT_EQ(d.error, DecodeError::None) << int(c) << " " << int(s) << " " << len;
                EXPECT_EQ(d.packet.command, p.command);
                EXPECT_EQ(d.packet.answer, p.answer);
                EXPECT_EQ(d.packet.status, p.status);
                EXPECT_EQ(d.packet.sequence, p.sequence);
                EXPECT_EQ(d.packet.address, p.address);
                EXPECT_EQ(d.packet.payload, p.payload);
            }
}

TEST(Datagram, DamagedAndForeignDatagramsAreToldApart)
{
    const std::string good = Encode({Command::Read, false, Status::Ok, 77, 0x80000, std::string("\x00\x04", 2)});
    auto with = [&](size_t at, char value) {
        std::string d = good;
        d[at] = value;
        return d;
    };
    auto recrc = [](std::string d) {
        d.resize(d.size() - 4);
        Put_U32(d, Crc32(d));
        return d;
    };
    const struct {
        const char* what;
        std::string datagram;
        DecodeError error;
    } cases[] = {
        {"empty", "", DecodeError::Too_Short},
        {"header only", good.substr(0, 20), DecodeError::Too_Short},
        {"other magic", with(0, 'X'), DecodeError::Not_Ours},
        {"length field too large", with(16, 9), DecodeError::Bad_Length},
        {"one byte cut off", good.substr(0, good.size() - 1), DecodeError::Bad_Length},
        {"one byte added", good + "x", DecodeError::Bad_Length},
        {"payload byte flipped", with(20, 5), DecodeError::Bad_Crc},
        {"address byte flipped", with(13, 1), DecodeError::Bad_Crc},
        {"crc byte flipped", with(good.size() - 1, 0), DecodeError::Bad_Crc},
        {"version 2 with a sound crc", recrc(with(4, 2)), DecodeError::Bad_Version},
        {"unknown command with a sound crc", recrc(with(5, 0x3F)), DecodeError::Bad_Command},
        {"command 0 with a sound crc", recrc(with(5, 0)), DecodeError::Bad_Command},
        // One byte more than any request or answer carries, with a sound length and crc.
        {"payload over 1024 bytes", Encode({Command::Write, false, Status::Ok, 77, 0x80000,
                                            std::string(kMaxPayload + 1, 'x')}),
         DecodeError::Bad_Length},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Decode(c.datagram).error, c.error) << c.what;
    // A damaged datagram still tells its sequence number, so the answer can name it.
    EXPECT_EQ(Decode(with(20, 5)).packet.sequence, 77u);
}

TEST(MemoryMap, RangesFitOneRegionOnly)
{
    const struct {
        uint32_t address;
        uint64_t length;
        const char* region; // nullptr: none
    } cases[] = {
        {0x07000, 2048, "bank 1"},       {0x07000, 2049, nullptr},
        {0x077FF, 1, "bank 1"},          {0x07800, 16, "protected area"},
        {0x07A00, 16, "checksum record"}, {0x08000, 0x78000, "firmware"},
        {0x08000, 0x78001, nullptr},     {0x80000, 0x20000, "bank 3"},
        {0xA0000, 0x20000, "bank 2"},    {0xA0000, 0x20001, nullptr},
        {0xC0000, 1, nullptr},           {0x06FFF, 2, nullptr},
        {0xFFFFFFFF, 1, nullptr},
    };
    for (const auto& c : cases) {
        const Region* r = Region_Of(c.address, c.length);
        if (c.region == nullptr) {
            EXPECT_EQ(r, nullptr) << std::hex << c.address << " " << c.length;
        } else {
            ASSERT_NE(r, nullptr) << std::hex << c.address << " " << c.length;
            EXPECT_STREQ(r->name, c.region);
        }
    }
}

TEST(Firmware, ImageChecks)
{
    const std::string body(5000, 'b');
    const std::string good = Build_Firmware_Image(1, 2, body, kFirmwareStart);
    auto info = Check_Firmware_Image(good);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Version_Text(), "1.002");
    EXPECT_EQ(info->length, 5000u);

    auto flipped = [&](size_t at) {
        std::string d = good;
        d[at] ^= 0x10;
        return d;
    };
    const struct {
        const char* what;
        std::string image;
        const char* reason;
    } cases[] = {
        {"short", good.substr(0, 31), "shorter than its header"},
        {"magic", flipped(0), "does not start"},
        {"header", flipped(9), "header is damaged"},
        {"body", flipped(100), "body is damaged"},
        {"cut", good.substr(0, good.size() - 1), "length does not match"},
        {"trailing", good + "x", "length does not match"},
        {"load address", Build_Firmware_Image(1, 0, body, 0x9000), "load address"},
        {"too large", Build_Firmware_Image(1, 0, std::string(0x78000, 'x'), kFirmwareStart),
         "larger than the firmware region"},
    };
    for (const auto& c : cases) {
        std::string reason;
        EXPECT_FALSE(Check_Firmware_Image(c.image, &reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
}

TEST(Ipv4, ParsesOnlyFourDecimalOctets)
{
    EXPECT_EQ(Parse_Ipv4("127.0.0.1"), 0x7F000001u);
    EXPECT_EQ(Parse_Ipv4("255.255.255.255"), 0xFFFFFFFFu);
    for (const char* bad : {"", "127.0.0", "127.0.0.1.", "256.0.0.1", "1.2.3.4 ", "a.b.c.d", "1..2.3",
                            "0127.0.0.1", "localhost"})
        EXPECT_FALSE(Parse_Ipv4(bad)) << bad;
    EXPECT_EQ(Ipv4_Text(0x7F000102), "127.0.1.2");
}

// A handler that records what it executed and answers with the request's payload.
struct Recorder : RequestHandler {
    std::vector<uint32_t> executed;
    Answer Execute(const Packet& request, const Endpoint&, uint16_t) override
    {
        executed.push_back(request.sequence);
        return {request.command == Command::Erase ? Status::Locked : Status::Ok,
                "#" + std::to_string(executed.size())};
    }
};

TEST(Server, RepeatsReorderingDamageAndStaleRequests)
{
    Recorder rec;
    BootServer server(rec, 16);
    const Endpoint a{0x7F000001, 5000}, b{0x7F000001, 5001};
    auto req = [](uint32_t seq, Command c = Command::Write) {
        return Encode({c, false, Status::Ok, seq, 0x80000, "data"});
    };
    auto answerOf = [&](const std::string& datagram, const Endpoint& from) {
        auto out = server.Handle(datagram, from, 2008);
        return out ? Decode(*out) : Decoded{DecodeError::Too_Short, {}};
    };

    // Every new request is executed once, in the order it arrives.
    for (uint32_t seq : {100u, 102u, 101u, 105u})
        EXPECT_EQ(answerOf(req(seq), a).packet.status, Status::Ok);
    EXPECT_EQ(rec.executed, (std::vector<uint32_t>{100, 102, 101, 105}));

    // A repeat gets the first answer again, byte for byte, without a second execution.
    const auto first = server.Handle(req(102), a, 2008);
    const auto again = server.Handle(req(102), a, 2007);
    ASSERT_TRUE(first && again);
    EXPECT_EQ(*first, *again);
    EXPECT_EQ(Decode(*first).packet.payload, "#2");
    EXPECT_EQ(rec.executed.size(), 4u);
    EXPECT_EQ(server.Counts().repeats, 2u);

    // The same sequence number from another client is another request.
    EXPECT_EQ(answerOf(req(102), b).packet.payload, "#5");

    // A refusal is remembered like any answer.
    EXPECT_EQ(answerOf(req(106, Command::Erase), a).packet.status, Status::Locked);
    EXPECT_EQ(answerOf(req(106, Command::Erase), a).packet.status, Status::Locked);
    EXPECT_EQ(rec.executed.size(), 6u);

    // A damaged request is answered Bad_Crc with its sequence number and not executed.
    std::string damaged = req(107);
    damaged[21] ^= 1;
    Decoded d = answerOf(damaged, a);
    EXPECT_EQ(d.error, DecodeError::None);
    EXPECT_EQ(d.packet.status, Status::Bad_Crc);
    EXPECT_EQ(d.packet.sequence, 107u);
    EXPECT_TRUE(d.packet.answer);
    EXPECT_EQ(rec.executed.size(), 6u);
    // ...and the sound one later is executed.
    EXPECT_EQ(answerOf(req(107), a).packet.status, Status::Ok);
    EXPECT_EQ(rec.executed.size(), 7u);

    // Far behind the newest request: too old to tell from a late repeat whose
    // answer was forgotten, so ignored.
    for (uint32_t seq = 108; seq < 140; ++seq)
        server.Handle(req(seq), a, 2008);
    const size_t before = rec.executed.size();
    EXPECT_FALSE(server.Handle(req(110), a, 2008));
    EXPECT_EQ(rec.executed.size(), before);
    EXPECT_EQ(server.Counts().stale, 1u);

    // Exactly as far behind as the remembered answers reach: its answer is
    // forgotten, so it is ignored, not executed a second time; one step
    // nearer, its answer is still there.
    {
        Recorder edge;
        BootServer s(edge, 16);
        for (uint32_t seq = 1000; seq <= 1016; ++seq)
            s.Handle(req(seq), a, 2008);
        ASSERT_EQ(edge.executed.size(), 17u);
        EXPECT_FALSE(s.Handle(req(1000), a, 2008));
        EXPECT_TRUE(s.Handle(req(1001), a, 2008));
        EXPECT_EQ(edge.executed.size(), 17u);
    }

    // A new run from a port an earlier run had, starting far behind that run's
    // numbers: its identify begins the run afresh instead of being ignored.
    const uint32_t fresh = 140u - 100000u;
    EXPECT_FALSE(server.Handle(req(fresh, Command::Write), a, 2008)); // not a run's start
    EXPECT_EQ(answerOf(req(fresh, Command::Identify), a).packet.status, Status::Ok);
    EXPECT_EQ(answerOf(req(fresh + 1), a).packet.status, Status::Ok);
    EXPECT_EQ(rec.executed.size(), before + 2);
    EXPECT_EQ(server.Counts().stale, 2u);
    const size_t afterRun = rec.executed.size();

    // Foreign datagrams, answers and other versions.
    EXPECT_FALSE(server.Handle("hello", a, 2008));
    EXPECT_FALSE(server.Handle(Encode({Command::Write, true, Status::Ok, 500, 0, ""}), a, 2008));
    std::string v2 = req(501);
    v2[4] = 2;
    v2.resize(v2.size() - 4);
    Put_U32(v2, Crc32(v2));
    EXPECT_EQ(answerOf(v2, a).packet.status, Status::Bad_Version);
    EXPECT_EQ(rec.executed.size(), afterRun);
}

// A server on a loopback socket in a thread, dropping a share of the
// datagrams both ways with a fixed seed.
class LoopbackServer {
public:
    // 'dropFirst': that many datagrams are lost before any other.
    LoopbackServer(double loss, unsigned seed, int dropFirst = 0)
        : m_server(m_rec), m_loss(loss), m_rng(seed), m_dropFirst(dropFirst)
    {
        EXPECT_TRUE(m_socket.Bind({0x7F000001, 0}));
        m_thread = std::thread([this] { loop(); });
    }
    ~LoopbackServer()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t Port() const { return m_socket.Local().port; }
    // The sequence numbers in the order they were executed.
    std::vector<uint32_t> Order() const { return m_rec.executed; }
    std::map<uint32_t, int> Executions() const
    {
        std::map<uint32_t, int> m;
        for (uint32_t s : m_rec.executed)
            ++m[s];
        return m;
    }

private:
    void loop()
    {
        std::string d;
        Endpoint from;
        std::uniform_real_distribution<double> u(0, 1);
        while (!m_stop) {
            if (!m_socket.Receive(d, from, std::chrono::milliseconds(20)))
                continue;
            if (m_dropFirst > 0) {
                --m_dropFirst;
                continue;
            }
            if (u(m_rng) < m_loss)
                continue;
            auto out = m_server.Handle(d, from, Port());
            if (out && u(m_rng) >= m_loss)
                m_socket.Send(from, *out);
        }
    }
    Recorder m_rec;
    BootServer m_server;
    UdpSocket m_socket;
    double m_loss;
    std::mt19937 m_rng;
    int m_dropFirst;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

std::vector<Request> writes(size_t n)
{
    std::vector<Request> r;
    for (size_t i = 0; i < n; ++i)
        r.push_back({Command::Write, uint32_t(0x80000 + 1024 * i), std::string(1024, char(i))});
    return r;
}

TEST(Client, EveryRequestIsExecutedOnceDespiteLoss)
{
    for (double loss : {0.0, 0.2, 0.4}) {
        LoopbackServer server(loss, 7);
        BootClient client(0x7F000001, server.Port(), server.Port());
        const auto requests = writes(200);
        std::vector<int> answered(requests.size());
        EXPECT_EQ(client.Run(requests, [&](size_t i, const Answer& a) {
            ++answered[i];
            EXPECT_EQ(a.status, Status::Ok);
        }),
                  std::nullopt);
        EXPECT_EQ(answered, std::vector<int>(requests.size(), 1)) << loss;
        const auto executions = server.Executions();
        EXPECT_EQ(executions.size(), requests.size()) << loss;
        for (const auto& [seq, count] : executions)
            EXPECT_EQ(count, 1) << "sequence " << seq << " with loss " << loss;
        // Without loss a repeat can still happen when the machine is slow to
        // schedule the device's thread; only lost datagrams must cause them.
        if (loss > 0.0) {
            EXPECT_GT(client.Stats().retries, 0u);
        }
        EXPECT_EQ(client.Stats().answers, requests.size());
    }
}

TEST(Client, ALostRequestIsRepeatedOnceThreeLaterOnesWereAnswered)
{
    using namespace std::chrono;
    LoopbackServer server(0.0, 1, 1); // the first request is lost
    // Time-outs far beyond the test's patience, and no repeat on a time-out:
    // only the repeat on overtaking answers can finish the run.
    BootClient client(0x7F000001, server.Port(), server.Port(),
                      {.window = 16, .initialTimeout = seconds(10), .minTimeout = seconds(10),
                       .maxTimeout = seconds(10), .maxTries = 1, .silenceLimit = seconds(20)});
    EXPECT_EQ(client.Run(writes(8)), std::nullopt);
    EXPECT_EQ(client.Stats().retries, 1u);
    EXPECT_EQ(server.Executions().size(), 8u);
}

// A request that depends on earlier ones leaves only once they were all
// answered: with the first request lost, the two that wait for the first two
// are executed after its repeat, not before it.
TEST(Client, ARequestWaitsForTheAnswersItDependsOn)
{
    using namespace std::chrono;
    LoopbackServer server(0.0, 1, 1); // the first request is lost
    BootClient client(0x7F000001, server.Port(), server.Port(),
                      {.window = 16, .initialTimeout = milliseconds(20), .minTimeout = milliseconds(20)});
    auto requests = writes(4);
    requests[2].after = 2;
    requests[3].after = 2;
    std::vector<size_t> sent;
    EXPECT_EQ(client.Run(requests, {}, [&](size_t i) { sent.push_back(i); }), std::nullopt);
    const std::vector<uint32_t> order = server.Order();
    ASSERT_EQ(order.size(), 4u);
    const uint32_t base = order[0] - 1; // request 1 came through first
    EXPECT_EQ(order, (std::vector<uint32_t>{base + 1, base, base + 2, base + 3}));
    EXPECT_EQ(sent, (std::vector<size_t>{0, 1, 2, 3})); // each once: the repeat is no first send
}

// A device that answers through a script: each request it receives is handed
// to 'answer', which sends what it wants (or nothing) through the socket.
class ScriptedDevice {
public:
    using Script = std::function<void(UdpSocket&, const Endpoint&, const Packet&)>;
    explicit ScriptedDevice(Script script) : m_script(std::move(script))
    {
        EXPECT_TRUE(m_socket.Bind({0x7F000001, 0}));
        m_thread = std::thread([this] {
            std::string d;
            Endpoint from;
            while (!m_stop)
                if (m_socket.Receive(d, from, std::chrono::milliseconds(10)))
                    if (Decoded r = Decode(d); r.error == DecodeError::None && !r.packet.answer)
                        m_script(m_socket, from, r.packet);
        });
    }
    ~ScriptedDevice()
    {
        m_stop = true;
        m_thread.join();
    }
    uint16_t Port() const { return m_socket.Local().port; }

private:
    Script m_script;
    UdpSocket m_socket;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void Answer_To(UdpSocket& socket, const Endpoint& to, const Packet& p, std::string payload,
               Command command, uint32_t address)
{
    socket.Send(to, Encode({command, true, Status::Ok, p.sequence, address, std::move(payload)}));
}

// An answer is the request's only when the sequence number, the command and
// the address all match: answers to other requests that carry the same number
// (a device confused, a stray datagram) are not taken.
TEST(Client, AnAnswerMatchesItsRequestsCommandAndAddress)
{
    ScriptedDevice device([](UdpSocket& s, const Endpoint& to, const Packet& p) {
        Answer_To(s, to, p, "other command", Command::Read, p.address);
        Answer_To(s, to, p, "other address", p.command, p.address + 1);
        Answer_To(s, to, p, "its own", p.command, p.address);
    });
    BootClient client(0x7F000001, device.Port(), device.Port(), {.window = 1});
    for (const Request& r : writes(3)) {
        const Answer a = client.Call(r);
        EXPECT_EQ(a.payload, "its own");
    }
    EXPECT_EQ(client.Stats().answers, 3u);
}

// A write that depends on an erase leaves only after the erase's answer came,
// even when the erase is answered late and the window has room.
TEST(Client, ADependentRequestLeavesOnlyAfterItsAnswers)
{
    std::mutex m;
    std::vector<std::string> events; // what the device saw and did, in order
    ScriptedDevice device([&](UdpSocket& s, const Endpoint& to, const Packet& p) {
        {
            std::lock_guard lock(m);
            events.push_back(std::string("got ") + Command_Name(p.command));
        }
        if (p.command == Command::Erase) {
            // An erase takes its time; whatever arrives meanwhile left too early.
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            std::string d;
            Endpoint from;
            while (s.Receive(d, from, std::chrono::milliseconds(0))) {
                std::lock_guard lock(m);
                events.push_back(std::string("early ") + Command_Name(Decode(d).packet.command));
            }
        }
        {
            std::lock_guard lock(m);
            events.push_back(std::string("answered ") + Command_Name(p.command));
        }
        Answer_To(s, to, p, "", p.command, p.address);
    });
    using namespace std::chrono;
    BootClient client(0x7F000001, device.Port(), device.Port(),
                      {.window = 16, .initialTimeout = seconds(1), .minTimeout = seconds(1)});
    std::vector<Request> requests = {{Command::Erase, 0x80000, std::string("\x00\x04\x00\x00", 4)},
                                     {Command::Write, 0x80000, "a", 1},
                                     {Command::Write, 0x80001, "b", 1}};
    EXPECT_EQ(client.Run(requests), std::nullopt);
    std::lock_guard lock(m);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0], "got erase");
    EXPECT_EQ(events[1], "answered erase");
    EXPECT_EQ(std::count(events.begin(), events.end(), "got write"), 2);
    EXPECT_EQ(std::count(events.begin(), events.end(), "early write"), 0);
}

// A request sent on the chance that it is taken: its refusal is an answer like
// any other and the run goes on.
TEST(Client, ARefusalAllowedForARequestDoesNotEndTheRun)
{
    LoopbackServer server(0.0, 1);
    BootClient client(0x7F000001, server.Port(), server.Port(), {.window = 1});
    auto requests = writes(3);
    requests[1].command = Command::Erase; // the recorder refuses erases
    requests[1].mayBeRefused = true;
    std::vector<Status> statuses;
    EXPECT_EQ(client.Run(requests, [&](size_t, const Answer& a) { statuses.push_back(a.status); }), std::nullopt);
    EXPECT_EQ(statuses, (std::vector<Status>{Status::Ok, Status::Locked, Status::Ok}));
    EXPECT_EQ(server.Executions().size(), 3u);
}

TEST(Client, StopsAtTheFirstRefusal)
{
    LoopbackServer server(0.0, 1);
    BootClient client(0x7F000001, server.Port(), server.Port(), {.window = 1});
    auto requests = writes(5);
    requests[2].command = Command::Erase; // the recorder refuses erases
    EXPECT_EQ(client.Run(requests), std::optional<size_t>(2));
    EXPECT_EQ(server.Executions().size(), 3u);
}

TEST(Client, FallsBackToTheSecondPortThenGivesUp)
{
    using namespace std::chrono;
    UdpSocket silent; // bound, never reads: the first boot port that does not answer
    ASSERT_TRUE(silent.Bind({0x7F000001, 0}));
    ClientOptions fast{.window = 4, .initialTimeout = milliseconds(20), .silenceLimit = milliseconds(300)};
    {
        LoopbackServer server(0.0, 1);
        BootClient client(0x7F000001, silent.Local().port, server.Port(), fast);
        EXPECT_EQ(client.Run(writes(10)), std::nullopt);
        EXPECT_TRUE(client.Fell_Back());
        EXPECT_EQ(client.Port(), server.Port());
        EXPECT_EQ(server.Executions().size(), 10u);
    }
    // Nobody answers on either port: NotAnswering after both silence limits.
    UdpSocket silent2;
    ASSERT_TRUE(silent2.Bind({0x7F000001, 0}));
    BootClient client(0x7F000001, silent.Local().port, silent2.Local().port, fast);
    const auto start = steady_clock::now();
    try {
        client.Call({Command::Identify, 0, ""});
        ADD_FAILURE() << "no exception";
    } catch (const NotAnswering& e) {
        EXPECT_NE(std::string(e.what()).find("does not answer (identify"), std::string::npos) << e.what();
    }
    const auto took = steady_clock::now() - start;
    EXPECT_GE(took, milliseconds(600));
    EXPECT_LT(took, seconds(5));
}

TEST(Client, CancelFlagStopsTheRun)
{
    UdpSocket silent;
    ASSERT_TRUE(silent.Bind({0x7F000001, 0}));
    std::atomic<bool> cancel{true};
    BootClient client(0x7F000001, silent.Local().port, silent.Local().port);
    client.Set_Cancel_Flag(&cancel);
    EXPECT_THROW(client.Run(writes(3)), Cancelled);
}

} // namespace
} // namespace fabrello::boot
