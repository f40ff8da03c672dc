#include "image/DeviceImage.h"

#include "image/BankFormat.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/Xml.h"

namespace fabrello::image {

DeviceImage::DeviceImage()
{
    for (auto& bank : m_banks)
        bank = std::make_unique<uint8_t[]>(kBankCapacity);
}

size_t DeviceImage::index(int n)
{
    if (n < 1 || n > 3)
        throw Error("Internal error: there is no bank " + std::to_string(n));
    return size_t(n - 1);
}

std::filesystem::path Bank_File(const std::filesystem::path& projectDir, int n)
{
    return projectDir / "bin" / ("bank" + std::to_string(n) + ".bin");
}

void DeviceImage::Build_Device_Image(const shell::Workspace& ws,
                                     const enocean::TCatalog_EnOcean& catalog)
{
    m_complete = false;
    General.Reset();
    MQTT = TMQTT{};
    Devices.clear();

    if (const parameters::ParGenFile parGen(ws.ParGen_File, parameters::ParGen_Compiler_Policy); parGen.Exists()) {
        General.Read_Ethernet(parGen);
        Read_MQTT_Parameters(MQTT, parGen);
    }

    // The MQTT address is stored before bank 3 is laid out, the EnOcean address
    // before bank 2, and the checksum covers both.
    General.Store_MQTT_Address(kBank3Address);
    Read_MQTT_Topics(MQTT, ws.MQTT_Set_Topic_File);
    Layout_MQTT(MQTT);

    General.Store_EnOcean_Address(kBank2Address);
    Read_EnOcean_Tables(Devices, ws.EnOcean_File, catalog);
    Layout_EnOcean_Tables(Devices, kBank2Address);

    m_used[0] = m_used[1] = m_used[2] = 0;
    General.Finish(m_banks[0].get());
    m_used[0] = GeneralBlock::kSize;
    m_used[1] = Serialise_EnOcean_Tables(Devices, kBank2Address, m_banks[1].get(), kBankCapacity);
    m_used[2] = Serialise_MQTT(MQTT, General.U32(GeneralBlock::kMqttAddressOffset), m_banks[2].get(),
                               kBankCapacity);
    m_complete = true;
}

void DeviceImage::Write_Bank_Files(const shell::Workspace& ws) const
{
    if (!m_complete)
        throw Error("The device image has not been built; the bank files were not written.");
    // Bank 1 holds addresses only; banks 2 and 3 carry the EnOcean security
    // keys and the MQTT password and TLS key, so they stay with their owner.
    std::vector<PendingFile> files;
    for (int n = 1; n <= 3; ++n)
        files.push_back({Bank_File({}, n).filename().string(), std::string(Bank_Bytes(n)),
                         n == 1 ? FileAccess::Normal : FileAccess::OwnerOnly});
    // The updater must never meet a mix of old and new banks: the three files
    // are replaced as one set.
    try {
        Write_File_Set_Atomic(ws.Project_Dir / "bin", files);
    } catch (const Not_Durable_Error&) {
        throw;
    } catch (const Error& e) {
        throw Error(std::string(e.what()) + ". The bank files were not written.");
    }
}

} // namespace fabrello::image
