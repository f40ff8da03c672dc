#pragma once
// Reading ParGen.xml. Every program part that takes values from the file reads
// it through ParGenFile, naming the elements by the constants below; what
// differs from one reader to the next is stated as a ParGenPolicy.
#include <filesystem>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

namespace fabrello::parameters {

// The element names of ParGen.xml: the 40 values of this product's parameter
// dialog, then those that other family members' dialogs write and the BACnet
// and fieldbus exports read.
namespace pargen {
inline constexpr const char* MQTT_Server_URL = "MQTT_Server_URL";
inline constexpr const char* MQTT_Server_Port = "MQTT_Server_Port";
inline constexpr const char* MQTT_Client_ID = "MQTT_Client_ID";
inline constexpr const char* MQTT_Keep_Alive = "MQTT_Keep_Alive";
inline constexpr const char* MQTT_Clean_Session = "MQTT_Clean_Session";
inline constexpr const char* MQTT_WillFlag = "MQTT_WillFlag";
inline constexpr const char* MQTT_Will_Topic_Name = "MQTT_Will_Topic_Name";
inline constexpr const char* MQTT_Will_Message = "MQTT_Will_Message";
inline constexpr const char* MQTT_Will_Retained = "MQTT_Will_Retained";
inline constexpr const char* MQTT_Will_QoS = "MQTT_Will_QoS";
inline constexpr const char* MQTT_Username = "MQTT_Username";
inline constexpr const char* MQTT_Password = "MQTT_Password";
inline constexpr const char* MQTT_ASync_Send_Time = "MQTT_ASync_Send_Time";
inline constexpr const char* Ethernet_IP[4] = {"Ethernet_IP1", "Ethernet_IP2", "Ethernet_IP3", "Ethernet_IP4"};
inline constexpr const char* Ethernet_SM[4] = {"Ethernet_SM1", "Ethernet_SM2", "Ethernet_SM3", "Ethernet_SM4"};
inline constexpr const char* Ethernet_GAT[4] = {"Ethernet_GAT1", "Ethernet_GAT2", "Ethernet_GAT3",
                                                "Ethernet_GAT4"};
inline constexpr const char* Ethernet_EN_GAT = "Ethernet_EN_GAT";
inline constexpr const char* Ethernet_DNS[4] = {"Ethernet_DNS1", "Ethernet_DNS2", "Ethernet_DNS3",
                                                "Ethernet_DNS4"};
inline constexpr const char* Ethernet_EN_DNS = "Ethernet_EN_DNS";
inline constexpr const char* TLS_Enable = "TLS_Enable";
inline constexpr const char* TLS_En_Server_Auth = "TLS_En_Server_Auth";
inline constexpr const char* TLS_Server_Auth_Certificate = "TLS_Server_Auth_Certificate";
inline constexpr const char* TLS_En_Client_Auth = "TLS_En_Client_Auth";
inline constexpr const char* TLS_Client_Auth_Certificate = "TLS_Client_Auth_Certificate";
inline constexpr const char* TLS_Client_Auth_Key = "TLS_Client_Auth_Key";
inline constexpr const char* TLS_Client_Auth_Key_Password = "TLS_Client_Auth_Key_Password";
inline constexpr const char* NTP_Server_URL = "NTP_Server_URL";
inline constexpr const char* NTP_Poll_Time = "NTP_Poll_Time";

inline constexpr const char* BACnet_Type = "BACnet_Type";
inline constexpr const char* BACnet_DEV_IDE = "BACnet_DEV_IDE";
inline constexpr const char* BACnet_Ser_DEV_IDE = "BACnet_Ser_DEV_IDE";
inline constexpr const char* BACnet_Desc_Chars_Limit = "BACnet_Desc_Chars_Limit";
inline constexpr const char* PROFINET_NB_IN = "PROFINET_NB_IN";
inline constexpr const char* PROFINET_NB_OUT = "PROFINET_NB_OUT";
inline constexpr const char* PROFINET_NAME_STA = "PROFINET_NAME_STA";
} // namespace pargen

// Root element and format comment of ParGen.xml.
inline constexpr std::string_view ParGen_Root = "Par_Gen";
inline constexpr std::string_view ParGen_Version_Comment = "SW_VERSION = 1.001";

// Which top-level node of the file is taken as the root. The values are the
// root's first child element of each name, so the rule decides what a
// comment ahead of the root element does.
enum class ParGenRoot {
    First_Node,   // the first top-level node: a comment ahead of the root element
                  // is the root, so every value takes its default
    First_Element // the first element: a comment ahead of it is passed over
};

// What a missing file means.
enum class ParGenMissing {
    Defaults, // nothing to read: every value takes its default
    Error     // fabrello::Error "The file ... does not exist"
};

// How an element's text is taken.
enum class ParGenText {
    As_Written, // exactly as in the file: CR LF kept, a text of blanks kept, text
                // and CDATA pieces around a comment joined (saving again gives the same bytes)
    Normalised  // line ends as LF, a text of only blanks or line ends empty, the
                // first text piece only
};

struct ParGenPolicy {
    ParGenRoot root;
    ParGenMissing missing;
    ParGenText text;
};

// The rule of each reader.
// The parameter dialog (and the command line's check of it): a hand-written
// comment ahead of the root must not hide the values the user is about to
// save over.
inline constexpr ParGenPolicy ParGen_Dialog_Policy{ParGenRoot::First_Element, ParGenMissing::Defaults,
                                                   ParGenText::As_Written};
// The image compiler, the BACnet access tables and the EDE and GSDML exports.
inline constexpr ParGenPolicy ParGen_Compiler_Policy{ParGenRoot::First_Node, ParGenMissing::Defaults,
                                                     ParGenText::Normalised};
// The GSD export, whose step refuses to start without the file.
inline constexpr ParGenPolicy ParGen_Gsd_Policy{ParGenRoot::First_Node, ParGenMissing::Error,
                                                ParGenText::Normalised};

// ParGen.xml as read under one policy. Every failure is a fabrello::Error
// naming the file: not well-formed XML (with the byte offset), something else
// than a file in its place, and a missing file where the policy says so.
class ParGenFile {
public:
    ParGenFile(const std::filesystem::path& file, const ParGenPolicy& policy);
    // The same from the bytes of a file; 'name' names it in errors.
    static ParGenFile From_Bytes(std::string_view bytes, const ParGenPolicy& policy,
                                 const std::string& name = "ParGen.xml");

    ParGenFile(ParGenFile&&) = default;
    ParGenFile& operator=(ParGenFile&&) = default;

    // False when there was no file (and the policy lets that pass).
    bool Exists() const { return m_exists; }
    // The text of the root's first child element 'element', or nullopt when
    // there is none (or no file). An empty element gives an empty text.
    std::optional<std::string> Text(const char* element) const;

private:
    ParGenFile(const ParGenPolicy& policy) : m_policy(policy) {}
    void parse(std::string_view bytes, const std::string& name);

    ParGenPolicy m_policy;
    bool m_exists = false;
    pugi::xml_document m_doc;
    pugi::xml_node m_root;
};

} // namespace fabrello::parameters
