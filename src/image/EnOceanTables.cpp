/*
 * Builds bank 2, the EnOcean tables. A TableSink turns the records delivered by the EnOcean reader
 * (from a file or from XML text) or by feedModel (from the editor's model) into the device table,
 * grouping each EEP's kept variables into case records by their catalogue case identification, and
 * optionally noting where each variable came from. Layout_EnOcean_Tables then checks the total
 * size against the bank and fills in every count and device address. Serialise_EnOcean_Tables
 * writes the records in the same order, with Expect checking at each group that both passes agree,
 * so Layout must run on the table, with the same base, before it is serialised.
 */
#include "image/EnOceanTables.h"

#include "image/BankFormat.h"

#include "enocean/EnOceanXml.h"

#include <algorithm>

namespace fabrello::image {
namespace {

// The DataCript attribute 1 gives code 3 and 2 gives code 4; any other value, 0 and negative ones
// included, gives 0.
uint8_t dataEncryptionCode(uint32_t dataCript)
{
    switch (int32_t(dataCript)) {
    case 1: return 3; // VAES - AES128
    case 2: return 4; // AES - CBC - AES128
    default: return 0;
    }
}

// The records of the file into the device table, and where each variable
// came from when the caller asks. Which variables are kept and which case
// record each joins is decided here and nowhere else.
class TableSink : public enocean::EnOceanSink {
public:
    // The origins are reset here, so each reading starts from empty lists.
    TableSink(EnOceanDeviceTable& devices, const enocean::TCatalog_EnOcean& catalog, EnOceanOrigins* origins)
        : m_devices(devices), m_catalog(catalog), m_origins(origins)
    {
        if (m_origins)
            *m_origins = {};
    }

    void Device_Count(size_t n) override { m_devices.reserve(n); }

    void Device(const enocean::DeviceRecord& d) override
    {
        using namespace enocean::device_attr;
        TEnOcean_ID_Info& dev = m_devices.emplace_back();
        dev.Id = d.U32(Id);
        dev.SecurityOption = d.U32(Secure_Type);
        auto& sec = dev.Security_Info;
        // Read as signed, so a stored 0xFFFFFFFF counts as -1 and, like 0, leaves the security
        // record at its defaults.
        const int32_t secureType = int32_t(dev.SecurityOption);
        // Type 1 keeps only the pre-shared key; type 2 and above keep the private key with the
        // rolling-code, MAC, encryption and PTM fields.
        if (secureType == 1) {
            sec.PreSharedKey = d.text[Key];
        } else if (secureType >= 2) {
            sec.PrivateKey = d.text[Key];
            sec.RollingCode = d.U32(RollCode);
            sec.RLCAlgorithm = uint8_t(d.U32(RollCodeAlg));
            sec.RLCTx = uint8_t(d.U32(RollCodeTx));
            sec.MACAlgorithm = uint8_t(d.U32(CMACAlg));
            sec.DataEncryption = dataEncryptionCode(d.U32(DataCript));
            sec.SenderIsPTM = uint8_t(d.U32(PTM));
        }
    }

    // Only unidirectional lists reach here (EnOcean_Compiler_Policy).
    void List(enocean::EnOceanList, size_t n) override { m_devices.back().UniEepTable.reserve(n); }

    void Eep(enocean::EnOceanList, const enocean::EepRecord& e, size_t variables) override
    {
        // The previous EEP's pending variables are flushed before this EEP is appended, because
        // place() numbers them by the last EEP of the table.
        flushOrigins();
        TEnOcean_ID_Info& dev = m_devices.back();
        TEnOcean_Eep_Info& eep = dev.UniEepTable.emplace_back();
        // Counted here as records arrive; Layout_EnOcean_Tables later sets it again from the
        // table's size.
        dev.UniEepNum++;
        eep.Rorg = e.U32(enocean::eep_attr::RorgNum);
        m_eep = &eep;
        m_variables = variables;
        // Case numbers belong to their EEP, so the cached case is dropped and the first variable
        // of this EEP always asks the catalogue.
        m_haveLast = false;
    }

