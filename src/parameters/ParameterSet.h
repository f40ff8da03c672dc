#pragma once
// The device's communication parameters (Ethernet, MQTT, TLS, NTP) and their
// project file ParGen.xml.
//
// ParameterSet holds exactly what the controls of the parameter dialog hold:
// edit texts as typed, check-box states, and the selected index of the will
// QoS list. Each field carries the name of the control that shows it, so the
// dialog only copies values in and out (see Parameter_Fields()).
#include "parameters/ParGenFile.h"

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

namespace fabrello::parameters {

// Host name of the NTP server a new configuration starts with.
inline constexpr std::string_view Default_NTP_Server = "pool.ntp.org";

// Default member values are the values the controls get when ParGen.xml or
// one of its elements is missing.
struct ParameterSet {
    // MQTT
    std::string E_MQTT_Server;
    std::string E_MQTT_Server_Port = "1883";
    std::string E_MQTT_Client_ID;
    std::string E_MQTT_Keep_Alive;
    bool CB_MQTT_Clean_Session = false;
    bool CB_MQTT_WillFlag = false;
    std::string E_MQTT_Will_TopicName;
    std::string E_MQTT_Will_Message;
    bool CB_MQTT_Will_Retained = false;
    int CB_MQTT_Will_QoS = 0;  // index into the items "0", "1", "2"; -1 = nothing selected
    std::string E_MQTT_Username;
    std::string E_MQTT_Password;  // multi-line
    std::string E_MQTT_ASync_Send_Time;  // never shown in this build, still kept

    // Ethernet: four decimal octets each, most significant first
    std::string E_Ethernet_IP1 = "192", E_Ethernet_IP2 = "168", E_Ethernet_IP3 = "0",
                E_Ethernet_IP4 = "10";
    std::string E_Ethernet_SM1 = "255", E_Ethernet_SM2 = "255", E_Ethernet_SM3 = "255",
                E_Ethernet_SM4 = "0";
    std::string E_Ethernet_GAT1 = "192", E_Ethernet_GAT2 = "168", E_Ethernet_GAT3 = "0",
                E_Ethernet_GAT4 = "1";
    bool CB_Ethernet_En_GAT = false;
    std::string E_Ethernet_DNS1 = "8", E_Ethernet_DNS2 = "8", E_Ethernet_DNS3 = "8",
                E_Ethernet_DNS4 = "8";
    bool CB_Ethernet_DNS = false;

    // TLS
    bool CB_TLS_Enable = false;
    bool CB_TLS_En_Server_Auth = false;
    std::string E_TLS_Server_Cert;  // multi-line
    bool CB_TLS_En_Client_Auth = false;
    std::string E_TLS_Client_Cert;      // multi-line
    std::string E_TLS_Client_Cert_Key;  // multi-line
    std::string E_TLS_Client_Cert_Key_Pass;

    // NTP
    std::string E_NTP_Server_URL = std::string(Default_NTP_Server);
    std::string E_NTP_Poll_Time = "1000";

    bool operator==(const ParameterSet&) const = default;
};

// The kind of control that shows a value.
enum class ControlKind {
    Edit,      // one-line edit
    RichText,  // multi-line text; line ends are part of the value
    CheckBox,
    List       // the will QoS list: items "0", "1", "2"
};

// How an element's text becomes the control's value when the element exists.
enum class LoadRule {
    Text,         // the text as it stands (an empty element gives an empty field)
    Exactly_One,  // checked exactly when the text is "1"
    Integer_One,  // checked when Int_From_Text gives 1 ("01", "$1" and " 1" do)
    List_Index    // Int_From_Text with default 0; outside 0..2 selects nothing
};

// One of the 40 values: its element in ParGen.xml, its control and where it
// lives in ParameterSet (exactly one of the three member pointers is set).
struct ParameterField {
    std::string_view element;
    std::string_view control;
    ControlKind kind;
    LoadRule rule;
    std::string ParameterSet::* text = nullptr;
    bool ParameterSet::* check = nullptr;
    int ParameterSet::* index = nullptr;
};

inline constexpr size_t Parameter_Count = 40;

// The 40 values in file order.
const std::array<ParameterField, Parameter_Count>& Parameter_Fields();

// The field shown by the control with this objectName, or nullptr.
const ParameterField* Find_Field_By_Control(std::string_view control);

// The text written to ParGen.xml for one field: the edit text, "1"/"0" for a
// check box, the selected index in decimal ("-1" when nothing is selected).
std::string Field_Text(const ParameterSet& values, const ParameterField& field);

// Applies an element's text to one field by the field's load rule.
void Apply_Element_Text(ParameterSet& values, const ParameterField& field, std::string_view text);

// The parameters of a read file: each field from its element, the default
// when there is none; other elements are ignored.
ParameterSet ParGen_Values(const ParGenFile& file);

// Parses the bytes of a ParGen.xml file as the parameter dialog reads it
// (ParGen_Dialog_Policy): element texts exactly as stored, CR LF line ends and
// blank-only values included. Throws fabrello::Error when the bytes are not
// well-formed XML ('name' names the file).
ParameterSet ParGen_From_Bytes(std::string_view bytes, const std::string& name = "ParGen.xml");

// Reads ParGen.xml as the parameter dialog does each time it is shown
// (ParGen_Dialog_Policy). A missing file gives the defaults; a file that
// cannot be read or is not well-formed XML throws fabrello::Error naming the file.
ParameterSet Load_ParGen(const std::filesystem::path& file);

// The bytes of ParGen.xml for these values: the root Par_Gen with the 40
// elements in order, then the version comment; UTF-8, no declaration, no
// indentation, texts as they stand (line ends included).
std::string ParGen_To_String(const ParameterSet& values);

// Replaces ParGen.xml atomically. The file holds the MQTT password and the TLS
// private key with its password, so only its owner may read or write it.
// Throws fabrello::Error when the file cannot be written.
void Save_ParGen(const ParameterSet& values, const std::filesystem::path& file);

} // namespace fabrello::parameters
