#include "image/EnOceanTables.h"

#include "image/AttributeWalk.h"
#include "image/BankFormat.h"

#include "base/Error.h"
#include "base/IntFromText.h"
#include "base/Xml.h"

namespace fabrello::image {
namespace {

// Where in the file a record is read, spelled out only when an error needs it.
struct Where {
    size_t device = 0, eep = 0, variable = 0; // 1-based; 0 = not inside one
    std::string str() const
    {
        std::string s = "device " + std::to_string(device);
        if (eep)
            s += ", EEP " + std::to_string(eep);
        if (variable)
            s += ", variable " + std::to_string(variable);
        return s;
    }
};

// A record's attributes, read in one walk; names are given by their index in
// the record's list of names.
template <size_t N>
class Attributes {
public:
    Attributes(const pugi::xml_node& node, const char* const (&names)[N], const Where& where)
        : m_values(node, names), m_names(names), m_where(where)
    {
    }

    std::string Text(size_t i) const { return Required(i); }

    // A required integer: the integer text rules with 64-bit range, the low
    // 32 bits kept. Missing or non-numeric aborts the build.
    uint32_t Int(size_t i) const { return Int(Required(i), i); }

    const char* Required(size_t i) const
    {
        const char* value = m_values[i];
        if (!value)
            throw Error("EnOcean.xml: " + m_where.str() + " has no attribute " + m_names[i]);
        return value;
    }