    // The variables of one EEP mostly share their case: the catalogue is asked
    // once per case number. A case the catalogue does not know cannot be
    // recognised by the device: its variables are left out.
    bool Keep_Case(const enocean::EepRecord& e, const enocean::VariableRecord& v) override
    {
        const int32_t caseNum = v.Int32(enocean::var_attr::CaseInd);
        // Only the last case number is remembered: variables with case numbers 2, 2, 3, 2 cause
        // three lookups (2, 3, then 2 again).
        if (!m_haveLast || caseNum != m_lastCaseNum) {
            m_lastCase = m_catalog.Get_CaseObj(int32_t(e.U32(enocean::eep_attr::RorgNum)),
                                               int32_t(e.U32(enocean::eep_attr::FuncNum)),
                                               int32_t(e.U32(enocean::eep_attr::TypeNum)), caseNum);
            m_lastCaseNum = caseNum;
            m_haveLast = true;
        }
        // A left-out variable is still listed with its place, so callers can tell which file
        // variables have no bank record.
        if (!m_lastCase && m_origins)
            m_origins->Skipped.push_back(place(v));
        return m_lastCase != nullptr;
    }

    void Variable(const enocean::VariableRecord& var) override
    {
        using namespace enocean::var_attr;
        // feedModel calls Variable only after Keep_Case accepted the same variable, so m_lastCase
        // is that variable's case.
        const enocean::TCase* c = m_lastCase;
        TEnOcean_Var_Info v;
        v.BitSize = var.U32(BitSize);
        v.BitOffset = var.U32(BitOffs);
        v.Position = var.U32(Position);
        v.BitStart = var.U32(BitStart);
        // Variables of catalogue cases with the same identification share one
        // case record: the device can tell telegrams apart only by those values.
        TEnOcean_Eep_Info& eep = *m_eep;
        // Linear search for a case record with equal id size, offset and id: two catalogue cases
        // both with size 2, offset 0 and id 5 share record 0, while a third with id 6 gets record
        // 1.
        size_t record = 0;
        while (record < eep.CaseTable.size()
               && !(eep.CaseTable[record].InCaseIdSize == uint32_t(c->FCaseIdSize)
                    && eep.CaseTable[record].InCaseIdOffset == uint32_t(c->FCaseIdOffset)
                    && eep.CaseTable[record].InCase == uint32_t(c->FCaseId)))
            ++record;
        if (record == eep.CaseTable.size()) {
            TEnOcean_Case_Info nc;
            nc.InCaseIdSize = uint32_t(c->FCaseIdSize);
            nc.InCaseIdOffset = uint32_t(c->FCaseIdOffset);
            nc.InCase = uint32_t(c->FCaseId);
            // Reserves the most this record can still receive: with 10 variables in the EEP and
            // this one at index 4, seven.
            nc.InVarTable.reserve(m_variables - var.Index + 1);
            eep.CaseTable.push_back(std::move(nc));
            eep.CaseNum++;
        }
        TEnOcean_Case_Info& target = eep.CaseTable[record];
        target.InVarTable.push_back(v);
        target.InVarNum++;
        // The case record index is kept so flushOrigins can put the origins into bank order.
        if (m_origins)
            m_pending.push_back({place(var), c, uint32_t(record)});
    }

    void End_Device() override { flushOrigins(); }

private:
    // Zero-based device, EEP and variable indices, taken from the last device and EEP, so it is
    // valid only while they are the ones being read; the variable's Index counts from 1.
    EnOceanPlace place(const enocean::VariableRecord& v) const
    {
        const TEnOcean_ID_Info& dev = m_devices.back();
        return {uint32_t(m_devices.size() - 1), uint32_t(dev.UniEepTable.size() - 1), uint32_t(v.Index - 1)};
    }

