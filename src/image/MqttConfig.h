#pragma once
// Bank 3: the memory image of the converter's MQTT client structures. A fixed
// 173-byte TMQTT record, one shared 0 byte (the target of pointers to empty
// texts), the record's texts, then the subscription and publish tables with
// their texts. Texts are UTF-8 with one terminating 0 byte; every pointer is
// the bank's device address plus an offset inside the bank.
#include <cstdint>
#include <filesystem>
#include <pugixml.hpp>

#include "parameters/ParGenFile.h"
#include <string>
#include <vector>

namespace fabrello::image {

// A text in the firmware's string record: pointer, length, pointer again.
// An empty text is written as 0, 0, 0.
struct TMQTTString {
    std::string CString;
    uint32_t Address = 0; // offset in the bank, 0 when empty
    uint32_t Len = 0;

    bool operator==(const TMQTTString&) const = default;
};

struct TMQTTPacket_ConnectData {
    char Struct_ID[4] = {'M', 'Q', 'T', 'C'};
    uint32_t Struct_Version = 0;
    uint8_t MQTTVersion = 4;
    TMQTTString ClientID;
    uint16_t KeepAliveInterval = 0;
    uint8_t CleanSession = 0;
    uint8_t WillFlag = 0;
    TMQTTString Username;
    TMQTTString Password;

    bool operator==(const TMQTTPacket_ConnectData&) const = default;
};

struct TMQTTPacket_WillOption {
    char Struct_ID[4] = {'M', 'Q', 'T', 'W'};
    uint32_t Struct_Version = 0;
    TMQTTString TopicName;
    TMQTTString WillMessage;
    uint8_t Retained = 0;
    uint8_t QoS = 0;

    bool operator==(const TMQTTPacket_WillOption&) const = default;
};

struct TMQTT_Subscribe_Data {
    uint32_t Position = 0;
    uint32_t Length = 0;
    uint32_t Type_SubData = 0;
    std::string Input_Template;
    uint32_t Input_Template_Add = 0;
    std::string Output_Template;
    uint32_t Output_Template_Add = 0;
    uint32_t IP_Address = 0;
    uint16_t Port = 0;
    uint8_t Proto = 0;

    bool operator==(const TMQTT_Subscribe_Data&) const = default;
};

struct TMQTT_Publish_Data {
    std::string Description;
    uint32_t Description_Add = 0;
    TMQTTString Publish_Topic;
    uint8_t Retained = 0;
    uint32_t QoS = 0;
    std::string Input_Template;
    uint32_t Input_Template_Add = 0;
    std::string Output_Template;
    uint32_t Output_Template_Add = 0;
    uint32_t Source_IP_Address = 0;
    uint32_t Position = 0;
    uint16_t Length = 0;
    uint16_t Type_Data = 0;
    uint32_t Timer = 0;
    uint32_t Options = 0; // 1 OnChange, 2 OnCMD, 4 OnTimer

    bool operator==(const TMQTT_Publish_Data&) const = default;
};

// Publish trigger bits of TMQTT_Publish_Data::Options.
constexpr uint32_t kPublishOnChange = 1;
constexpr uint32_t kPublishOnCmd = 2;
constexpr uint32_t kPublishOnTimer = 4;

struct TMQTT {
    uint32_t Mode = 0;
    uint32_t Time_Poll = 0;
    std::string Server_Address;
    uint32_t Server_Address_Add = 0;
    uint16_t Server_Port = 0;
    TMQTTPacket_ConnectData Connect_Data;
    TMQTTPacket_WillOption Will;
    uint32_t Topic_Filter_Count = 0;
    std::vector<TMQTTString> Topic_Filters;
    uint32_t Topic_Filters_Add = 0;
    std::vector<uint32_t> Topic_Filter_QoS;
    uint32_t Topic_Filter_QoS_Add = 0;
    std::vector<TMQTT_Subscribe_Data> Subscribe_Data;
    uint32_t Subscribe_Data_Add = 0;
    uint32_t Publish_Topic_Count = 0;
    std::vector<TMQTT_Publish_Data> Publish_Data;
    uint32_t Publish_Data_Add = 0;
    uint32_t TLS_Flag = 0;
    uint32_t TLS_Server_Authentication = 0;
    std::string TLS_Server_Cert;
    uint32_t TLS_Server_Cert_Add = 0;
    uint32_t TLS_Server_Cert_Len = 0;
    uint32_t TLS_Client_Authentication = 0;
    std::string TLS_Client_Cert;
    uint32_t TLS_Client_Cert_Add = 0;
    uint32_t TLS_Client_Cert_Len = 0;
    std::string TLS_Client_Key;
    uint32_t TLS_Client_Key_Add = 0;
    uint32_t TLS_Client_Key_Len = 0;
    uint32_t TLS_Client_Key_Password = 0;
    std::string TLS_Client_Key_Pass;
    uint32_t TLS_Client_Key_Add_Pass = 0;
    std::string NTP_Server_Address;
    uint32_t NTP_Server_Address_Add = 0;
    uint32_t NTP_Server_Poll = 0;

    bool operator==(const TMQTT&) const = default;
};

// The data type code of a DataType text (mqtt/DataType.h), its name compared
// after trimming and without case; 0 (String) for anything else.
uint32_t Data_Type_Code(std::string_view text);

// The MQTT, TLS and NTP values of ParGen.xml (read with ParGen_Compiler_Policy).
void Read_MQTT_Parameters(TMQTT& mqtt, const parameters::ParGenFile& parGen);

// The topic tables of MQTT_Set_Topic.xml, read with Topic_Compiler_Policy (left
// empty when the file is missing). Throws fabrello::Error for a file that cannot
// be parsed, a missing section, a row without a required attribute or with a
// QoS that is not a number.
void Read_MQTT_Topics(TMQTT& mqtt, const std::filesystem::path& file);
// The same from the text of such a file (an editor's tables before they are saved).
void Read_MQTT_Topics_Xml(TMQTT& mqtt, std::string_view xml);

// Assigns every offset (and sets the counts and lengths from the texts and
// tables); returns the bank size. Throws when it exceeds a bank.
size_t Layout_MQTT(TMQTT& mqtt);

// Writes the laid-out configuration from offset 0 of 'bank' with pointers based
// on device address 'base'; returns the bytes written.
size_t Serialise_MQTT(const TMQTT& mqtt, uint32_t base, uint8_t* bank, size_t capacity);

} // namespace fabrello::image
