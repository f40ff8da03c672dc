#pragma once
// A simulated converter on 127.0.0.1 with ports the system chose, served by a
// thread of this process until it is destroyed: a whole transfer without a
// second program (the tests and benchmarks of the updater).
#include "device/DeviceServer.h"
#include "device/SimulatedDevice.h"

#include <atomic>
#include <filesystem>
#include <thread>

namespace fabrello::device {

class DeviceThread {
public:
    explicit DeviceThread(const std::filesystem::path& state, Faults faults = {})
        : m_device(state), m_server(m_device, 0x7F000001, faults, {0, 0, 0})
    {
        m_thread = std::thread([this] { m_server.Run(m_stop); });
    }
    ~DeviceThread()
    {
        m_stop = true;
        m_thread.join();
    }
    DeviceThread(const DeviceThread&) = delete;
    DeviceThread& operator=(const DeviceThread&) = delete;

    Ports Bound_Ports() const { return m_server.Bound_Ports(); }

private:
    SimulatedDevice m_device;
    DeviceServer m_server;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace fabrello::device