    // The current EEP's variables, from file order into bank order: by case
    // record, and within one in file order.
    void flushOrigins()
    {
        if (!m_origins)
            return;
        // Pending case records 1, 0, 1, 0 in file order become 0, 0, 1, 1, each group keeping its
        // file order, which is the order the variables are written per case record.
        std::stable_sort(m_pending.begin(), m_pending.end(),
                         [](const EnOceanOrigins::Kept& a, const EnOceanOrigins::Kept& b) {
                             return a.Case_Record < b.Case_Record;
                         });
        m_origins->Variables.insert(m_origins->Variables.end(), m_pending.begin(), m_pending.end());
        m_pending.clear();
    }

    EnOceanDeviceTable& m_devices;
    const enocean::TCatalog_EnOcean& m_catalog;
    EnOceanOrigins* m_origins;
    std::vector<EnOceanOrigins::Kept> m_pending; // the current EEP's kept variables, in file order
    TEnOcean_Eep_Info* m_eep = nullptr;
    size_t m_variables = 0; // variable elements of the current EEP
    int32_t m_lastCaseNum = 0;
    const enocean::TCase* m_lastCase = nullptr;
    bool m_haveLast = false;
};

// The editor's model handed to a sink as a reading of its file under
// EnOcean_Compiler_Policy would hand it: unidirectional EEPs only, a
// variable's case first. Device records carry no values.
void feedModel(const enocean::TDevList& model, enocean::EnOceanSink& sink)
{
    using namespace enocean;
    // Indices count from 1 as the file reader's do, and only the case number is set before
    // Keep_Case, so a rejected variable is skipped without its other fields.
    sink.Device_Count(model.size());
    for (size_t d = 0; d < model.size(); ++d) {
        const TDevice_EnOcean& dev = *model[d];
        DeviceRecord device;
        device.Element = EnOcean_Device;
        device.Index = d + 1;
        sink.Device(device);
        sink.List(EnOceanList::Unidirectional, dev.UnidirectionalList.size());
        for (size_t e = 0; e < dev.UnidirectionalList.size(); ++e) {
            const TRorFunTyp& eep = *dev.UnidirectionalList[e];
            EepRecord er;
            er.Element = EnOcean_Eep;
            er.Index = e + 1;
            er.number[eep_attr::RorgNum] = eep.FRorgNum;
            er.number[eep_attr::FuncNum] = eep.FFuncNum;
            er.number[eep_attr::TypeNum] = eep.FTypeNum;
            sink.Eep(EnOceanList::Unidirectional, er, eep.VariableList.size());
            for (size_t v = 0; v < eep.VariableList.size(); ++v) {
                const TVarEnOcean& var = *eep.VariableList[v];
                VariableRecord vr;
                vr.Element = EnOcean_Variable;
                vr.Index = v + 1;
                vr.number[var_attr::CaseInd] = var.FCaseIndex;
                if (!sink.Keep_Case(er, vr))
                    continue;
                // The text points into the model's string and is valid only while the model is.
                vr.text[var_attr::Data] = var.FData.c_str();
                vr.number[var_attr::BitOffs] = var.FBitOffs;
                vr.number[var_attr::BitSize] = var.FBitSize;
                vr.number[var_attr::Position] = var.FPosition;
                vr.number[var_attr::BitStart] = var.FBitStart;
                sink.Variable(vr);
            }
        }
        sink.End_Device();
    }
}

void writeVars(BankWriter& w, const std::vector<TEnOcean_Var_Info>& vars)
{
    for (const auto& v : vars) {
        // One 16-byte record per variable; the RecordWriter throws if a field is not at its var_at
        // offset.
        RecordWriter r(w);
        r.U32(var_at::BitSize, v.BitSize);
        r.U32(var_at::BitOffset, v.BitOffset);
        r.U32(var_at::Position, v.Position);
        r.U32(var_at::BitStart, v.BitStart);
        r.End(kVarInfoSize);
    }
}

void writeEeps(BankWriter& w, const std::vector<TEnOcean_Eep_Info>& eeps)
{
    for (const auto& e : eeps) {
        // One 12-byte record per EEP, checked against the eep_at offsets.
        RecordWriter r(w);
        r.U32(eep_at::Rorg, e.Rorg);
        r.U32(eep_at::CaseNum, e.CaseNum);
        r.U32(eep_at::CaseAdd, e.CaseAdd);
        r.End(kEepInfoSize);
    }
}

// Visits each device's unidirectional EEPs, then its Smart ACK EEPs, device by device: the order
// in which Layout_EnOcean_Tables assigns case and variable addresses.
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
                         const enocean::TCatalog_EnOcean& catalog, EnOceanOrigins* origins)
{
    // Cleared first, so a reading never appends to an earlier table.
    devices.clear();
    TableSink sink(devices, catalog, origins);
    enocean::Read_EnOcean_File(file, enocean::EnOcean_Compiler_Policy, sink);
}

void Read_EnOcean_Tables_Xml(EnOceanDeviceTable& devices, std::string_view xml,
                             const enocean::TCatalog_EnOcean& catalog, EnOceanOrigins* origins)
{
    devices.clear();
    TableSink sink(devices, catalog, origins);
    enocean::Read_EnOcean_Xml(xml, enocean::EnOcean_Compiler_Policy, sink);
}

EnOceanDeviceTable EnOcean_Variable_Tables(const enocean::TDevList& model, const enocean::TCatalog_EnOcean& catalog,
                                           EnOceanOrigins& origins)
{
    // A fresh table, so the origins' indices start at the first device of the model.
    EnOceanDeviceTable devices;
    TableSink sink(devices, catalog, &origins);
    feedModel(model, sink);
    return devices;
}

uint64_t EnOcean_Bank_Size(const EnOceanDeviceTable& devices)
{
    // Counted in 64 bits so that large counts do not wrap before the capacity check. One device
    // with one EEP, one case and three variables: 8 + 72 + 12 + 40 + 48 = 180 bytes.
    uint64_t size = kTableHeaderSize + (kIdInfoSize + kSecurityInfoSize) * uint64_t(devices.size());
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
    // Checked before any address is assigned, so an overflowing table is left with its old
    // addresses.
    if (size > kBankCapacity)
        Throw_Bank_Overflow(2, "EnOcean tables", size);

    // Laid out as header, all ID records, all security records, all EEP records, all case records,
    // then all variable records. With base B and two devices the security records lie at B+64 and
    // B+108 and the EEP records start at B+152. The size check keeps every sum below the bank's
    // end.
    uint32_t addr = base + uint32_t(kTableHeaderSize + kIdInfoSize * devices.size());
    for (auto& d : devices) {
        d.SecAdd = addr;
        addr += kSecurityInfoSize;
    }
    for (auto& d : devices) {
        d.UniEepNum = uint32_t(d.UniEepTable.size());
        d.SAEepNum = uint32_t(d.SAEepTable.size());
        d.UniEepAdd = addr;
        // A device's Smart ACK EEP records follow its unidirectional ones directly.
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
                    // Within each case record the in-variables come first, then the out-variables.
                    c.InVarNum = uint32_t(c.InVarTable.size());
                    c.OutVarNum = uint32_t(c.OutVarTable.size());
                    c.InVarAdd = addr;
                    c.OutVarAdd = addr + uint32_t(kVarInfoSize) * c.InVarNum;
                    addr += uint32_t(kVarInfoSize) * (c.InVarNum + c.OutVarNum);
                }
    // Equal to the number of bytes Serialise_EnOcean_Tables writes for the same table.
    return size_t(size);
}

size_t Serialise_EnOcean_Tables(const EnOceanDeviceTable& devices, uint32_t base, uint8_t* bank,
                                size_t capacity)
{
    // Every group is preceded by an Expect comparing the address assigned by the layout, minus
    // 'base', with the writer's offset, so a table not laid out with the same base throws instead
    // of writing wrong pointers.
    BankWriter w(bank, capacity);
    RecordWriter header(w);
    header.U32(table_at::DeviceCount, uint32_t(devices.size()));
    // The first ID record follows the 8-byte header.
    header.U32(table_at::FirstDevice, base + uint32_t(kTableHeaderSize));
    header.End(kTableHeaderSize);
    for (const auto& d : devices) {
        RecordWriter r(w);
        r.U32(id_at::Id, d.Id);
        r.U32(id_at::SecurityOption, d.SecurityOption);
        r.U32(id_at::SecAdd, d.SecAdd);
        r.U32(id_at::UniEepNum, d.UniEepNum);
        r.U32(id_at::UniEepAdd, d.UniEepAdd);
        r.U32(id_at::SAEepNum, d.SAEepNum);
        r.U32(id_at::SAEepAdd, d.SAEepAdd);
        r.End(kIdInfoSize);
    }
    for (const auto& d : devices) {
        w.Expect(d.SecAdd - uint64_t(base), "security record");
        const auto& s = d.Security_Info;
        // An empty key text gives 16 zero bytes.
        auto psk = Key_Bytes(s.PreSharedKey);
        auto pk = Key_Bytes(s.PrivateKey);
        RecordWriter r(w);
        r.Bytes(security_at::PreSharedKey, psk.data(), kKeySize);
        r.Bytes(security_at::PrivateKey, pk.data(), kKeySize);
        r.U32(security_at::RollingCode, s.RollingCode);
        r.U8(security_at::RLCAlgorithm, s.RLCAlgorithm);
        r.U8(security_at::RLCTx, s.RLCTx);
        r.U8(security_at::MACAlgorithm, s.MACAlgorithm);
        r.U8(security_at::DataEncryption, s.DataEncryption);
        r.U8(security_at::SenderIsPTM, s.SenderIsPTM);
        r.U8(security_at::UnusedChar, s.UnusedChar);
        r.U16(security_at::UnusedShort, s.UnusedShort);
        r.End(kSecurityInfoSize);
    }
    for (const auto& d : devices) {
        w.Expect(d.UniEepAdd - uint64_t(base), "EEP records");
        writeEeps(w, d.UniEepTable);
        w.Expect(d.SAEepAdd - uint64_t(base), "Smart ACK EEP records");
        writeEeps(w, d.SAEepTable);
    }
    forEachEep(devices, [&](const TEnOcean_Eep_Info& e) {
        // Each EEP's case records are contiguous, starting at its CaseAdd.
        w.Expect(e.CaseAdd - uint64_t(base), "case records");
        for (const auto& c : e.CaseTable) {
            RecordWriter r(w);
            r.U32(case_at::InCaseIdSize, c.InCaseIdSize);
            r.U32(case_at::InCaseIdOffset, c.InCaseIdOffset);
            r.U32(case_at::InCase, c.InCase);
            r.U32(case_at::InVarNum, c.InVarNum);
            r.U32(case_at::InVarAdd, c.InVarAdd);
            r.U32(case_at::OutCaseIdSize, c.OutCaseIdSize);
            r.U32(case_at::OutCaseIdOffset, c.OutCaseIdOffset);
            r.U32(case_at::OutCase, c.OutCase);
            r.U32(case_at::OutVarNum, c.OutVarNum);
            r.U32(case_at::OutVarAdd, c.OutVarAdd);
            r.End(kCaseInfoSize);
        }
    });
    forEachEep(devices, [&](const TEnOcean_Eep_Info& e) {
        for (const auto& c : e.CaseTable) {
            // In-variables of a case record, then its out-variables, each run at the address the
            // layout gave it.
            w.Expect(c.InVarAdd - uint64_t(base), "variable records");
            writeVars(w, c.InVarTable);
            w.Expect(c.OutVarAdd - uint64_t(base), "out-variable records");
            writeVars(w, c.OutVarTable);
        }
    });
    // The writer's final offset is the used length of bank 2.
    return w.Offset();
}

} // namespace fabrello::image
