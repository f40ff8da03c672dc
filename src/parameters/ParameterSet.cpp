/*
 * Maps the 40 parameter values between ParameterSet and ParGen.xml through one table, kFields,
 * which pairs each XML element with its dialog control, its load rule and one member pointer.
 * Loading reads the file through ParGenFile under ParGen_Dialog_Policy, starts from the
 * ParameterSet defaults and lets each element that is present overwrite its field through
 * Apply_Element_Text. Saving turns each field back into text with Field_Text and builds the
 * document in table order before one atomic replace. Both directions walk kFields, so its order is
 * the element order in the file.
 */
#include "parameters/ParameterSet.h"

#include "base/AtomicFile.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

namespace fabrello::parameters {
namespace {

using PS = ParameterSet;

// Each helper sets exactly one member pointer. Edits and rich texts always load by LoadRule::Text,
// while a check box is given its rule because some boxes accept only "1" and others any text read
// as 1.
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

// Parameter_Count must equal the number of entries: with fewer, the trailing entries would be
// value-initialised with every member pointer null. The will QoS entry is spelled out because it
// is the only List and the only entry with an index pointer.
const std::array<ParameterField, Parameter_Count> kFields = {{
    edit(pargen::MQTT_Server_URL, "E_MQTT_Server", &PS::E_MQTT_Server),
    edit(pargen::MQTT_Server_Port, "E_MQTT_Server_Port", &PS::E_MQTT_Server_Port),
    edit(pargen::MQTT_Client_ID, "E_MQTT_Client_ID", &PS::E_MQTT_Client_ID),
    edit(pargen::MQTT_Keep_Alive, "E_MQTT_Keep_Alive", &PS::E_MQTT_Keep_Alive),
    checkBox(pargen::MQTT_Clean_Session, "CB_MQTT_Clean_Session", LoadRule::Exactly_One,
             &PS::CB_MQTT_Clean_Session),
    checkBox(pargen::MQTT_WillFlag, "CB_MQTT_WillFlag", LoadRule::Exactly_One, &PS::CB_MQTT_WillFlag),
    edit(pargen::MQTT_Will_Topic_Name, "E_MQTT_Will_TopicName", &PS::E_MQTT_Will_TopicName),
    edit(pargen::MQTT_Will_Message, "E_MQTT_Will_Message", &PS::E_MQTT_Will_Message),
    checkBox(pargen::MQTT_Will_Retained, "CB_MQTT_Will_Retained", LoadRule::Exactly_One,
             &PS::CB_MQTT_Will_Retained),
    {pargen::MQTT_Will_QoS, "CB_MQTT_Will_QoS", ControlKind::List, LoadRule::List_Index, nullptr,
     nullptr, &PS::CB_MQTT_Will_QoS},
    edit(pargen::MQTT_Username, "E_MQTT_Username", &PS::E_MQTT_Username),
    // A password shows dots, so it is a one-line edit (its text is kept as
    // it is, line ends included).
    edit(pargen::MQTT_Password, "E_MQTT_Password", &PS::E_MQTT_Password),
    edit(pargen::MQTT_ASync_Send_Time, "E_MQTT_ASync_Send_Time", &PS::E_MQTT_ASync_Send_Time),
    edit(pargen::Ethernet_IP[0], "E_Ethernet_IP1", &PS::E_Ethernet_IP1),
    edit(pargen::Ethernet_IP[1], "E_Ethernet_IP2", &PS::E_Ethernet_IP2),
    edit(pargen::Ethernet_IP[2], "E_Ethernet_IP3", &PS::E_Ethernet_IP3),
    edit(pargen::Ethernet_IP[3], "E_Ethernet_IP4", &PS::E_Ethernet_IP4),
    edit(pargen::Ethernet_SM[0], "E_Ethernet_SM1", &PS::E_Ethernet_SM1),
    edit(pargen::Ethernet_SM[1], "E_Ethernet_SM2", &PS::E_Ethernet_SM2),
    edit(pargen::Ethernet_SM[2], "E_Ethernet_SM3", &PS::E_Ethernet_SM3),
    edit(pargen::Ethernet_SM[3], "E_Ethernet_SM4", &PS::E_Ethernet_SM4),
    edit(pargen::Ethernet_GAT[0], "E_Ethernet_GAT1", &PS::E_Ethernet_GAT1),
    edit(pargen::Ethernet_GAT[1], "E_Ethernet_GAT2", &PS::E_Ethernet_GAT2),
    edit(pargen::Ethernet_GAT[2], "E_Ethernet_GAT3", &PS::E_Ethernet_GAT3),
    edit(pargen::Ethernet_GAT[3], "E_Ethernet_GAT4", &PS::E_Ethernet_GAT4),
    checkBox(pargen::Ethernet_EN_GAT, "CB_Ethernet_En_GAT", LoadRule::Exactly_One,
             &PS::CB_Ethernet_En_GAT),
    edit(pargen::Ethernet_DNS[0], "E_Ethernet_DNS1", &PS::E_Ethernet_DNS1),
    edit(pargen::Ethernet_DNS[1], "E_Ethernet_DNS2", &PS::E_Ethernet_DNS2),
    edit(pargen::Ethernet_DNS[2], "E_Ethernet_DNS3", &PS::E_Ethernet_DNS3),
    edit(pargen::Ethernet_DNS[3], "E_Ethernet_DNS4", &PS::E_Ethernet_DNS4),
    checkBox(pargen::Ethernet_EN_DNS, "CB_Ethernet_DNS", LoadRule::Exactly_One, &PS::CB_Ethernet_DNS),
    checkBox(pargen::TLS_Enable, "CB_TLS_Enable", LoadRule::Integer_One, &PS::CB_TLS_Enable),
    checkBox(pargen::TLS_En_Server_Auth, "CB_TLS_En_Server_Auth", LoadRule::Integer_One,
             &PS::CB_TLS_En_Server_Auth),
    richText(pargen::TLS_Server_Auth_Certificate, "E_TLS_Server_Cert", &PS::E_TLS_Server_Cert),
    checkBox(pargen::TLS_En_Client_Auth, "CB_TLS_En_Client_Auth", LoadRule::Integer_One,
             &PS::CB_TLS_En_Client_Auth),
    richText(pargen::TLS_Client_Auth_Certificate, "E_TLS_Client_Cert", &PS::E_TLS_Client_Cert),
    richText(pargen::TLS_Client_Auth_Key, "E_TLS_Client_Cert_Key", &PS::E_TLS_Client_Cert_Key),
    edit(pargen::TLS_Client_Auth_Key_Password, "E_TLS_Client_Cert_Key_Pass",
         &PS::E_TLS_Client_Cert_Key_Pass),
    edit(pargen::NTP_Server_URL, "E_NTP_Server_URL", &PS::E_NTP_Server_URL),
    edit(pargen::NTP_Poll_Time, "E_NTP_Poll_Time", &PS::E_NTP_Poll_Time),
}};

} // namespace

// Callers get the same table that loading and saving walk, so the dialog copies values in file
// order.
const std::array<ParameterField, Parameter_Count>& Parameter_Fields()
{
    return kFields;
}

const ParameterField* Find_Field_By_Control(std::string_view control)
{
    // This is a linear search over the 40 entries. Control names are distinct in the table, so the
    // first match is the only one.
    for (const auto& f : kFields)
        if (f.control == control)
            return &f;
    return nullptr;
}

std::string Field_Text(const ParameterSet& values, const ParameterField& field)
{
    // The pointer that is set picks the branch, and only the QoS list reaches the last line. For
    // example, index -1 is written as "-1" and index 2 as "2".
    if (field.text)
        return values.*field.text;
    if (field.check)
        return values.*field.check ? "1" : "0";
    return std::to_string(values.*field.index);
}

void Apply_Element_Text(ParameterSet& values, const ParameterField& field, std::string_view text)
{
    // The rule, not the kind, picks the branch, and each branch dereferences the pointer of its
    // own type. A rule must therefore be paired with the matching pointer in kFields.
    switch (field.rule) {
    case LoadRule::Text:
        values.*field.text = std::string(text);
        break;
    case LoadRule::Exactly_One:
        // Only the exact text "1" checks the box; " 1", "01" or "true" leave it unchecked.
        values.*field.check = text == "1";
        break;
    case LoadRule::Integer_One:
        // Any text read as 1 checks the box, and every other text, including one that does not
        // convert, unchecks it.
        values.*field.check = Try_Int_From_Text(text) == 1;
        break;
    case LoadRule::List_Index: {
        int32_t i = Int_From_Text(text, 0);
        // This keeps the index within the list's three items. "2" selects index 2, while "3" or
        // "-5" select nothing (-1), so a saved "-1" loads back as -1. A text that does not convert
        // gives the default 0.
        values.*field.index = (i >= 0 && i <= 2) ? i : -1;
        break;
    }
    }
}

ParameterSet ParGen_Values(const ParGenFile& file)
{
    // Starting from the defaults means a missing element keeps, say, the port "1883", while a
    // present but empty element sets it to "".
    ParameterSet values;
    // The element names are the pargen:: constants, so they end in a NUL.
    for (const auto& field : kFields)
        if (std::optional<std::string> text = file.Text(field.element.data()))
            Apply_Element_Text(values, field, *text);
    return values;
}

ParameterSet ParGen_From_Bytes(std::string_view bytes, const std::string& name)
{
    // The dialog policy hands CR LF and blank-only texts to the fields unchanged, and a comment
    // ahead of the root is passed over.
    return ParGen_Values(ParGenFile::From_Bytes(bytes, ParGen_Dialog_Policy, name));
}

ParameterSet Load_ParGen(const std::filesystem::path& file)
{
    // Under the dialog policy a missing file yields the untouched defaults instead of an error.
    return ParGen_Values(ParGenFile(file, ParGen_Dialog_Policy));
}

std::string ParGen_To_String(const ParameterSet& values)
{
    pugi::xml_document doc;
    // The version comment is appended after the root, so it follows the closing root tag. Readers
    // using First_Node therefore still find the root as the first top-level node.
    pugi::xml_node root = doc.append_child(std::string(ParGen_Root).c_str());
    doc.append_child(pugi::node_comment).set_value(std::string(ParGen_Version_Comment).c_str());
    for (const auto& field : kFields) {
        pugi::xml_node element = root.append_child(std::string(field.element).c_str());
        // Check boxes always give "0" or "1" and the QoS list gives a number, so only text fields
        // can become empty elements.
        std::string text = Field_Text(values, field);
        // An empty value is written as an empty element tag.
        if (!text.empty())
            element.append_child(pugi::node_pcdata).set_value(text.c_str());
    }
    return Xml_To_String(doc);
}

void Save_ParGen(const ParameterSet& values, const std::filesystem::path& file)
{
    // The whole text is built before the write starts, so a failure while building it leaves the
    // existing file as it was.
    Write_File_Atomic(file, ParGen_To_String(values), FileAccess::OwnerOnly);
}

} // namespace fabrello::parameters
