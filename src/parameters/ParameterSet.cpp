#include "parameters/ParameterSet.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

#include <system_error>

namespace fabrello::parameters {
namespace {

using PS = ParameterSet;

constexpr ParameterField edit(std::string_view element, std::string_view control,
                              std::string PS::* member)
{
    return {element, control, ControlKind::Edit, LoadRule::Text, member, nullptr, nullptr};
}
constexpr ParameterField richText(std::string_view element, std::string_view control,
                                  std::string PS::* member)
{
    return {element, control, ControlKind::RichText, LoadRule::Text, member, nullptr, nullptr};
}
constexpr ParameterField checkBox(std::string_view element, std::string_view control,
                                  LoadRule rule, bool PS::* member)
{
    return {element, control, ControlKind::CheckBox, rule, nullptr, member, nullptr};
}

const std::array<ParameterField, Parameter_Count> kFields = {{
    edit("MQTT_Server_URL", "E_MQTT_Server", &PS::E_MQTT_Server),
    edit("MQTT_Server_Port", "E_MQTT_Server_Port", &PS::E_MQTT_Server_Port),
    edit("MQTT_Client_ID", "E_MQTT_Client_ID", &PS::E_MQTT_Client_ID),
    edit("MQTT_Keep_Alive", "E_MQTT_Keep_Alive", &PS::E_MQTT_Keep_Alive),
    checkBox("MQTT_Clean_Session", "CB_MQTT_Clean_Session", LoadRule::Exactly_One,
             &PS::CB_MQTT_Clean_Session),
    checkBox("MQTT_WillFlag", "CB_MQTT_WillFlag", LoadRule::Exactly_One, &PS::CB_MQTT_WillFlag),
    edit("MQTT_Will_Topic_Name", "E_MQTT_Will_TopicName", &PS::E_MQTT_Will_TopicName),
    edit("MQTT_Will_Message", "E_MQTT_Will_Message", &PS::E_MQTT_Will_Message),
    checkBox("MQTT_Will_Retained", "CB_MQTT_Will_Retained", LoadRule::Exactly_One,
             &PS::CB_MQTT_Will_Retained),
    {"MQTT_Will_QoS", "CB_MQTT_Will_QoS", ControlKind::List, LoadRule::List_Index, nullptr,
     nullptr, &PS::CB_MQTT_Will_QoS},
    edit("MQTT_Username", "E_MQTT_Username", &PS::E_MQTT_Username),
    // A password shows dots, so it is a one-line edit (its text is kept as
    // it is, line ends included).
    edit("MQTT_Password", "E_MQTT_Password", &PS::E_MQTT_Password),
    edit("MQTT_ASync_Send_Time", "E_MQTT_ASync_Send_Time", &PS::E_MQTT_ASync_Send_Time),
    edit("Ethernet_IP1", "E_Ethernet_IP1", &PS::E_Ethernet_IP1),
    edit("Ethernet_IP2", "E_Ethernet_IP2", &PS::E_Ethernet_IP2),
    edit("Ethernet_IP3", "E_Ethernet_IP3", &PS::E_Ethernet_IP3),
    edit("Ethernet_IP4", "E_Ethernet_IP4", &PS::E_Ethernet_IP4),
    edit("Ethernet_SM1", "E_Ethernet_SM1", &PS::E_Ethernet_SM1),
    edit("Ethernet_SM2", "E_Ethernet_SM2", &PS::E_Ethernet_SM2),
    edit("Ethernet_SM3", "E_Ethernet_SM3", &PS::E_Ethernet_SM3),
    edit("Ethernet_SM4", "E_Ethernet_SM4", &PS::E_Ethernet_SM4),
    edit("Ethernet_GAT1", "E_Ethernet_GAT1", &PS::E_Ethernet_GAT1),
    edit("Ethernet_GAT2", "E_Ethernet_GAT2", &PS::E_Ethernet_GAT2),
    edit("Ethernet_GAT3", "E_Ethernet_GAT3", &PS::E_Ethernet_GAT3),
    edit("Ethernet_GAT4", "E_Ethernet_GAT4", &PS::E_Ethernet_GAT4),
    checkBox("Ethernet_EN_GAT", "CB_Ethernet_En_GAT", LoadRule::Exactly_One,
             &PS::CB_Ethernet_En_GAT),
    edit("Ethernet_DNS1", "E_Ethernet_DNS1", &PS::E_Ethernet_DNS1),
    edit("Ethernet_DNS2", "E_Ethernet_DNS2", &PS::E_Ethernet_DNS2),
    edit("Ethernet_DNS3", "E_Ethernet_DNS3", &PS::E_Ethernet_DNS3),
    edit("Ethernet_DNS4", "E_Ethernet_DNS4", &PS::E_Ethernet_DNS4),
    checkBox("Ethernet_EN_DNS", "CB_Ethernet_DNS", LoadRule::Exactly_One, &PS::CB_Ethernet_DNS),
    checkBox("TLS_Enable", "CB_TLS_Enable", LoadRule::Integer_One, &PS::CB_TLS_Enable),
    checkBox("TLS_En_Server_Auth", "CB_TLS_En_Server_Auth", LoadRule::Integer_One,
             &PS::CB_TLS_En_Server_Auth),
    richText("TLS_Server_Auth_Certificate", "E_TLS_Server_Cert", &PS::E_TLS_Server_Cert),
    checkBox("TLS_En_Client_Auth", "CB_TLS_En_Client_Auth", LoadRule::Integer_One,
             &PS::CB_TLS_En_Client_Auth),
    richText("TLS_Client_Auth_Certificate", "E_TLS_Client_Cert", &PS::E_TLS_Client_Cert),
    richText("TLS_Client_Auth_Key", "E_TLS_Client_Cert_Key", &PS::E_TLS_Client_Cert_Key),
    edit("TLS_Client_Auth_Key_Password", "E_TLS_Client_Cert_Key_Pass",
         &PS::E_TLS_Client_Cert_Key_Pass),
    edit("NTP_Server_URL", "E_NTP_Server_URL", &PS::E_NTP_Server_URL),
    edit("NTP_Poll_Time", "E_NTP_Poll_Time", &PS::E_NTP_Poll_Time),
}};

// ParGen.xml is read with the program's usual options except two: line ends
// inside texts are not normalised (a certificate pasted with CR LF keeps its
// CR LF, so saving again gives the same bytes), and an element whose whole
// text is blanks or line ends keeps that text (a password may be a blank).
constexpr unsigned kParGenParseOptions =
    (kXmlParseOptions | pugi::parse_ws_pcdata_single) & ~unsigned(pugi::parse_eol);

// The element's own text: its text and CDATA children joined (a comment
// between two pieces of text does not cut the value short).
std::string elementText(const pugi::xml_node& element)
{
    std::string text;
    for (pugi::xml_node child : element.children())
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata)
            text += child.value();
    return text;
}

} // namespace

