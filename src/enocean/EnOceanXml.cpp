/*
 * Walks an EnOcean.xml document into an EnOceanSink under an EnOceanPolicy. readDocument finds the
 * EnOcean and DevicesList elements and runs a Reader over the devices, their EEP lists and their
 * variables. Each element becomes a record whose attributes take converts as the policy asks.
 * Reader keeps m_where current as it descends, so a Fault thrown at any depth carries its place.
 * readDocument catches the Fault and either stores report text or throws Error with build text.
 */
#include "enocean/EnOceanXml.h"

#include "base/AttributeWalk.h"
#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

#include <pugixml.hpp>

#include <optional>

namespace fabrello::enocean {
namespace {

// Where the reading is, kept up to date as it goes so that a fault can be told.
struct Where {
    size_t device = 0;            // 1-based; 0 before the first
    // These pointers point into the parsed document. A Fault copies them, which works because
    // readDocument catches it and builds its text while the document still exists.
    const char* deviceElement = nullptr;
    const char* deviceId = nullptr; // its Id attribute, nullptr when it has none
    const char* list = nullptr;   // the EEP list being read
    size_t eep = 0;               // 1-based within 'list'; 0 outside an entry
    const char* eepElement = nullptr;
    size_t variable = 0;          // 1-based within the entry's VariablesList; 0 outside
    const char* variableElement = nullptr;
};

// A fault: thrown inside the reader only, to unwind to Read_EnOcean_*.
struct Fault {
    enum Kind { Missing_Attribute, Not_A_Number, No_Variables_List, Not_An_Element } kind;
    Where where;
    const char* attribute = nullptr;
    std::string value;                 // the text that is not a number
    pugi::xml_node_type nodeType = pugi::node_null;
};

const char* nodeKind(pugi::xml_node_type type)
{
    switch (type) {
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

// The editor's words: "Device 2 (element Device, Id "0x02"): UnidirectionalList
// entry 1 (element RorgFuncType), variable 2 (element Variable): the attribute
// BitSize is not a number ("one")".
std::string reportText(const Fault& f)
{
    // Not_An_Element stops at the device number, because the node has no element name or Id to
    // show. Otherwise the parts nest: a missing PTM on device 3 with Id "7" gives "Device 3
    // (element Device, Id "7"): the attribute PTM is missing".
    const Where& w = f.where;
    std::string s = "Device " + std::to_string(w.device);
    if (f.kind == Fault::Not_An_Element)
        return s + ": " + nodeKind(f.nodeType) + " stands where a device element is expected";
    s += std::string(" (element ") + w.deviceElement;
    if (w.deviceId)
        s += std::string(", Id \"") + w.deviceId + "\"";
    s += "): ";
    // The entry part ends with a comma, so an entry's own fault reads "... entry 1 (element
    // RorgFuncType), the attribute TypeNum is missing". No_Variables_List always lands here with
    // variable at 0.
    if (w.eep) {
        s += std::string(w.list) + " entry " + std::to_string(w.eep) + " (element " + w.eepElement + "), ";
        if (w.variable)
            s += "variable " + std::to_string(w.variable) + " (element " + w.variableElement + "): ";
    }
    switch (f.kind) {
    case Fault::Missing_Attribute:
        return s + "the attribute " + f.attribute + " is missing";
    case Fault::Not_A_Number:
        return s + "the attribute " + f.attribute + " is not a number (\"" + f.value + "\")";
    default:
        return s + "the element " + EnOcean_Variables_List + " is missing";
    }
}

// The build's words: "EnOcean.xml: device 1, EEP 2 has no attribute TypeNum".
std::string buildText(const Fault& f)
{
    // Only positions are given, with no element names or Id. For example, Not_A_Number for BitSize
    // "x" at device 2, EEP 1, variable 3 gives "EnOcean.xml: the attribute BitSize of device 2,
    // EEP 1, variable 3 is "x", which is not a number".
    const Where& w = f.where;
    std::string where = "device " + std::to_string(w.device);
    if (w.eep)
        where += ", EEP " + std::to_string(w.eep);
    if (w.variable)
        where += ", variable " + std::to_string(w.variable);
    switch (f.kind) {
    case Fault::Missing_Attribute:
        return "EnOcean.xml: " + where + " has no attribute " + f.attribute;
    case Fault::Not_A_Number:
        return "EnOcean.xml: the attribute " + std::string(f.attribute) + " of " + where + " is \"" + f.value
               + "\", which is not a number";
    case Fault::No_Variables_List:
        return "EnOcean.xml: " + where + " has no " + EnOcean_Variables_List;
    default:
        return "EnOcean.xml: device " + std::to_string(w.device) + " is " + nodeKind(f.nodeType)
               + ", not an element";
    }
}

// The number of element children: tables are sized once, not grown.
size_t elementCount(const pugi::xml_node& parent)
{
    size_t n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        n += c.type() == pugi::node_element;
    return n;
}

class Reader {
public:
    Reader(const EnOceanPolicy& policy, EnOceanSink& sink) : m_policy(policy), m_sink(sink) {}

    // Reads every device of 'list'; the count of devices ended goes to 'read'.
    void Devices(const pugi::xml_node& list, int& read)
    {
        // 'read' is the report's Devices_Read and rises only after device returns. On a throw it
        // holds the number of ended devices, and read + 1 is the device being read. Skipped
        // non-element nodes take no number.
        m_sink.Device_Count(elementCount(list));
        for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element) {
                if (m_policy.otherNodes == EnOceanOtherNodes::Skip)
                    continue;
                // This is cleared so the fault names no list, entry or element left over from the
                // device before.
                m_where = Where{};
                m_where.device = size_t(read) + 1;
                throw Fault{Fault::Not_An_Element, m_where, nullptr, {}, node.type()};
            }
            device(node, size_t(read) + 1);
            ++read;
        }
    }

private:
    void device(const pugi::xml_node& node, size_t index)
    {
        m_where = Where{};
        m_where.device = index;
        m_where.deviceElement = node.name();
        DeviceRecord d;
        d.Element = node.name();
        d.Index = index;
        const AttributeValues<device_attr::Count> values(node, Device_Attributes);
        m_where.deviceId = values[device_attr::Id];
        // Only attributes after Secure_Type in device_attr see its value; before it, and when it
        // is skipped, secureType is 0, so conditional attributes are skipped. Under the compiler
        // policy, "1" takes Key as text and skips RollCode to PTM; "2" takes them all.
        int64_t secureType = 0;
        for (size_t i = 0; i < device_attr::Count; ++i) {
            EnOceanTake t = m_policy.device[i];
            if (t == EnOceanTake::Text_If_Secure)
                t = secureType >= 1 ? EnOceanTake::Text : EnOceanTake::Skip;
            else if (t == EnOceanTake::Number_If_Manual)
                t = secureType >= 2 ? EnOceanTake::Number : EnOceanTake::Skip;
            take(d, i, t, values[i], Device_Attributes[i]);
            // This is read through Int32, so under Low_32_Bits "4294967298" counts as 2.
            if (i == device_attr::Secure_Type)
                secureType = int64_t(d.Int32(i));
        }
        // The sink gets the device before any of its entries and End_Device only after both lists,
        // so a throw in between leaves it unended.
        m_sink.Device(d);
        // A missing list is no fault; the device just has no entries there. Only the first element
        // of each name is read, and SmartACKList is read after the unidirectional list whatever
        // their order in the file.
        if (pugi::xml_node uni = node.child(EnOcean_Unidirectional_List))
            eeps(uni, EnOceanList::Unidirectional);
        if (m_policy.lists == EnOceanLists::Both)
            if (pugi::xml_node sack = node.child(EnOcean_SmartACK_List))
                eeps(sack, EnOceanList::SmartACK);
        m_sink.End_Device();
    }

    void eeps(const pugi::xml_node& list, EnOceanList which)
    {
        m_where.list = list.name();
        m_sink.List(which, elementCount(list));
        size_t index = 0;
        for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
            // Only elements are entries; a hand-written comment here is passed over.
            if (node.type() != pugi::node_element)
                continue;
            // variable is cleared so that a fault in this entry's attributes does not name a
            // variable of the previous entry.
            m_where.eep = ++index;
            m_where.eepElement = node.name();
            m_where.variable = 0;
            EepRecord e;
            e.Element = node.name();
            e.Index = index;
            const AttributeValues<eep_attr::Count> values(node, Eep_Attributes);
            for (size_t i = 0; i < eep_attr::Count; ++i)
                take(e, i, m_policy.eep[i], values[i], Eep_Attributes[i]);
            const pugi::xml_node vars = node.child(EnOcean_Variables_List);
            // The entry's attributes are checked first, so an entry lacking both an attribute and
            // VariablesList is reported for the attribute.
            if (!vars)
                throw Fault{Fault::No_Variables_List, m_where, nullptr, {}, pugi::node_null};
            const size_t count = elementCount(vars);
            m_sink.Eep(which, e, count);
            variables(vars, e);
            m_where.variable = 0;
        }
        m_where.eep = 0;
    }

