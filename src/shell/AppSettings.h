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
