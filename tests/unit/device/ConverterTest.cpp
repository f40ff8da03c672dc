// fabrello-device running a configuration against a mosquitto on 127.0.0.1:
// replayed telegrams become the exact messages of the publish rows, received
// messages write the array, and the broker tells the converter's death.
#include "MosquittoBroker.h"
#include "MqttProbe.h"
#include "TestSupport.h"

#include "esp3/Erp1.h"
#include "esp3/ReplayFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <random>
#include <thread>

using namespace fabrello;
using namespace fabrello::test;
using namespace std::chrono_literals;

namespace {

const char* const kTopics =
    "<MQTT_Set_Topic><MQTT_Publish>"
    "<row Topic=\"plant/office/temperature\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"1\" Position=\"10\" "
    "Template=\"{&quot;raw&quot;:$VALUE$}\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"T\"/>"
    "<row Topic=\"plant/office/presence\" Retained=\"Y\" QoS=\"1\" DataType=\"Int\" Dimension=\"1\" Position=\"30\" "
    "Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"P\"/>"
    "<row Topic=\"plant/office/pir-raw\" Retained=\"N\" QoS=\"1\" DataType=\"Base64\" Dimension=\"2\" Position=\"30\" "
    "Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"B\"/>"
    "<row Topic=\"plant/office/heartbeat\" Retained=\"N\" QoS=\"0\" DataType=\"Int\" Dimension=\"1\" Position=\"10\" "
    "Template=\"beat $VALUE$\" OnChange=\"N\" OnCMD=\"N\" OnTimer=\"Y\" Time=\"400\" Mnemonic=\"H\"/>"
    "<row Topic=\"plant/office/setpoint/echo\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" "
    "Position=\"100\" Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"E\"/>"
    "<row Topic=\"plant/office/float\" Retained=\"N\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\" Position=\"200\" "
    "Template=\"$VALUE$ C\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"F\"/>"
    "<row Topic=\"plant/office/text\" Retained=\"N\" QoS=\"1\" DataType=\"String\" Dimension=\"4\" Position=\"300\" "
    "Template=\"$VALUE$\" OnChange=\"Y\" OnCMD=\"N\" OnTimer=\"N\" Time=\"\" Mnemonic=\"S\"/>"
    "</MQTT_Publish><MQTT_Subscribe>"
    "<row Topic=\"plant/office/setpoint\" Retained=\"N\" QoS=\"1\" DataType=\"Int\" Dimension=\"2\" Position=\"100\" "
    "Template=\"{&quot;set&quot;:$VALUE$}\" Mnemonic=\"Set\"/>"
    "<row Topic=\"plant/office/float/set\" Retained=\"N\" QoS=\"1\" DataType=\"Float\" Dimension=\"4\" "
    "Position=\"200\" Template=\"$VALUE$\" Mnemonic=\"FS\"/>"
    "<row Topic=\"plant/office/text/set\" Retained=\"N\" QoS=\"1\" DataType=\"String\" Dimension=\"4\" "
    "Position=\"300\" Template=\"$VALUE$\" Mnemonic=\"SS\"/>"
    "</MQTT_Subscribe></MQTT_Set_Topic><!--SW_VERSION = 1.001-->";

// The demo configuration with the topic table above, compiled into a state folder.
void makeState(const TempDir& dir)
{
    // The demo project is copied whole into the temp folder, so the test never alters the resource
    // tree.
    const auto project = dir / "project";
    std::filesystem::copy(std::filesystem::path(FABRELLO_SOURCE_DIR) / "resources/PROJECTS/Demo", project,
                          std::filesystem::copy_options::recursive);
    // The topic table overwrites the demo's own file before the image is built, so the banks carry
    // these rows and not the demo's.
    Write_All(project / "MQTT_Set_Topic.xml", kTopics);
    const auto r = Run_Cli({"build-image", project.string()});
    // A failed ASSERT here leaves only this helper, not the test. That is why each test checks
    // HasFatalFailure right after calling it.
    ASSERT_EQ(r.status, 0) << r.err;
    std::filesystem::create_directories(dir / "state");
    // Only the three bank images built by the CLI are copied into the fresh state folder the
    // converter is pointed at.
    for (int n = 1; n <= 3; ++n)
        std::filesystem::copy_file(project / "bin" / ("bank" + std::to_string(n) + ".bin"),
                                   dir / "state" / ("bank" + std::to_string(n) + ".bin"));
}

// Builds one replay line: an ERP1 frame from the given sender, RORG, data and status, stamped at
// ms. The trailing newline lets several calls be concatenated into one file.
std::string line(uint32_t sender, uint8_t rorg, std::vector<uint8_t> data, uint8_t status, uint64_t ms)
{
    esp3::Erp1Parts p;
    p.Rorg = rorg;
    p.Data = std::move(data);
    p.Sender = sender;
    p.Status = status;
    return esp3::Replay_Line(esp3::Erp1_Frame(p), ms) + "\n";
}

// fabrello-device on a loopback address of its own (another run may hold one).
std::unique_ptr<ChildProcess> startDevice(std::vector<std::string> args)
{
    std::mt19937 rng(std::random_device{}());
    for (int attempt = 0; attempt < 20; ++attempt) {
        const std::string address = "127." + std::to_string(150 + rng() % 100) + "." + std::to_string(rng() % 256)
            + "." + std::to_string(1 + rng() % 254);
        std::vector<std::string> all{"--address", address};
        all.insert(all.end(), args.begin(), args.end());
        auto p = std::make_unique<ChildProcess>(Stage_Dir() / "fabrello-device", all);
        // A "Listening on" line within 10 s counts as a started device.
        if (p->Wait_For_Output("Listening on", 10s))
            return p;
        // Otherwise only an exit status of 3 leads to another attempt with a fresh address. Any
        // other result of Wait hands the process back for the test to inspect.
        if (p->Wait(2s) != 3)
            return p;
    }
    // Reached only after 20 attempts all ended with status 3. The tests' ASSERT_TRUE(device)
    // catches the nullptr.
    return nullptr;
}

// A network transceiver's side: a listener on 127.0.0.1 that can be closed
// and opened again on the same port.
class Transceiver {
public:
    // Port 0 lets the kernel pick a free port. listen reads it back, so Address and Open_Again
    // both use it.
    Transceiver() { listen(0); }
    ~Transceiver() { Close(); }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    void Close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        // Resetting to -1 makes a second Close, such as the destructor's after an explicit Close,
        // do nothing.
        m_fd = -1;
    }
    // Binds the port recorded by the first listen, so a converter given Address() earlier reaches
    // the new listener.
    void Open_Again() { listen(m_port); }
    // The converter's connection, -1 when none came within 'limit'.
    int Accept(std::chrono::milliseconds limit)
    {
        pollfd p{m_fd, POLLIN, 0};
        // poll returns 1 only when a connection is pending. A timeout (0) or an error (-1) both
        // give -1 here, and accept4 itself may still return -1.
        if (::poll(&p, 1, int(limit.count())) != 1)
            return -1;
        return ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    void listen(uint16_t port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // SO_REUSEADDR lets Open_Again bind the same port again while connections closed on it
        // still linger.
        const int on = 1;
        ::setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        // Any failure of bind, listen (backlog 4) or getsockname throws, so listen never returns
        // without a listening socket and its port.
        if (::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_fd, 4) != 0
            || ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            throw std::runtime_error("no listener on 127.0.0.1");
        m_port = ntohs(a.sin_port);
    }
    int m_fd = -1;
    uint16_t m_port = 0;
};

// A frame from the same sender as the temperature sensor in the first test, with raw in data byte
// 2. It comes out as {"raw":N}, so raw 1 gives {"raw":1}.
std::vector<uint8_t> temperature(uint8_t raw)
{
    esp3::Erp1Parts p;
    p.Rorg = 0xA5;
    p.Data = {0, 0, raw, 0x08};
    p.Sender = 0x0182B1C4;
    return esp3::Erp1_Frame(p);
}

// Keeps the order Messages_On gives, so a test can compare the whole sequence of payloads at once.
std::vector<std::string> payloads(const MqttProbe& probe, const std::string& topic)
{
    std::vector<std::string> out;
    for (const auto& m : probe.Messages_On(topic))
        out.push_back(m.payload);
    return out;
}

} // namespace

