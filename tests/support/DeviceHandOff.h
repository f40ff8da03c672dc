#pragma once
// A hand-off for a simulated converter in this process (device/DeviceThread.h):
// the banks of an empty configuration, built into 'tmp', and with the firmware
// options the staged firmware image, everything sent to the ports the device
// was given. Header only: the tests that use it link the libraries it needs.
#include "TestSupport.h"

#include "device/DeviceServer.h"
#include "enocean/Catalog.h"
#include "image/DeviceImage.h"
#include "shell/Workspace.h"
#include "update/HandOff.h"
#include "updater/HandOffReader.h"

namespace fabrello::test {

inline updater::HandOff Hand_Off_For_Device(const TempDir& tmp, device::Ports ports, int option,
                                            bool readBack = true)
{
    shell::Workspace ws;
    ws.Set_Program_Dir(tmp / "prog");
    std::filesystem::create_directories(ws.Master_Dir);
    std::filesystem::copy_file(Stage_Dir() / "MASTER/SimZRC.sim", ws.Master_Dir / "SimZRC.sim",
                               std::filesystem::copy_options::overwrite_existing);
    ws.Project_Dir = tmp / "proj";
    ws.Set_Files();
    std::filesystem::create_directories(ws.Project_Dir / "bin");
    enocean::TCatalog_EnOcean catalog;
    image::DeviceImage img;
    img.Build_Device_Image(ws, catalog);
    img.Write_Bank_Files(ws);
    const auto file = tmp / "Ethernet_Update.xml";
    Write_All(file, update::Hand_Off_Xml(ws, "127.0.0.1", option, readBack));
    updater::HandOff h = updater::Load_Hand_Off(file);
    h.Use_Ports(ports.boot, ports.bootSec, ports.application);
    return h;
}

} // namespace fabrello::test
