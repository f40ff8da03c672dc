#pragma once
// The compiled configuration memory of the converter: three banks that the
// external updater copies into the device, built from the project's files.
#include "image/EnOceanTables.h"
#include "image/GeneralBlock.h"
#include "image/MqttConfig.h"

#include "enocean/Catalog.h"
#include "shell/Workspace.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace fabrello::image {

class DeviceImage {
public:
    // The three banks are allocated here, once, at their full capacity.
    DeviceImage();

    GeneralBlock General;      // working copy of bank 1
    TMQTT MQTT;                // working model of bank 3
    EnOceanDeviceTable Devices; // working model of bank 2

    // Compiles the active configuration's ParGen.xml, MQTT_Set_Topic.xml and
    // EnOcean.xml with the catalogue's case identification into the banks.
    // Throws fabrello::Error for malformed input or content that does not fit a
    // bank; the banks are then not meaningful and Write_Bank_Files refuses them.
    void Build_Device_Image(const shell::Workspace& workspace,
                            const enocean::TCatalog_EnOcean& catalog);

    // Replaces bin/bank1.bin ... bin/bank3.bin of the configuration with the
    // banks of the last complete build, as one set (Write_File_Set_Atomic): the
    // updater never meets a mix of old and new banks, whatever stops the write.
    // Banks 2 and 3 hold secrets and are readable by their owner only. Throws
    // fabrello::Error on any failure (no complete build, folder or file not
    // writable or protected); the old bank files then stay as they were.
    void Write_Bank_Files(const shell::Workspace& workspace) const;

    // Bank n (1 ... 3): its bytes and used length.
    const uint8_t* Bank(int n) const { return m_banks[index(n)].get(); }
    size_t Used(int n) const { return m_used[index(n)]; }
    std::string_view Bank_Bytes(int n) const
    {
        return {reinterpret_cast<const char*>(Bank(n)), Used(n)};
    }
    bool Complete() const { return m_complete; }

private:
    static size_t index(int n);
    std::unique_ptr<uint8_t[]> m_banks[3];
    size_t m_used[3] = {0, 0, 0};
    bool m_complete = false;
};

// The bank file names below a configuration folder.
std::filesystem::path Bank_File(const std::filesystem::path& projectDir, int n);

} // namespace fabrello::image