const std::array<ParameterField, Parameter_Count>& Parameter_Fields()
{
    return kFields;
}

const ParameterField* Find_Field_By_Control(std::string_view control)
{
    for (const auto& f : kFields)
        if (f.control == control)
            return &f;
    return nullptr;
}

std::string Field_Text(const ParameterSet& values, const ParameterField& field)
{
    if (field.text)
        return values.*field.text;
    if (field.check)
        return values.*field.check ? "1" : "0";
    return std::to_string(values.*field.index);
}

void Apply_Element_Text(ParameterSet& values, const ParameterField& field, std::string_view text)
{
    switch (field.rule) {
    case LoadRule::Text:
        values.*field.text = std::string(text);
        break;
    case LoadRule::Exactly_One:
        values.*field.check = text == "1";
        break;
    case LoadRule::Integer_One:
        values.*field.check = Try_Int_From_Text(text) == 1;
        break;
    case LoadRule::List_Index: {
        int32_t i = Int_From_Text(text, 0);
        values.*field.index = (i >= 0 && i <= 2) ? i : -1;
        break;
    }
    }
}

ParameterSet ParGen_From_Document(const pugi::xml_document& doc)
{
    ParameterSet values;
    // The root is the document's element; a comment written before it by
    // another tool must not hide the values.
    pugi::xml_node root = doc.document_element();
    if (!root)
        return values;
    for (const auto& field : kFields) {
        pugi::xml_node element = root.child(std::string(field.element).c_str());
        if (element)
            Apply_Element_Text(values, field, elementText(element));
    }
    return values;
}

ParameterSet ParGen_From_Bytes(std::string_view bytes, const std::string& name)
{
    pugi::xml_document doc;
    pugi::xml_parse_result r =
        doc.load_buffer(bytes.data(), bytes.size(), kParGenParseOptions, pugi::encoding_auto);
    if (!r)
        throw Error("The file " + name + " is not valid XML (" + r.description() + " at offset "
                    + std::to_string(r.offset) + ")");
    return ParGen_From_Document(doc);
}

ParameterSet Load_ParGen(const std::filesystem::path& file)
{
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return ParameterSet{};
    std::string bytes;
    if (!std::filesystem::is_regular_file(file, ec) || !Read_File(file, bytes))
        throw Error("The file " + file.string() + " cannot be read");
    return ParGen_From_Bytes(bytes, file.string());
}

std::string ParGen_To_String(const ParameterSet& values)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(std::string(ParGen_Root).c_str());
    doc.append_child(pugi::node_comment).set_value(std::string(ParGen_Version_Comment).c_str());
    for (const auto& field : kFields) {
        pugi::xml_node element = root.append_child(std::string(field.element).c_str());
        std::string text = Field_Text(values, field);
        // An empty value is written as an empty element tag.
        if (!text.empty())
            element.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    return Xml_To_String(doc);
}

void Save_ParGen(const ParameterSet& values, const std::filesystem::path& file)
{
    Write_File_Atomic(file, ParGen_To_String(values), FileAccess::OwnerOnly);
}

} // namespace fabrello::parameters