    void variables(const pugi::xml_node& list, const EepRecord& eep)
    {
        size_t index = 0;
        for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
            if (node.type() != pugi::node_element)
                continue;
            // The index rises before Keep_Case, so a dropped variable still takes its number and
            // later ones keep their file positions; the count given to Eep is therefore only an
            // upper bound.
            m_where.variable = ++index;
            m_where.variableElement = node.name();
            VariableRecord v;
            v.Element = node.name();
            v.Index = index;
            const AttributeValues<var_attr::Count> values(node, Variable_Attributes);
            size_t i = 0;
            // Only CaseInd is checked for a variable the sink drops, so a bad or missing attribute
            // elsewhere in it stops nothing. Starting at CaseInd + 1 covers the rest because
            // CaseInd is the first attribute.
            if (m_policy.variables == EnOceanVariables::Case_First) {
                take(v, var_attr::CaseInd, m_policy.variable[var_attr::CaseInd], values[var_attr::CaseInd],
                     Variable_Attributes[var_attr::CaseInd]);
                if (!m_sink.Keep_Case(eep, v))
                    continue;
                i = var_attr::CaseInd + 1;
            }
            for (; i < var_attr::Count; ++i)
                take(v, i, m_policy.variable[i], values[i], Variable_Attributes[i]);
            m_sink.Variable(v);
        }
    }