TEST(Converter, ReplayedTelegramsBecomeTheConfiguredMessages)
{
    TempDir dir;
    makeState(dir);
    // Stops the test when makeState failed, since its ASSERT only returned from the helper.
    if (HasFatalFailure())
        return;
    // The temperature sensor twice (85, then 85 again: no change, then 86),
    // the presence sensor once (PIR 255, supply 200).
    Write_All(dir / "day.txt", "# a short office day\n" + line(0x0182B1C4, 0xA5, {0, 0, 0x55, 0x08}, 0, 0)
                                   + line(0x05A1C3D7, 0xA5, {0xC8, 0, 0xFF, 0x08}, 0, 10)
                                   + line(0x0182B1C4, 0xA5, {0, 0, 0x55, 0x08}, 0, 20)
                                   + line(0x0182B1C4, 0xA5, {0, 0, 0x56, 0x08}, 0, 30));
    MosquittoBroker broker;
    // The probe subscribes to plant/# before the device starts, so it sees every message,
    // including the converter's status.
    MqttProbe probe(broker.Port(), {"plant/#"});
    auto device = startDevice({"--state", (dir / "state").string(), "--broker", broker.Address(), "--replay",
                               (dir / "day.txt").string(), "--speed", "0", "--verbose"});
    ASSERT_TRUE(device);
    // The repeated 85 is held back by OnChange. Two temperature messages therefore mean the 86
    // frame has been handled. The device's output is shown on failure.
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/temperature", 2)) << device->Out() << device->Err();
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/pir-raw", 1));
    EXPECT_EQ(payloads(probe, "plant/office/temperature"), (std::vector<std::string>{"{\"raw\":85}", "{\"raw\":86}"}));
    EXPECT_EQ(payloads(probe, "plant/office/presence"), (std::vector<std::string>{"255"}));
    EXPECT_EQ(payloads(probe, "plant/office/pir-raw"), (std::vector<std::string>{"/8g="}));
    EXPECT_EQ(probe.Messages_On("plant/converter/status").front().payload, "online");

    // Retained: a subscriber that comes late still gets the presence, not the temperature.
    MqttProbe late(broker.Port(), {"plant/office/presence", "plant/office/temperature"});
    ASSERT_TRUE(late.Wait_For_Count("plant/office/presence", 1));
    // The pause gives a retained temperature, if the broker held one, time to arrive before the
    // check that none did.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(late.Messages_On("plant/office/presence")[0].retained);
    EXPECT_TRUE(late.Messages_On("plant/office/temperature").empty());

    // OnTimer: every 400 ms once byte 10 was written.
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/heartbeat", 4, 5s));
    const auto beats = probe.Messages_On("plant/office/heartbeat");
    for (size_t i = 1; i < beats.size(); ++i) {
        const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(beats[i].at - beats[i - 1].at);
        // The bounds of 250 and 650 ms around the 400 ms period allow for scheduling jitter on a
        // loaded machine.
        EXPECT_GT(gap.count(), 250) << i;
        EXPECT_LT(gap.count(), 650) << i;
        // The heartbeat row reads byte 10, like the temperature row, and the last frame left 86
        // there. Only beats after the first are checked.
        EXPECT_EQ(beats[i].payload, "beat 86");
    }

    // Subscribe -> array -> publish, for each type; refused messages change nothing.
    probe.Publish("plant/office/setpoint", "{\"set\":-2}");
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/setpoint/echo", 1));
    probe.Publish("plant/office/setpoint", "{\"set\":70000}"); // out of range for 2 bytes
    probe.Publish("plant/office/setpoint", "21");              // does not match the template
    probe.Publish("plant/office/float/set", "21.5");
    probe.Publish("plant/office/text/set", "on");
    // These waits also give the two refused setpoint messages time to be handled. The echo list
    // still holding only 65534 afterwards shows they wrote nothing.
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/text", 1));
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/float", 1));
    EXPECT_EQ(payloads(probe, "plant/office/setpoint/echo"), (std::vector<std::string>{"65534"}));
    EXPECT_EQ(payloads(probe, "plant/office/float"), (std::vector<std::string>{"21.5 C"}));
    EXPECT_EQ(payloads(probe, "plant/office/text"), (std::vector<std::string>{"on"}));

    ::kill(device->Pid(), SIGTERM);
    // Status 0 after SIGTERM is expected before the output is searched for the counters printed at
    // shutdown.
    EXPECT_EQ(device->Wait(10s), 0);
    const std::string out = device->Out();
    EXPECT_NE(out.find("telegram 0x0182B1C4 RORG 0xA5"), std::string::npos) << out;
    EXPECT_NE(out.find("publish plant/office/temperature QoS 1: {\"raw\":85}"), std::string::npos) << out;
    EXPECT_NE(out.find("ignored: the value is out of range"), std::string::npos) << out;
    // Four frames are the four lines of the replay file, including the repeated 85.
    EXPECT_NE(out.find("Counters: 4 frames"), std::string::npos) << out;
    // The five received are the five publishes above: -2, 21.5 and "on" written, "21" not matching
    // the template, and 70000 out of range.
    EXPECT_NE(out.find("5 received (3 written, 1 not matching, 1 out of range or no value)"), std::string::npos)
        << out;
}

