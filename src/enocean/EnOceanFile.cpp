#include "enocean/EnOceanFile.h"

#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

namespace fabrello::enocean {
namespace {

constexpr const char* kVersionComment = "SW_VERSION = 1.000";

void setText(pugi::xml_node& node, const char* name, const std::string& value)
{
    node.append_attribute(name).set_value(value.c_str());
}

void setNumber(pugi::xml_node& node, const char* name, int32_t value)
{
    node.append_attribute(name).set_value(std::to_string(value).c_str());
}

void writeEepList(pugi::xml_node list, const TEepList& eeps)
{
    for (const auto& eep : eeps) {
        pugi::xml_node e = list.append_child("RorgFuncType");
        setNumber(e, "RorgNum", eep->FRorgNum);
        setNumber(e, "FuncNum", eep->FFuncNum);
        setNumber(e, "TypeNum", eep->FTypeNum);
        pugi::xml_node vars = e.append_child("VariablesList");
        for (const auto& var : eep->VariableList) {
            pugi::xml_node v = vars.append_child("Variable");
            setNumber(v, "CaseInd", var->FCaseIndex);
            setText(v, "Data", var->FData);
            setNumber(v, "BitOffs", var->FBitOffs);
            setNumber(v, "BitSize", var->FBitSize);
            setNumber(v, "Position", var->FPosition);
            setNumber(v, "BitStart", var->FBitStart);
        }
    }
}

void buildDocument(pugi::xml_document& doc, const TDevList& DevList)
{
    pugi::xml_node root = doc.append_child("EnOcean");
    doc.append_child(pugi::node_comment).set_value(kVersionComment);
    pugi::xml_node devices = root.append_child("DevicesList");
    for (const auto& dev : DevList) {
        pugi::xml_node d = devices.append_child("Device");
        setText(d, "Id", dev->FId);
        setNumber(d, "Secure_Type", dev->FSecure_Type);
        setText(d, "Key", dev->FKey);
        setText(d, "RollCode", dev->FRollCode);
        setNumber(d, "RollCodeAlg", dev->FRollCodeAlg);
        setNumber(d, "RollCodeTx", dev->FRollCodeTx);
        setNumber(d, "CMACAlg", dev->FCMACAlg);
        setNumber(d, "DataCript", dev->FDataCript);
        setNumber(d, "PTM", dev->FPTM);
        writeEepList(d.append_child("UnidirectionalList"), dev->UnidirectionalList);
        writeEepList(d.append_child("SmartACKList"), dev->SmartACKList);
        d.append_child("Remote");
    }
}

// Thrown inside the reader only, to unwind to the device being read; it
// carries what went wrong, below the device's own description.
struct StopLoad {
    std::string what;
};

const char* nodeKind(const pugi::xml_node& node)
{
    switch (node.type()) {
    case pugi::node_comment:
        return "a comment";
    case pugi::node_pcdata:
        return "a text";
    case pugi::node_cdata:
        return "a CDATA section";
    case pugi::node_pi:
        return "a processing instruction";
    case pugi::node_doctype:
    case pugi::node_declaration:
        return "a declaration";
    default:
        return "a node that is not an element";
    }
}

std::string readString(const pugi::xml_node& node, const char* name)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        throw StopLoad{std::string("the attribute ") + name + " is missing"};
    return a.value();
}

// The writer writes plain decimal; the shared integer rules also let a hand-edited
// file use surrounding sign and hexadecimal forms.
int32_t readNumber(const pugi::xml_node& node, const char* name)
{
    pugi::xml_attribute a = node.attribute(name);
    if (!a)
        throw StopLoad{std::string("the attribute ") + name + " is missing"};
    auto v = Try_Int_From_Text(a.value());
    if (!v)
        throw StopLoad{std::string("the attribute ") + name + " is not a number (\"" + a.value() + "\")"};
    return *v;
}

void readEepList(const pugi::xml_node& list, TEepList& eeps)
{
    int entry = 0;
    for (pugi::xml_node e = list.first_child(); e; e = e.next_sibling()) {
        // Only elements are entries; a hand-written comment here is passed over.
        if (e.type() != pugi::node_element)
            continue;
        ++entry;
        std::string where = std::string(list.name()) + " entry " + std::to_string(entry)
                            + " (element " + e.name() + ")";
        try {
            auto eep = std::make_unique<TRorFunTyp>();
            eep->FRorgNum = readNumber(e, "RorgNum");
            eep->FFuncNum = readNumber(e, "FuncNum");
            eep->FTypeNum = readNumber(e, "TypeNum");
            pugi::xml_node vars = e.child("VariablesList");
            if (!vars)
                throw StopLoad{"the element VariablesList is missing"};
            int index = 0;
            for (pugi::xml_node v = vars.first_child(); v; v = v.next_sibling()) {
                if (v.type() != pugi::node_element)
                    continue;
                ++index;
                try {
                    auto var = std::make_unique<TVarEnOcean>();
                    var->FCaseIndex = readNumber(v, "CaseInd");
                    var->FData = readString(v, "Data");
                    var->FBitOffs = readNumber(v, "BitOffs");
                    var->FBitSize = readNumber(v, "BitSize");
                    var->FPosition = readNumber(v, "Position");
                    var->FBitStart = readNumber(v, "BitStart");
                    eep->VariableList.push_back(std::move(var));
                } catch (const StopLoad& stop) {
                    throw StopLoad{"variable " + std::to_string(index) + " (element " + v.name()
                                   + "): " + stop.what};
                }
            }
            eeps.push_back(std::move(eep));
        } catch (const StopLoad& stop) {
            throw StopLoad{where + ", " + stop.what};
        }
    }
}

} // namespace

