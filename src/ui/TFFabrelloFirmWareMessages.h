#pragma once
// Message-table indexes of the main window: its steps, step buttons, icon
// buttons, the configuration it shows and the result of the last update.
namespace fabrello::ui::main_window_msg {

enum : int {
    kBegin = 0,                   // "Begin"
    kStep1 = 1,                   // "Step 1"; the eight step labels are kStep1 ... kStep1 + 7
    kNoConfiguration = 9,         // "None Configuration Opened "
    kNoConfigurationHint = 10,    // "Use Step1 to open or create new configuration"
    kOpenedConfiguration = 11,    // "Opened Configuration of the Converter : "
    kInformation = 12,            // "Information"
    kOptions = 13,                // "Options"
    kClose = 14,                  // "Close Configurator"
    kNew = 15,                    // "New Configuration"
    kOpen = 16,                   // "Open Configuration"
    kUpdateDevice = 17,           // "Update Device UDP"
    kNoProject = 18,              // "Error! Project not Valid"
    kNewVersion = 19,             // "New Version Available. Click Here for more Details"
    kSetCommunication = 20,       // "Set Communication"
    kEnOceanAccess = 21,          // "EnOcean Access"
    kNewHint = 22,                // "Create a new configuration for the device"
    kOpenHint = 23,               // "Open an exists configuration"
    kSetCommunicationHint = 24,   // "Set the main parameters of Protocols"
    kEnOceanAccessHint = 25,      // "Set the List of EnOcean Devices"
    kUpdateDeviceHint = 26,       // "Update the actual Firmware and/or Configuration in the device"
    kMqttSetTopic = 27,           // "MQTT Set Topic"
    kMqttSetTopicHint = 28,       // "Set the Topics for MQTT"
    kProfinetXml = 29,            // "PROFINET XML" (also the caption of its file dialog)
    kProfinetXmlHint = 30,        // "Create the GSDML File for PROFINET"
    kBacnetAccess = 32,           // "Set BACnet Access"
    kBacnetAccessHint = 33,       // "Set the BACnet Slave Access Rules"
    kBacnetEde = 34,              // "BACnet EDE File" (also the caption of its file dialog)
    kBacnetEdeHint = 35,          // "Create the BACnet EDE File for Actual Configuration"
    kProfibusGsd = 36,            // "PROFIBUS GSD" (also the caption of its file dialog)
    kProfibusGsdHint = 37,        // "Create the GSD File for PROFIBUS"
    kUpdateDone = 78,             // "Last update %1: done, %2 bytes sent, %3 repeats"
    kUpdateFailed = 79,           // "Last update %1 failed: %2"
    kUpdateStopped = 80,          // "Last update %1 stopped: the device keeps its previous configuration"
    // Why the last update failed, by the updater's exit status.
    kReasonHandOffRefused = 1242,   // "the hand-off file is refused"
    kReasonNotAnswering = 1243,     // "the device does not answer"
    kReasonDeviceRefused = 1244,    // "the device refused the update"
    kReasonReadBackDiffers = 1245,  // "the read-back differs from the file"
};

} // namespace fabrello::ui::main_window_msg
