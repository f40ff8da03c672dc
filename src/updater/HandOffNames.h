#pragma once
// The names of the hand-off file Ethernet_Update.xml, written by the update
// dialog (update/HandOff.cpp) and read by the updater (updater/HandOffReader.cpp):
// its file name, format version and element names, each element's constant
// named as the element itself.
namespace fabrello::updater::hand_off {

inline constexpr const char* kFileName = "Ethernet_Update.xml";
inline constexpr const char* kVersion = "1000"; // the one format the updater knows

// The root and its children, in the order the file holds them.
inline constexpr const char* Ethernet_Update = "Ethernet_Update";
inline constexpr const char* Version = "Version";
inline constexpr const char* Title = "Title";
inline constexpr const char* IP_Address_Dev = "IP_Address_Dev";
inline constexpr const char* Application_Port = "Application_Port";
inline constexpr const char* Boot_Port = "Boot_Port";
inline constexpr const char* Boot_Port_Sec = "Boot_Port_Sec";
inline constexpr const char* Address_Protection = "Address_Protection";
inline constexpr const char* Protections = "Protections";
inline constexpr const char* Protection = "Protection"; // one or more, inside Protections
inline constexpr const char* Operations = "Operations";
inline constexpr const char* Operation = "Operation"; // one or more, inside Operations

// The children of one Operation, in the order the file holds them.
inline constexpr const char* Ope_Protection_Enabled = "Ope_Protection_Enabled";
inline constexpr const char* Ope_GoToBoot_Before = "Ope_GoToBoot_Before";
inline constexpr const char* Ope_GoToApp_Before = "Ope_GoToApp_Before";
inline constexpr const char* Ope_IP_Address = "Ope_IP_Address";
inline constexpr const char* Ope_Port = "Ope_Port";
inline constexpr const char* Ope_Port_Sec = "Ope_Port_Sec";
inline constexpr const char* Ope_Erase_Memory = "Ope_Erase_Memory";
inline constexpr const char* Ope_FileName = "Ope_FileName";
inline constexpr const char* Ope_Start_Address = "Ope_Start_Address";
inline constexpr const char* Ope_Memory_Type = "Ope_Memory_Type";
inline constexpr const char* Ope_Bank_Type = "Ope_Bank_Type";
inline constexpr const char* Ope_Read_Back = "Ope_Read_Back";
inline constexpr const char* Ope_Write_CSS = "Ope_Write_CSS";
inline constexpr const char* Ope_Address_CSS = "Ope_Address_CSS";
inline constexpr const char* Ope_Command_CSS = "Ope_Command_CSS";
inline constexpr const char* Ope_Write_Internal_Data = "Ope_Write_Internal_Data";
inline constexpr const char* Ope_WID_Address = "Ope_WID_Address";
inline constexpr const char* Ope_WID_Command = "Ope_WID_Command";
inline constexpr const char* Ope_WID_Data = "Ope_WID_Data";
inline constexpr const char* Ope_GoToApp_After = "Ope_GoToApp_After";

// Ope_Bank_Type: what the operation's file is.
inline constexpr int kBankTypeFirmware = 1;
inline constexpr int kBankTypeConfiguration = 2;

} // namespace fabrello::updater::hand_off