std::string EnOceanLoadReport::Text() const
{
    if (Complete)
        return {};
    if (Devices_Read == 0)
        return Problem + ". No device could be read.";
    return Problem + ". Reading stopped there; "
           + (Devices_Read == 1 ? std::string("the 1 device before it was read.")
                                : "the " + std::to_string(Devices_Read) + " devices before it were read.");
}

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

EnOceanLoadReport Load_Configuration(TDevList& DevList, const std::filesystem::path& file)
{
    EnOceanLoadReport report;
    auto stop = [&report](std::string problem) {
        report.Complete = false;
        report.Problem = std::move(problem);
        return report;
    };

    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return report;
    pugi::xml_document doc;
    if (const XmlLoad load = Load_Xml_File(file, doc); !load)
        return stop(load.Problem);
    pugi::xml_node root = doc.child("EnOcean");
    if (!root)
        return stop("The file has no EnOcean element");
    pugi::xml_node devices = root.child("DevicesList");
    if (!devices)
        return stop("The EnOcean element has no DevicesList element");

    int number = 0;
    for (pugi::xml_node d = devices.first_child(); d; d = d.next_sibling()) {
        ++number;
        std::string where = "Device " + std::to_string(number);
        if (d.type() != pugi::node_element)
            return stop(where + ": " + nodeKind(d) + " stands where a device element is expected");
        where += std::string(" (element ") + d.name();
        if (pugi::xml_attribute id = d.attribute("Id"))
            where += std::string(", Id \"") + id.value() + "\"";
        where += ")";
        try {
            auto dev = std::make_unique<TDevice_EnOcean>();
            dev->FId = readString(d, "Id");
            dev->FSecure_Type = readNumber(d, "Secure_Type");
            dev->FKey = readString(d, "Key");
            dev->FRollCode = readString(d, "RollCode");
            dev->FRollCodeAlg = readNumber(d, "RollCodeAlg");
            dev->FRollCodeTx = readNumber(d, "RollCodeTx");
            dev->FCMACAlg = readNumber(d, "CMACAlg");
            dev->FDataCript = readNumber(d, "DataCript");
            dev->FPTM = readNumber(d, "PTM");
            if (pugi::xml_node uni = d.child("UnidirectionalList"))
                readEepList(uni, dev->UnidirectionalList);
            if (pugi::xml_node sack = d.child("SmartACKList"))
                readEepList(sack, dev->SmartACKList);
            DevList.push_back(std::move(dev));
            ++report.Devices_Read;
        } catch (const StopLoad& s) {
            return stop(where + ": " + s.what);
        }
    }
    return report;
}

} // namespace fabrello::enocean