    template <size_t N>
    void take(EnOceanRecord<N>& record, size_t i, EnOceanTake how, const char* value, const char* name)
    {
        // Skip leaves text as nullptr and number as 0, which Int32 then reads as 0.
        if (how == EnOceanTake::Skip)
            return;
        if (!value)
            throw Fault{Fault::Missing_Attribute, m_where, name, {}, pugi::node_null};
        record.text[i] = value;
        if (how != EnOceanTake::Number)
            return;
        // Files written by the program hold plain decimals; other forms (signs,
        // blanks, hexadecimal) go through the shared integer rules.
        if (int32_t small; Small_Decimal(value, small)) {
            record.number[i] = small;
            return;
        }
        std::optional<int64_t> n;
        // Under Int32, a value outside the signed 32-bit range is a fault. Low_32_Bits takes the
        // 64-bit range and leaves the cut to Int32 and U32: "4294967295" gives Int32 -1 and U32
        // 4294967295.
        if (m_policy.numbers == EnOceanNumbers::Int32) {
            if (auto v = Try_Int_From_Text(value))
                n = *v;
        } else {
            n = Try_Int64_From_Text(value);
        }
        if (!n)
            throw Fault{Fault::Not_A_Number, m_where, name, value, pugi::node_null};
        record.number[i] = *n;
    }

    const EnOceanPolicy& m_policy;
    EnOceanSink& m_sink;
    Where m_where;
};

EnOceanLoadReport readDocument(const pugi::xml_document& doc, const EnOceanPolicy& policy, EnOceanSink& sink)
{
    EnOceanLoadReport report;
    const bool reports = policy.faults == EnOceanFaults::Report;
    // Under Throw, a missing EnOcean or DevicesList returns a complete, empty report rather than
    // an error.
    const pugi::xml_node root = doc.child(EnOcean_Root);
    if (!root) {
        if (reports) {
            report.Complete = false;
            report.Problem = std::string("The file has no ") + EnOcean_Root + " element";
        }
        return report;
    }
    const pugi::xml_node list = root.child(EnOcean_Devices_List);
    if (!list) {
        if (reports) {
            report.Complete = false;
            report.Problem = std::string("The ") + EnOcean_Root + " element has no " + EnOcean_Devices_List
                             + " element";
        }
        return report;
    }
    try {
        // Devices_Read is updated in place, so its count survives the throw and the report tells
        // how many devices were kept.
        Reader(policy, sink).Devices(list, report.Devices_Read);
    } catch (const Fault& f) {
        if (!reports)
            throw Error(buildText(f));
        report.Complete = false;
        report.Problem = reportText(f);
    }
    return report;
}

// A file that cannot be read as XML, told as the policy tells faults.
EnOceanLoadReport unreadable(const EnOceanPolicy& policy, std::string problem)
{
    if (policy.faults == EnOceanFaults::Throw)
        throw Error(problem);
    EnOceanLoadReport report;
    report.Complete = false;
    report.Problem = std::move(problem);
    return report;
}

} // namespace

std::string EnOceanLoadReport::Text() const
{
    // For example, Problem "P" with Devices_Read 2 gives "P. Reading stopped there; the 2 devices
    // before it were read.", and a complete report gives an empty string.
    if (Complete)
        return {};
    if (Devices_Read == 0)
        return Problem + ". No device could be read.";
    return Problem + ". Reading stopped there; "
           + (Devices_Read == 1 ? std::string("the 1 device before it was read.")
                                : "the " + std::to_string(Devices_Read) + " devices before it were read.");
}

EnOceanLoadReport Read_EnOcean_File(const std::filesystem::path& file, const EnOceanPolicy& policy,
                                    EnOceanSink& sink)
{
    std::error_code ec;
    // exists with an error_code returns false when the check itself fails, so such a file is
    // treated as missing: a complete report with no devices.
    if (!std::filesystem::exists(file, ec))
        return {};
    pugi::xml_document doc;
    if (const XmlLoad load = Load_Xml_File(file, doc); !load)
        return unreadable(policy, load.Problem);
    return readDocument(doc, policy, sink);
}

EnOceanLoadReport Read_EnOcean_Xml(std::string_view xml, const EnOceanPolicy& policy, EnOceanSink& sink,
                                   const std::string& name)
{
    pugi::xml_document doc;
    // load_buffer parses a copy of the text, so the records' pointers depend on doc, not on the
    // caller's buffer. r.offset is the byte position of the parse error in xml.
    const pugi::xml_parse_result r = doc.load_buffer(xml.data(), xml.size(), kXmlParseOptions);
    if (!r)
        return unreadable(policy, "The file " + name + " is not valid XML (" + std::string(r.description())
                                      + " at offset " + std::to_string(r.offset) + ")");
    return readDocument(doc, policy, sink);
}

} // namespace fabrello::enocean