TEST(Converter, TheBrokerDeliversTheWillWhenTheConverterIsKilled)
{
    TempDir dir;
    makeState(dir);
    if (HasFatalFailure())
        return;
    MosquittoBroker broker;
    MqttProbe probe(broker.Port(), {"plant/converter/status"});
    // No replay or serial source is given, so only the status topic is watched.
    auto device = startDevice({"--state", (dir / "state").string(), "--broker", broker.Address()});
    ASSERT_TRUE(device);
    ASSERT_TRUE(probe.Wait_For_Count("plant/converter/status", 1)) << device->Out();
    EXPECT_EQ(probe.Messages()[0].payload, "online");
    ::kill(device->Pid(), SIGKILL);
    // 15 s leaves the broker time to notice the lost connection. Its log is shown on failure.
    ASSERT_TRUE(probe.Wait_For_Count("plant/converter/status", 2, 15s)) << broker.Log();
    EXPECT_EQ(probe.Messages()[1].payload, "offline");
    // A subscriber that connects after the kill still gets "offline" as retained, so the will is
    // stored by the broker.
    MqttProbe late(broker.Port(), {"plant/converter/status"});
    ASSERT_TRUE(late.Wait_For_Count("plant/converter/status", 1));
    EXPECT_EQ(late.Messages()[0].payload, "offline");
    EXPECT_TRUE(late.Messages()[0].retained);
}