    uint32_t Int(const char* value, size_t i) const
    {
        if (int32_t small; Small_Decimal(value, small))
            return uint32_t(small);
        auto v = Try_Int64_From_Text(value);
        if (!v)
            throw Error("EnOcean.xml: the attribute " + std::string(m_names[i]) + " of " + m_where.str() + " is \""
                        + value + "\", which is not a number");
        return uint32_t(uint64_t(*v));
    }

private:
    AttributeValues<N> m_values;
    const char* const (&m_names)[N];
    const Where& m_where;
};

// The attributes of the records, in the order the EnOcean.xml writer puts them.
constexpr const char* kDeviceNames[] = {"Id",         "Secure_Type", "Key",       "RollCode", "RollCodeAlg",
                                        "RollCodeTx", "CMACAlg",     "DataCript", "PTM"};
enum { kId, kSecureType, kKey, kRollCode, kRollCodeAlg, kRollCodeTx, kCMACAlg, kDataCript, kPTM };
constexpr const char* kEepNames[] = {"RorgNum", "FuncNum", "TypeNum"};
enum { kRorgNum, kFuncNum, kTypeNum };
constexpr const char* kVariableNames[] = {"CaseInd", "Data", "BitOffs", "BitSize", "Position", "BitStart"};
enum { kCaseInd, kData, kBitOffs, kBitSize, kPosition, kBitStart };

// The number of element children: tables are sized once, not grown.
size_t elementCount(const pugi::xml_node& parent)
{
    size_t n = 0;
    for (pugi::xml_node c = parent.first_child(); c; c = c.next_sibling())
        n += c.type() == pugi::node_element;
    return n;
}

uint8_t dataEncryptionCode(uint32_t dataCript)
{
    switch (int32_t(dataCript)) {
    case 1: return 3; // VAES - AES128
    case 2: return 4; // AES - CBC - AES128
    default: return 0;
    }
}

void readVariables(TEnOcean_Eep_Info& eep, uint32_t func, uint32_t type, const pugi::xml_node& list,
                   Where& where, const enocean::TCatalog_EnOcean& catalog)
{
    where.variable = 0;
    // The variables of one EEP mostly share their case: ask the catalogue once per case number.
    int32_t lastCaseNum = 0;
    const enocean::TCase* lastCase = nullptr;
    bool haveLast = false;
    size_t remaining = elementCount(list);
    for (pugi::xml_node var = list.first_child(); var; var = var.next_sibling()) {
        if (var.type() != pugi::node_element)
            continue;
        ++where.variable;
        --remaining;
        Attributes at(var, kVariableNames, where);
        int32_t caseNum = int32_t(at.Int(kCaseInd));
        if (!haveLast || caseNum != lastCaseNum) {
            lastCase = catalog.Get_CaseObj(int32_t(eep.Rorg), int32_t(func), int32_t(type), caseNum);
            lastCaseNum = caseNum;
            haveLast = true;
        }
        const enocean::TCase* c = lastCase;
        if (!c)
            continue; // a case the catalogue does not know cannot be recognised by the device
        // File order: BitOffs, BitSize, Position, BitStart.
        const char* bitOffs = at.Required(kBitOffs);
        const char* bitSize = at.Required(kBitSize);
        const char* position = at.Required(kPosition);
        const char* bitStart = at.Required(kBitStart);
        TEnOcean_Var_Info v;
        v.BitSize = at.Int(bitSize, kBitSize);
        v.BitOffset = at.Int(bitOffs, kBitOffs);
        v.Position = at.Int(position, kPosition);
        v.Size = at.Int(bitStart, kBitStart);
        // Variables of catalogue cases with the same identification share one
        // case record: the device can tell telegrams apart only by those values.
        TEnOcean_Case_Info* target = nullptr;
        for (auto& existing : eep.CaseTable)
            if (existing.InCaseIdSize == uint32_t(c->FCaseIdSize)
                && existing.InCaseIdOffset == uint32_t(c->FCaseIdOffset)
                && existing.InCase == uint32_t(c->FCaseId)) {
                target = &existing;
                break;
            }
        if (!target) {
            TEnOcean_Case_Info nc;
            nc.InCaseIdSize = uint32_t(c->FCaseIdSize);
            nc.InCaseIdOffset = uint32_t(c->FCaseIdOffset);
            nc.InCase = uint32_t(c->FCaseId);
            nc.InVarTable.reserve(remaining + 1);
            eep.CaseTable.push_back(std::move(nc));
            eep.CaseNum++;
            target = &eep.CaseTable.back();
        }
        target->InVarTable.push_back(v);
        target->InVarNum++;
    }
    where.variable = 0;
}

void readDevice(TEnOcean_ID_Info& dev, const pugi::xml_node& node, Where& where,
                const enocean::TCatalog_EnOcean& catalog)
{
    Attributes at(node, kDeviceNames, where);
    dev.Id = at.Int(kId);
    dev.SecurityOption = at.Int(kSecureType);
    auto& sec = dev.Security_Info;
    int32_t secureType = int32_t(dev.SecurityOption);
    if (secureType == 1) {
        sec.PreSharedKey = at.Text(kKey);
    } else if (secureType >= 2) {
        sec.PrivateKey = at.Text(kKey);
        sec.RollingCode = at.Int(kRollCode);
        sec.RLCAlgorithm = uint8_t(at.Int(kRollCodeAlg));
        sec.RLCTx = uint8_t(at.Int(kRollCodeTx));
        sec.MACAlgorithm = uint8_t(at.Int(kCMACAlg));
        sec.DataEncryption = dataEncryptionCode(at.Int(kDataCript));
        sec.SenderIsPTM = uint8_t(at.Int(kPTM));
    }
    // Only the unidirectional EEPs are compiled; Smart ACK and Remote stay in the file.
    pugi::xml_node uni = node.child("UnidirectionalList");
    if (!uni)
        return;
    where.eep = 0;
    dev.UniEepTable.reserve(elementCount(uni));
    for (pugi::xml_node e = uni.first_child(); e; e = e.next_sibling()) {
        if (e.type() != pugi::node_element)
            continue;
        ++where.eep;
        Attributes eat(e, kEepNames, where);
        TEnOcean_Eep_Info eep;
        eep.Rorg = eat.Int(kRorgNum);
        uint32_t func = eat.Int(kFuncNum);
        uint32_t type = eat.Int(kTypeNum);
        pugi::xml_node vars = e.child("VariablesList");
        if (!vars)
            throw Error("EnOcean.xml: " + where.str() + " has no VariablesList");
        readVariables(eep, func, type, vars, where, catalog);
        dev.UniEepTable.push_back(std::move(eep));
        dev.UniEepNum++;
    }
    where.eep = 0;
}

void writeVars(BankWriter& w, const std::vector<TEnOcean_Var_Info>& vars)
{
    for (const auto& v : vars) {
        w.U32(v.BitSize);
        w.U32(v.BitOffset);
        w.U32(v.Position);
        w.U32(v.Size);
    }
}

void writeEeps(BankWriter& w, const std::vector<TEnOcean_Eep_Info>& eeps)
{
    for (const auto& e : eeps) {
        w.U32(e.Rorg);
        w.U32(e.CaseNum);
        w.U32(e.CaseAdd);
    }
}

template <typename Fn>
void forEachEep(const EnOceanDeviceTable& devices, Fn fn)
{
    for (const auto& d : devices) {
        for (const auto& e : d.UniEepTable)
            fn(e);
        for (const auto& e : d.SAEepTable)
            fn(e);
    }
}

} // namespace

void Read_EnOcean_Tables(EnOceanDeviceTable& devices, const std::filesystem::path& file,
                         const enocean::TCatalog_EnOcean& catalog)
{
    devices.clear();
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return;
    pugi::xml_document doc;
    Load_Xml_File_Or_Throw(file, doc);
    pugi::xml_node list = doc.child("EnOcean").child("DevicesList");
    if (!list)
        return;
    Where where;
    devices.reserve(elementCount(list));
    for (pugi::xml_node node = list.first_child(); node; node = node.next_sibling()) {
        if (node.type() != pugi::node_element)
            continue;
        ++where.device;
        TEnOcean_ID_Info dev;
        readDevice(dev, node, where, catalog);
        devices.push_back(std::move(dev));
    }
}

uint64_t EnOcean_Bank_Size(const EnOceanDeviceTable& devices)
{
    uint64_t size = 8 + (kIdInfoSize + kSecurityInfoSize) * uint64_t(devices.size());
    forEachEep(devices, [&](const TEnOcean_Eep_Info& e) {
        size += kEepInfoSize + kCaseInfoSize * uint64_t(e.CaseTable.size());
        for (const auto& c : e.CaseTable)
            size += kVarInfoSize * uint64_t(c.InVarTable.size() + c.OutVarTable.size());
    });
    return size;
}

size_t Layout_EnOcean_Tables(EnOceanDeviceTable& devices, uint32_t base)
{
    uint64_t size = EnOcean_Bank_Size(devices);
    if (size > kBankCapacity)
        Throw_Bank_Overflow(2, "EnOcean tables", size);

    uint32_t addr = base + 8 + uint32_t(kIdInfoSize * devices.size());
    for (auto& d : devices) {
        d.SecAdd = addr;
        addr += kSecurityInfoSize;
    }
    for (auto& d : devices) {
        d.UniEepNum = uint32_t(d.UniEepTable.size());
        d.SAEepNum = uint32_t(d.SAEepTable.size());
        d.UniEepAdd = addr;
        d.SAEepAdd = addr + uint32_t(kEepInfoSize) * d.UniEepNum;
        addr += uint32_t(kEepInfoSize) * (d.UniEepNum + d.SAEepNum);
    }
    for (auto& d : devices)
        for (auto* table : {&d.UniEepTable, &d.SAEepTable})
            for (auto& e : *table) {
                e.CaseNum = uint32_t(e.CaseTable.size());
                e.CaseAdd = addr;
                addr += uint32_t(kCaseInfoSize) * e.CaseNum;
            }
    for (auto& d : devices)
        for (auto* table : {&d.UniEepTable, &d.SAEepTable})
            for (auto& e : *table)
                for (auto& c : e.CaseTable) {
                    c.InVarNum = uint32_t(c.InVarTable.size());
                    c.OutVarNum = uint32_t(c.OutVarTable.size());
                    c.InVarAdd = addr;
                    c.OutVarAdd = addr + uint32_t(kVarInfoSize) * c.InVarNum;
                    addr += uint32_t(kVarInfoSize) * (c.InVarNum + c.OutVarNum);
                }
    return size_t(size);
}

size_t Serialise_EnOcean_Tables(const EnOceanDeviceTable& devices, uint32_t base, uint8_t* bank,
                                size_t capacity)
{
    BankWriter w(bank, capacity);
    w.U32(uint32_t(devices.size()));
    w.U32(base + 8);
    for (const auto& d : devices) {
        w.U32(d.Id);
        w.U32(d.SecurityOption);
        w.U32(d.SecAdd);
        w.U32(d.UniEepNum);
        w.U32(d.UniEepAdd);
        w.U32(d.SAEepNum);
        w.U32(d.SAEepAdd);
    }
    for (const auto& d : devices) {
        w.Expect(d.SecAdd - uint64_t(base), "security record");
        const auto& s = d.Security_Info;
        auto psk = Key_Bytes(s.PreSharedKey);
        auto pk = Key_Bytes(s.PrivateKey);
        w.Bytes(psk.data(), psk.size());
        w.Bytes(pk.data(), pk.size());
        w.U32(s.RollingCode);
        w.U8(s.RLCAlgorithm);
        w.U8(s.RLCTx);
        w.U8(s.MACAlgorithm);
        w.U8(s.DataEncryption);
        w.U8(s.SenderIsPTM);
        w.U8(s.UnusedChar);
        w.U16(s.UnusedShort);
    }
    for (const auto& d : devices) {
        w.Expect(d.UniEepAdd - uint64_t(base), "EEP records");
        writeEeps(w, d.UniEepTable);
        w.Expect(d.SAEepAdd - uint64_t(base), "Smart ACK EEP records");
        writeEeps(w, d.SAEepTable);
    }
    forEachEep(devices, [&](const TEnOcean_Eep_Info& e) {
        w.Expect(e.CaseAdd - uint64_t(base), "case records");
        for (const auto& c : e.CaseTable) {
            w.U32(c.InCaseIdSize);
            w.U32(c.InCaseIdOffset);
            w.U32(c.InCase);
            w.U32(c.InVarNum);
            w.U32(c.InVarAdd);
            w.U32(c.OutCaseIdSize);
            w.U32(c.OutCaseIdOffset);
            w.U32(c.OutCase);
            w.U32(c.OutVarNum);
            w.U32(c.OutVarAdd);
        }
    });
    forEachEep(devices, [&](const TEnOcean_Eep_Info& e) {
        for (const auto& c : e.CaseTable) {
            w.Expect(c.InVarAdd - uint64_t(base), "variable records");
            writeVars(w, c.InVarTable);
            w.Expect(c.OutVarAdd - uint64_t(base), "out-variable records");
            writeVars(w, c.OutVarTable);
        }
    });
    return w.Offset();
}

} // namespace fabrello::image
