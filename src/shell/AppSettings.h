#pragma once
// The program settings kept in Fabrello.xml, plus two values kept for the run.
#include <filesystem>
#include <string>

namespace fabrello::shell {

struct AppSettings {
    std::string projectname;
    std::string ipaddress = "192.168.2.205";
    std::string language = "English";
    bool enable_internet = false;
    bool enable_update = false;
    bool enable_jump_field_tables = false;
    bool Double_Click_Auto_Size = false;
    // Where Step 3 listens for telegrams (learning, telegram monitor): a USB
    // gateway's serial port, a network transceiver (ESP3 over TCP) or a replay
    // file. Kept under lasttelegram, written only once one differs from these
    // defaults; files without it give the defaults.
    std::string telegram_source = "serial"; // "serial", "network" or "replay"
    std::string serial_port;                 // e.g. /dev/ttyUSB0
    std::string network_host;
    std::string network_port;                // as typed: checked when listening starts
    std::string replay_file;
    // Kept for the run only.
    int Last_Update_Option = 0;
    bool Last_Read_Back = true;

    // Reads Fabrello.xml; a missing or malformed file, and any missing element,
    // give the defaults. Never fails.
    static AppSettings Read(const std::filesystem::path& file);
    // The exact bytes Save_Setting writes.
    std::string To_Xml() const;
    // Writes Fabrello.xml atomically; throws fabrello::Error when it cannot.
    void Save_Setting(const std::filesystem::path& file) const;
};

} // namespace fabrello::shell