TEST(Converter, TelegramsFromASerialGateway)
{
    TempDir dir;
    makeState(dir);
    if (HasFatalFailure())
        return;
    // A pty pair: the converter opens one end as its gateway, the test writes the other.
    const auto gateway = dir / "gateway", test = dir / "test-end";
    // socat links two ptys. Whatever the test writes to one end reaches the converter reading the
    // other.
    ChildProcess socat("/usr/bin/socat", {"pty,raw,echo=0,link=" + gateway.string(),
                                          "pty,raw,echo=0,link=" + test.string()});
    // Polls for up to 200 × 10 ms = 2 s until socat has created both symlinks.
    for (int i = 0; i < 200 && !(std::filesystem::exists(gateway) && std::filesystem::exists(test)); ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(std::filesystem::exists(test));
    MosquittoBroker broker;
    MqttProbe probe(broker.Port(), {"plant/#"});
    auto device = startDevice({"--state", (dir / "state").string(), "--broker", broker.Address(), "--serial",
                               gateway.string()});
    ASSERT_TRUE(device);
    ASSERT_TRUE(probe.Wait_For_Count("plant/converter/status", 1)) << device->Out() << device->Err();
    esp3::Erp1Parts p;
    p.Rorg = 0xA5;
    p.Data = {0, 0, 0x2A, 0x08};
    p.Sender = 0x0182B1C4;
    const auto frame = esp3::Erp1_Frame(p);
    // O_NOCTTY keeps the pty from becoming the test process's controlling terminal.
    const int fd = ::open(test.c_str(), O_WRONLY | O_NOCTTY);
    ASSERT_GE(fd, 0);
    // Junk first, then the frame in two pieces, as a serial line may deliver it.
    const uint8_t junk[] = {0x00, 0x13};
    ASSERT_EQ(::write(fd, junk, sizeof junk), ssize_t(sizeof junk));
    ASSERT_EQ(::write(fd, frame.data(), 5), 5);
    // The pause makes the two pieces arrive in separate reads. The converter must keep the first
    // five bytes until the rest comes.
    std::this_thread::sleep_for(50ms);
    ASSERT_EQ(::write(fd, frame.data() + 5, frame.size() - 5), ssize_t(frame.size() - 5));
    ::close(fd);
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/temperature", 1)) << device->Out();
    // 0x2A is 42, so the frame comes out through the temperature row's template as {"raw":42}.
    EXPECT_EQ(payloads(probe, "plant/office/temperature"), (std::vector<std::string>{"{\"raw\":42}"}));
}

TEST(Converter, ANetworkTransceiverIsConnectedAgainWhenItsConnectionCloses)
{
    TempDir dir;
    makeState(dir);
    if (HasFatalFailure())
        return;
    // The transceiver listens before the device starts, so its address can go on the command line.
    Transceiver transceiver;
    MosquittoBroker broker;
    MqttProbe probe(broker.Port(), {"plant/office/temperature"});
    auto device = startDevice({"--state", (dir / "state").string(), "--broker", broker.Address(), "--esp3-tcp",
                               transceiver.Address()});
    ASSERT_TRUE(device);
    // Returns true only when the whole frame was written in one call.
    auto send = [](int peer, uint8_t raw) {
        const auto frame = temperature(raw);
        return ::write(peer, frame.data(), frame.size()) == ssize_t(frame.size());
    };
    int peer = transceiver.Accept(10s);
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(send(peer, 1));
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/temperature", 1)) << device->Out();

    // The transceiver closes the connection (half a frame sent): the
    // converter runs on and connects again after a second.
    const auto cut = temperature(9);
    // Only eight bytes of the frame for 9 are sent before the close. The final payload list shows
    // that 9 was never published.
    ASSERT_EQ(::write(peer, cut.data(), 8), 8);
    ::close(peer);
    peer = transceiver.Accept(10s);
    ASSERT_GE(peer, 0) << device->Out();
    ASSERT_TRUE(send(peer, 2));
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/temperature", 2)) << device->Out();

    // Nobody listens for a while: every failed attempt doubles the wait.
    ::close(peer);
    // With the listener gone, the converter's next connect is refused. That failure doubles the
    // wait from 1 s to 2 s.
    transceiver.Close();
    ASSERT_TRUE(device->Wait_For_Output("trying again in 2 s", 15s)) << device->Out();
    // Same port as before, so the address the converter already holds reaches the new listener.
    transceiver.Open_Again();
    peer = transceiver.Accept(15s);
    ASSERT_GE(peer, 0) << device->Out();
    ASSERT_TRUE(send(peer, 3));
    ASSERT_TRUE(probe.Wait_For_Count("plant/office/temperature", 3)) << device->Out();
    ::close(peer);

    EXPECT_EQ(payloads(probe, "plant/office/temperature"),
              (std::vector<std::string>{"{\"raw\":1}", "{\"raw\":2}", "{\"raw\":3}"}));
    // The converter must still be running after all three losses of the transceiver.
    EXPECT_TRUE(device->Running());
    const std::string out = device->Out();
    const std::string where = transceiver.Address();
    // The three lines trace the close, the refused attempt and the reconnection, all naming the
    // same address.
    for (const std::string& said :
         {"The transceiver " + where + " closed the connection; connecting again in 1 s",
          "No connection to the transceiver " + where + ": Connection refused; trying again in 2 s",
          "Connected again: ESP3 over TCP " + where})
        EXPECT_NE(out.find(said), std::string::npos) << said << "\n" << out;
}
