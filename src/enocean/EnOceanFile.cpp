/*
 * Turns the editor's device model into EnOcean.xml text and fills the model back from the file.
 * Writing goes top down: buildDocument emits each device's attributes, then uses writeEepList to
 * emit its unidirectional and Smart ACK entries, each with a VariablesList. Reading hands a
 * ModelSink to Read_EnOcean_File, whose callbacks arrive in file order. The sink therefore holds
 * the device being built and a pointer to the latest EEP entry, and attaches each following
 * variable to that entry. Both directions take attribute names from the same tables, so a saved
 * file reads back under the same names.
 */
#include "enocean/EnOceanFile.h"

#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

namespace fabrello::enocean {
namespace {

void setText(pugi::xml_node& node, const char* name, const std::string& value)
{
    node.append_attribute(name).set_value(value.c_str());
}

void setNumber(pugi::xml_node& node, const char* name, int32_t value)
{
    node.append_attribute(name).set_value(std::to_string(value).c_str());
}

// Every entry gets a VariablesList, even an empty one, because the reader stops at an entry
// without it.
void writeEepList(pugi::xml_node list, const TEepList& eeps)
{
    for (const auto& eep : eeps) {
        pugi::xml_node e = list.append_child(EnOcean_Eep);
        setNumber(e, Eep_Attributes[eep_attr::RorgNum], eep->FRorgNum);
        setNumber(e, Eep_Attributes[eep_attr::FuncNum], eep->FFuncNum);
        setNumber(e, Eep_Attributes[eep_attr::TypeNum], eep->FTypeNum);
        pugi::xml_node vars = e.append_child(EnOcean_Variables_List);
        for (const auto& var : eep->VariableList) {
            pugi::xml_node v = vars.append_child(EnOcean_Variable);
            setNumber(v, Variable_Attributes[var_attr::CaseInd], var->FCaseIndex);
            setText(v, Variable_Attributes[var_attr::Data], var->FData);
            setNumber(v, Variable_Attributes[var_attr::BitOffs], var->FBitOffs);
            setNumber(v, Variable_Attributes[var_attr::BitSize], var->FBitSize);
            setNumber(v, Variable_Attributes[var_attr::Position], var->FPosition);
            setNumber(v, Variable_Attributes[var_attr::BitStart], var->FBitStart);
        }
    }
}

void buildDocument(pugi::xml_document& doc, const TDevList& DevList)
{
    pugi::xml_node root = doc.append_child(EnOcean_Root);
    // This is appended to the document, not to root, so the comment is a top-level node following
    // the EnOcean element.
    doc.append_child(pugi::node_comment).set_value(EnOcean_Version_Comment);
    pugi::xml_node devices = root.append_child(EnOcean_Devices_List);
    for (const auto& dev : DevList) {
        pugi::xml_node d = devices.append_child(EnOcean_Device);
        setText(d, Device_Attributes[device_attr::Id], dev->FId);
        setNumber(d, Device_Attributes[device_attr::Secure_Type], dev->FSecure_Type);
        setText(d, Device_Attributes[device_attr::Key], dev->FKey);
        setText(d, Device_Attributes[device_attr::RollCode], dev->FRollCode);
        setNumber(d, Device_Attributes[device_attr::RollCodeAlg], dev->FRollCodeAlg);
        setNumber(d, Device_Attributes[device_attr::RollCodeTx], dev->FRollCodeTx);
        setNumber(d, Device_Attributes[device_attr::CMACAlg], dev->FCMACAlg);
        setNumber(d, Device_Attributes[device_attr::DataCript], dev->FDataCript);
        setNumber(d, Device_Attributes[device_attr::PTM], dev->FPTM);
        writeEepList(d.append_child(EnOcean_Unidirectional_List), dev->UnidirectionalList);
        writeEepList(d.append_child(EnOcean_SmartACK_List), dev->SmartACKList);
        // The Remote element is written empty, since RemoteList is not written, and the reader
        // reads only the two EEP lists.
        d.append_child(EnOcean_Remote);
    }
}

// The records of the file into the editor's model. A device is appended only
// when it was read whole: one whose reading stops is dropped with its entries.
class ModelSink : public EnOceanSink {
public:
    explicit ModelSink(TDevList& list) : m_list(list) {}

    // Under the editor policy every device attribute is taken, so each text pointer here is
    // non-null: take throws before storing when an attribute is missing.
    void Device(const DeviceRecord& d) override
    {
        using namespace device_attr;
        m_device = std::make_unique<TDevice_EnOcean>();
        m_device->FId = d.text[Id];
        m_device->FSecure_Type = d.Int32(Secure_Type);
        m_device->FKey = d.text[Key];
        m_device->FRollCode = d.text[RollCode];
        m_device->FRollCodeAlg = d.Int32(RollCodeAlg);
        m_device->FRollCodeTx = d.Int32(RollCodeTx);
        m_device->FCMACAlg = d.Int32(CMACAlg);
        m_device->FDataCript = d.Int32(DataCript);
        m_device->FPTM = d.Int32(PTM);
    }

    // The list tag picks the target list. m_eep keeps the new entry so that the following Variable
    // calls land in it. The pointer stays valid when the vector grows, because only the unique_ptr
    // moves.
    void Eep(EnOceanList list, const EepRecord& e, size_t) override
    {
        auto eep = std::make_unique<TRorFunTyp>();
        eep->FRorgNum = e.Int32(eep_attr::RorgNum);
        eep->FFuncNum = e.Int32(eep_attr::FuncNum);
        eep->FTypeNum = e.Int32(eep_attr::TypeNum);
        TEepList& target = list == EnOceanList::SmartACK ? m_device->SmartACKList : m_device->UnidirectionalList;
        target.push_back(std::move(eep));
        m_eep = target.back().get();
    }

    // The reader calls Eep before any variable of that entry, so m_eep is the entry this variable
    // belongs to.
    void Variable(const VariableRecord& v) override
    {
        using namespace var_attr;
        auto var = std::make_unique<TVarEnOcean>();
        var->FCaseIndex = v.Int32(CaseInd);
        var->FData = v.text[Data];
        var->FBitOffs = v.Int32(BitOffs);
        var->FBitSize = v.Int32(BitSize);
        var->FPosition = v.Int32(Position);
        var->FBitStart = v.Int32(BitStart);
        m_eep->VariableList.push_back(std::move(var));
    }

    // Ownership passes to the caller's list; a device whose reading stopped never gets here and is
    // destroyed with the sink.
    void End_Device() override { m_list.push_back(std::move(m_device)); }

private:
    TDevList& m_list;
    std::unique_ptr<TDevice_EnOcean> m_device;
    TRorFunTyp* m_eep = nullptr;
};

} // namespace

std::string EnOcean_Xml_Text(const TDevList& DevList)
{
    pugi::xml_document doc;
    buildDocument(doc, DevList);
    return Xml_To_String(doc);
}

void Save_Configuration(const TDevList& DevList, const std::filesystem::path& file)
{
    // The devices' security keys are secrets: the file stays with its owner.
    Write_File_Atomic(file, EnOcean_Xml_Text(DevList), FileAccess::OwnerOnly);
}

// Under the editor policy faults come back in the report rather than as an Error, so DevList keeps
// the devices ended before the stop.
EnOceanLoadReport Load_Configuration(TDevList& DevList, const std::filesystem::path& file)
{
    ModelSink sink(DevList);
    return Read_EnOcean_File(file, EnOcean_Editor_Policy, sink);
}

} // namespace fabrello::enocean
