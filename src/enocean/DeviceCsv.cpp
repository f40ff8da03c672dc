/*
 * Turns a device list into CSV text and reads such text back into a new device list. Export writes
 * one row per variable, one per EEP without variables, and one bare row for a device with neither,
 * always repeating the device columns. Import starts from a copy of the current list and checks
 * the header. It then takes each run of neighbouring rows with the same ID as one device, running
 * its device columns through the device dialog's form and each row through the variable dialog's
 * form, both inside one DeviceImporter that keeps those forms and a recording prompter. Every
 * added, replaced or refused device goes into the preview.
 */
#include "enocean/DeviceCsv.h"

#include "base/Csv.h"
#include "base/IntFromText.h"
#include "base/Prompter.h"
#include "base/Text.h"
#include "enocean/DeviceForm.h"
#include "enocean/VariableForm.h"
#include "shell/Message.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>

namespace fabrello::enocean {

// Column names in the order of the device_csv indexes: rows are filled by index and the import
// header is matched against these names position by position.
const std::array<const char*, device_csv::Count> Device_Csv_Columns = {
    "Device ID",       "Secure Type", "Key",  "Rolling Code", "Rolling Code Algorithm", "Rolling Code Tx",
    "CMAC Algorithm",  "Data Encryption", "PTM", "List",     "RORG",                   "FUNC",
    "TYPE",            "Case",        "Data Field", "Position", "Bit Start"};

namespace {

using shell::Format_Message;
using shell::ImportAction;
using shell::ImportEntry;
using shell::Msg;
namespace msg = shell::csv_msg;
using namespace device_csv;

// The device dialog's message for an ID another device has.
constexpr int kIdTakenMessage = 1029;

// An out-of-list code is written as its decimal number: with three items, code 7 gives "7" and -1
// gives "-1".
template <size_t N>
std::string choiceText(const std::array<const char*, N>& items, int32_t code)
{
    return code >= 0 && size_t(code) < N ? items[size_t(code)] : std::to_string(code);
}

// Each number prints as at least two uppercase hex digits, e.g. 0xA5, 2, 5 gives "A5-02-05"; the
// buffer also holds three eight-digit values from negative inputs.
std::string eepText(int32_t rorg, int32_t func, int32_t type)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%02X-%02X-%02X", unsigned(rorg) & 0xFFFFFFFFu, unsigned(func) & 0xFFFFFFFFu,
                  unsigned(type) & 0xFFFFFFFFu);
    return buf;
}

// One device's base row: the device columns filled and the EEP and variable columns empty, copied
// for every row of that device.
std::vector<std::string> deviceFields(const TDevice_EnOcean& d)
{
    std::vector<std::string> row(Count);
    row[Id] = d.FId;
    row[Secure_Type] = choiceText(kSecureTypeItems, d.FSecure_Type);
    row[Key] = d.FKey;
    row[RollCode] = d.FRollCode;
    row[RollCodeAlg] = choiceText(kRollCodeAlgItems, d.FRollCodeAlg);
    row[RollCodeTx] = choiceText(kRollCodeTxItems, d.FRollCodeTx);
    row[CMACAlg] = choiceText(kCMACAlgItems, d.FCMACAlg);
    row[DataEnc] = choiceText(kDataEncItems, d.FDataCript);
    row[PTM] = choiceText(kPTMItems, d.FPTM);
    return row;
}

// Fills only the list and the three EEP columns; the variable columns keep whatever the row holds.
void eepFields(std::vector<std::string>& row, const char* list, const TRorFunTyp& eep)
{
    row[List] = list;
    row[Rorg] = Hex_Display(eep.FRorgNum);
    row[Func] = Hex_Display(eep.FFuncNum);
    row[Type] = Hex_Display(eep.FTypeNum);
}

// How devices are matched: by the number of the ID, so that 0x0181B744 and
// 25278276 are one sender; an ID that is no number by its text.
std::string idKey(const std::string& id)
{
    // The prefixes keep a numeric key apart from a text key: "0x0181B744" and "25278276" both give
    // "#25278276", while text that is no number gets "$" before its trimmed form.
    if (auto n = Try_Int64_From_Text(id))
        return "#" + std::to_string(*n);
    return "$" + std::string(Trim(id));
}

// A choice cell: the item's text (letter case aside) or its position; empty
// is the first item.
template <size_t N>
std::optional<int32_t> readChoice(const std::string& cell, const std::array<const char*, N>& items)
{
    // A name is tried before a position: with items {"None", "AES"}, " aes " and "1" both give 1,
    // while "2" gives nothing.
    const std::string_view t = Trim(cell);
    if (t.empty())
        return 0;
    for (size_t i = 0; i < N; ++i)
        if (Equal_Ignore_Ascii_Case(t, items[i]))
            return int32_t(i);
    if (auto n = Try_Int_From_Text(t); n && *n >= 0 && size_t(*n) < N)
        return *n;
    return std::nullopt;
}

// The allowed texts, quoted and comma-separated, for the message that refuses a choice cell: {"A",
// "B"} gives "A", "B" in quotes.
template <size_t N>
std::string choiceList(const std::array<const char*, N>& items)
{
    std::string out;
    for (size_t i = 0; i < N; ++i)
        out += std::string(i ? ", \"" : "\"") + items[i] + "\"";
    return out;
}

// Edit distance kept in two rows of |b|+1 counts; after the last swap the final row is in prev, so
// prev[b.size()] is the result. "TMP" against "TEMP" gives 1.
size_t levenshtein(const std::string& a, const std::string& b)
{
    std::vector<size_t> prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j)
        prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t subst = prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1);
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, subst});
        }
        std::swap(prev, cur);
    }
    return prev[b.size()];
}

// The rows of one device as they are checked.
class DeviceImporter {
public:
    // Holds references only: the catalogue and the message table must outlive the importer.
    DeviceImporter(const TCatalog_EnOcean& catalog, const shell::MessageTable& messages)
        : m_catalog(catalog), m_messages(messages)
    {
    }

    // Checks one row of the device 'dev'; the row's EEP and variable go into
    // 'dev' when it passes. Returns the reason when it is refused.
    std::optional<std::string> Row(TDevice_EnOcean& dev, const std::vector<std::string>& f)
    {
        // A cell counts as empty after trimming; the three EEP cells and the four variable cells
        // are judged as groups.
        const bool noEep = Trim(f[Rorg]).empty() && Trim(f[Func]).empty() && Trim(f[Type]).empty();
        const bool noVar = Trim(f[Case]).empty() && Trim(f[Data_Field]).empty() && Trim(f[Position]).empty()
                           && Trim(f[Bit_Start]).empty();
        // Variable cells without an EEP are refused; a row with neither adds nothing to the
        // device.
        if (noEep) {
            if (!noVar)
                return text(msg::Variable_Without_Eep);
            return std::nullopt; // the device's own row
        }
        bool smartAck = false;
        const std::string_view list = Trim(f[List]);
        // An empty List cell means the unidirectional list; any other text than the two names is
        // refused with both names quoted.
        if (list.empty() || Equal_Ignore_Ascii_Case(list, kCsvUnidirectional)) {
            smartAck = false;
        } else if (Equal_Ignore_Ascii_Case(list, kCsvSmartAck)) {
            smartAck = true;
        } else {
            return format(Msg(msg::Not_A_Choice, {Device_Csv_Columns[List], f[List],
                                                  "\"" + std::string(kCsvUnidirectional) + "\", \""
                                                      + kCsvSmartAck + "\""}));
        }
        int32_t num[3];
        // Reads RORG, FUNC and TYPE in a row and stores them by offset from Rorg, which relies on
        // the three columns being consecutive indexes.
        for (int c = Rorg; c <= Type; ++c) {
            auto n = Try_Int_From_Text(Trim(f[size_t(c)]));
            if (!n)
                return format(Msg(msg::Not_A_Number, {Device_Csv_Columns[size_t(c)], f[size_t(c)]}));
            num[c - Rorg] = *n;
        }
        auto eep = [&num] { return eepText(num[0], num[1], num[2]); };
        // Each level is looked up only when the one above was found, so a missing RORG, FUNC or
        // TYPE all end in the same No_Eep refusal.
        const int ri = m_catalog.Get_RorgNum_Index(num[0]);
        const int fi = ri < 0 ? -1 : m_catalog.Get_FuncNum_Index(num[0], num[1]);
        const int ti = fi < 0 ? -1 : m_catalog.Get_TypeNum_Index(num[0], num[1], num[2]);
        if (ti < 0)
            return format(Msg(msg::No_Eep, {eep()}));
        // Smart ACK takes only the EEP at one fixed catalogue position; the message names the
        // numbers at that position, or "-" when the catalogue is too short to hold it.
        if (smartAck && (ri != kSmartAckRorgPosition || fi != kSmartAckFuncPosition)) {
            const TRorg* r = size_t(kSmartAckRorgPosition) < m_catalog.List_Rorg.size()
                                 ? m_catalog.List_Rorg[kSmartAckRorgPosition].get()
                                 : nullptr;
            const TFunc* fu = r && size_t(kSmartAckFuncPosition) < r->List_Func.size()
                                  ? r->List_Func[kSmartAckFuncPosition].get()
                                  : nullptr;
            return format(Msg(msg::Smart_Ack_Eep, {r ? Hex_Display(r->FNumber) : "-",
                                                   fu ? Hex_Display(fu->FNumber) : "-"}));
        }
        // The three indexes come from lookups on this same catalogue, so they address the TYPE
        // that was found.
        const TType& type = *m_catalog.List_Rorg[size_t(ri)]->List_Func[size_t(fi)]->List_Type[size_t(ti)];
        TEepList& target = smartAck ? dev.SmartACKList : dev.UnidirectionalList;

        if (noVar) {
            // An EEP without variables: checked as a changed EEP would be, so
            // only a new entry counts against the device's limit.
            EnOceanVariableForm& form = formFor(dev, smartAck, ri, fi, ti, -1);
            form.Mode = 1;
            form.Modify_EEP_Var = 0;
            if (!form.Check_Data(prompter(), m_messages))
                return lastText();
            // A negative EEP_Index after the check means the device has no such EEP in that list
            // yet; otherwise the existing entry stands and nothing is added.
            if (form.EEP_Index < 0) {
                auto entry = std::make_unique<TRorFunTyp>();
                form.Store_EEP(*entry);
                target.push_back(std::move(entry));
            }
            return std::nullopt;
        }

        // The Case cell counts from 1, as the export writes it: "2" selects the case at position
        // 1.
        const std::string_view caseText = Trim(f[Case]);
        auto caseNumber = Try_Int_From_Text(caseText);
        if (!caseNumber)
            return format(Msg(msg::Not_A_Number, {Device_Csv_Columns[Case], f[Case]}));
        if (*caseNumber < 1 || size_t(*caseNumber) > type.List_Case.size())
            return format(Msg(msg::No_Case, {eep(), std::string(caseText)}));
        const int ci = *caseNumber - 1;
        const TCase& cas = *type.List_Case[size_t(ci)];
        const std::string& name = f[Data_Field];
        int di = -1;
        // The field name must match exactly, letter case included; the first field of that name is
        // used.
        for (size_t i = 0; i < cas.List_DataField.size(); ++i)
            if (cas.List_DataField[i]->FData == name) {
                di = int(i);
                break;
            }
        // An unknown name is refused, with the nearest names of the case when there are any,
        // quoted and comma-separated.
        if (di < 0) {
            const auto nearest = Nearest_Field_Names(cas.List_DataField, name);
            if (nearest.empty())
                return format(Msg(msg::No_Field, {eep(), std::string(caseText), name}));
            std::string names;
            for (const auto& n : nearest)
                names += (names.empty() ? "\"" : ", \"") + n + "\"";
            return format(Msg(msg::No_Field_Nearest, {eep(), std::string(caseText), name, names}));
        }
        // An empty Bit Start means 0; otherwise it must be a position within kBitStartItems.
        int32_t bitStart = 0;
        if (!Trim(f[Bit_Start]).empty()) {
            auto b = Try_Int_From_Text(Trim(f[Bit_Start]));
            if (!b || *b < 0 || *b >= int32_t(kBitStartItems.size()))
                return format(Msg(msg::Bit_Start, {f[Bit_Start]}));
            bitStart = *b;
        }
        // The form is reused per EEP and case, so the variable's own choices (field, position, bit
        // start, mode) are set again for every row.
        EnOceanVariableForm& form = formFor(dev, smartAck, ri, fi, ti, ci);
        form.Choose(VarBox::Variable, di);
        form.Position = f[Position];
        form.BitStart = bitStart;
        form.Mode = 0;
        form.Modify_EEP_Var = 0;
        if (!form.Check_Data(prompter(), m_messages))
            return lastText();
        auto var = std::make_unique<TVarEnOcean>();
        form.Store_Variable(*var);
        // The variable joins the EEP entry the check found in the target list, or else a new entry
        // made for it.
        if (form.EEP_Index >= 0 && size_t(form.EEP_Index) < target.size()) {
            target[size_t(form.EEP_Index)]->VariableList.push_back(std::move(var));
        } else {
            auto entry = std::make_unique<TRorFunTyp>();
            form.Store_EEP(*entry);
            entry->VariableList.push_back(std::move(var));
            target.push_back(std::move(entry));
        }
        return std::nullopt;
    }
    // The device fields of a row into 'dev' and the device dialog's check.
    // 'taken' is a device of the list the device joins (other than the one it
    // replaces) that has its ID already, or nullptr.
    std::optional<std::string> Device(TDevice_EnOcean& dev, const std::vector<std::string>& f,
                                      const TDevice_EnOcean* taken)
    {
        EnOceanDeviceForm form;
        form.Prepare_Add();
        // The dialog's own search for a taken ID walks every device; over a
        // list of hundreds the importer looks the ID up in its index instead
        // and says what the dialog says (message 1029), after the dialog's
        // other checks as the dialog does.
        form.Devices = nullptr;
        form.ID = f[Id];
        // Reads one choice cell into a form field; a refusal names the column, the cell and the
        // allowed texts.
        auto choice = [&](int col, auto& items, int& field) -> std::optional<std::string> {
            auto v = readChoice(f[size_t(col)], items);
            if (!v)
                return format(Msg(msg::Not_A_Choice, {Device_Csv_Columns[size_t(col)], f[size_t(col)],
                                                      choiceList(items)}));
            field = *v;
            return std::nullopt;
        };
        if (auto r = choice(Secure_Type, kSecureTypeItems, form.SecType))
            return r;
        // Key and rolling code are measured in UTF-16 units against kSecureTextMaxLength before
        // they reach the form.
        for (int c : {int(Key), int(RollCode)})
            if (Utf8_To_Utf16(f[size_t(c)]).size() > size_t(kSecureTextMaxLength))
                return format(Msg(msg::Too_Long, {Device_Csv_Columns[size_t(c)]}));
        form.Key = f[Key];
        form.RollCode = f[RollCode];
        if (auto r = choice(RollCodeAlg, kRollCodeAlgItems, form.RollCodeAlg))
            return r;
        if (auto r = choice(RollCodeTx, kRollCodeTxItems, form.RollCodeTx))
            return r;
        if (auto r = choice(CMACAlg, kCMACAlgItems, form.CMACAlg))
            return r;
        if (auto r = choice(DataEnc, kDataEncItems, form.DataEnc))
            return r;
        if (auto r = choice(PTM, kPTMItems, form.PTM))
            return r;
        // The dialog's check reports through the prompter; the last box it showed becomes the
        // refusal.
        if (!form.Check_Data_Device(prompter(), m_messages))
            return lastText();
        // The taken-ID refusal comes only after every other check of the dialog passed, and names
        // both IDs.
        if (taken)
            return format(Msg(kIdTakenMessage, {form.ID, taken->FId}));
        form.Store_Into(dev);
        return std::nullopt;
    }

private:
    std::string text(int index) const { return m_messages.Text(index); }
    std::string format(const shell::Message& m) const { return Format_Message(m, m_messages); }
    // The dialogs' error boxes, caught: each check's box is the row's reason.
    RecordingPrompter& prompter()
    {
        // Clears the recorded boxes so that lastText reports only the check that is about to run.
        m_prompter.shown.clear();
        return m_prompter;
    }
    // The variable dialog's form with RORG, FUNC, TYPE and, when 'ci' is not
    // -1, the case chosen through its cascade, for the device 'dev'. One form
    // is kept per choice: a list names the same few EEPs over and over, and
    // the cascade's display lists are then filled once.
    EnOceanVariableForm& formFor(TDevice_EnOcean& dev, bool smartAck, int ri, int fi, int ti, int ci)
    {
        // The key holds the four positions, with ci -1 for the form that checks an EEP without a
        // case.
        auto& slot = m_forms[{ri, fi, ti, ci}];
        if (!slot) {
            slot = std::make_unique<EnOceanVariableForm>(m_catalog);
            slot->Choose(VarBox::Rorg, ri);
            slot->Choose(VarBox::Func, fi);
            slot->Choose(VarBox::Type, ti);
            if (ci >= 0)
                slot->Choose(VarBox::Case, ci);
        }
        // These members are set on every call because a form outlives the row and the device it
        // was first made for.
        slot->Device = &dev;
        slot->Uni_SAck = smartAck ? 1 : 0;
        slot->Modified_EEP = nullptr;
        slot->Modified_Var = nullptr;
        return *slot;
    }

    // Empty when the failing check showed no box.
    std::string lastText() const { return m_prompter.shown.empty() ? "" : m_prompter.shown.back().text; }

    const TCatalog_EnOcean& m_catalog;
    const shell::MessageTable& m_messages;
    // Forms by RORG, FUNC, TYPE and case position; they live as long as the importer.
    std::map<std::array<int, 4>, std::unique_ptr<EnOceanVariableForm>> m_forms;
    RecordingPrompter m_prompter;
};

// Compares the device columns Id through PTM as raw text, so "aes" and "AES" differ even though
// both read as the same choice.
bool sameDeviceFields(const std::vector<std::string>& a, const std::vector<std::string>& b)
{
    for (int c = Id; c <= PTM; ++c)
        if (a[size_t(c)] != b[size_t(c)])
            return false;
    return true;
}

// Counts the variables of both lists, for the preview's detail text.
size_t countVariables(const TDevice_EnOcean& d)
{
    size_t n = 0;
    for (const TEepList* list : {&d.UnidirectionalList, &d.SmartACKList})
        for (const auto& e : *list)
            n += e->VariableList.size();
    return n;
}

} // namespace

std::vector<std::string> Nearest_Field_Names(const std::vector<std::unique_ptr<TDataField>>& fields,
                                             const std::string& name, size_t count)
{
    // Distances are taken between uppercased names, so letter case alone costs nothing.
    const std::string wanted = Upper_Ascii(name);
    std::vector<std::pair<size_t, size_t>> ranked; // distance, position
    for (size_t i = 0; i < fields.size(); ++i)
        ranked.push_back({levenshtein(wanted, Upper_Ascii(fields[i]->FData)), i});
    // A stable sort keeps the catalogue's order among names at the same distance.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Names close enough to be the one meant (a typo, another letter case, a
    // part of the name); when none is, simply the nearest ones.
    const size_t close = std::max<size_t>(2, wanted.size() / 2);
    auto pick = [&](bool onlyClose) {
        std::vector<std::string> out;
        for (const auto& [distance, i] : ranked) {
            const std::string& n = fields[i]->FData;
            // Empty and repeated names are skipped, so at most count distinct names are returned.
            if (n.empty() || std::find(out.begin(), out.end(), n) != out.end())
                continue;
            const std::string upper = Upper_Ascii(n);
            const bool part = !wanted.empty()
                              && (upper.find(wanted) != std::string::npos || wanted.find(upper) != std::string::npos);
            if (onlyClose && distance > close && !part)
                continue;
            out.push_back(n);
            if (out.size() == count)
                break;
        }
        return out;
    };
    std::vector<std::string> out = pick(true);
    // A second pass without the closeness test is made only when the first found nothing.
    return out.empty() ? pick(false) : out;
}

TDevList Copy_Devices(const TDevList& DevList)
{
    // Each EEP entry is rebuilt from its three numbers, and each variable is copied into a new
    // object, so the copy shares nothing with DevList.
    auto copyList = [](const TEepList& from) {
        TEepList to;
        for (const auto& e : from) {
            auto c = std::make_unique<TRorFunTyp>();
            c->FRorgNum = e->FRorgNum;
            c->FFuncNum = e->FFuncNum;
            c->FTypeNum = e->FTypeNum;
            for (const auto& v : e->VariableList)
                c->VariableList.push_back(std::make_unique<TVarEnOcean>(*v));
            to.push_back(std::move(c));
        }
        return to;
    };
    TDevList out;
    for (const auto& d : DevList) {
        // Copies the device fields one by one; a field not named here keeps its default in the
        // copy.
        auto c = std::make_unique<TDevice_EnOcean>();
        c->FId = d->FId;
        c->FSecure_Type = d->FSecure_Type;
        c->FKey = d->FKey;
        c->FRollCode = d->FRollCode;
        c->FRollCodeAlg = d->FRollCodeAlg;
        c->FRollCodeTx = d->FRollCodeTx;
        c->FCMACAlg = d->FCMACAlg;
        c->FDataCript = d->FDataCript;
        c->FPTM = d->FPTM;
        c->UnidirectionalList = copyList(d->UnidirectionalList);
        c->SmartACKList = copyList(d->SmartACKList);
        out.push_back(std::move(c));
    }
    return out;
}

std::string Devices_Csv(const TDevList& DevList)
{
    std::vector<std::vector<std::string>> rows;
    rows.emplace_back(Device_Csv_Columns.begin(), Device_Csv_Columns.end());
    for (const auto& d : DevList) {
        const std::vector<std::string> base = deviceFields(*d);
        const size_t before = rows.size();
        // Unidirectional EEPs come before Smart ACK EEPs; every row repeats the device columns,
        // which the import requires of all rows after a device's first.
        for (const auto& [list, name] : {std::pair{&d->UnidirectionalList, kCsvUnidirectional},
                                         std::pair{&d->SmartACKList, kCsvSmartAck}}) {
            for (const auto& eep : *list) {
                if (eep->VariableList.empty()) {
                    rows.push_back(base);
                    eepFields(rows.back(), name, *eep);
                }
                for (const auto& v : eep->VariableList) {
                    rows.push_back(base);
                    auto& row = rows.back();
                    eepFields(row, name, *eep);
                    // The case position is written counting from 1, the form the import reads
                    // back.
                    row[Case] = std::to_string(int64_t(v->FCaseIndex) + 1);
                    row[Data_Field] = v->FData;
                    row[Position] = std::to_string(v->FPosition);
                    row[Bit_Start] = std::to_string(v->FBitStart);
                }
            }
        }
        // A device with no EEP at all still gets its base row, so it survives a round trip.
        if (rows.size() == before)
            rows.push_back(base);
    }
    return Csv_File(rows);
}

DeviceImport Import_Devices_Csv(std::string_view bytes, const TDevList& current, const TCatalog_EnOcean& catalog,
                                const shell::MessageTable& messages)
{
    DeviceImport out;
    // Work happens on a copy; current is never changed, and a refused device leaves its old entry,
    // if any, in Result.
    out.Result = Copy_Devices(current);
    CsvText csv = Read_Csv(bytes);
    auto refuse = [&](size_t line, std::string subject, std::string reason) {
        out.Preview.Add(ImportEntry{line, ImportAction::Refuse, std::move(subject), std::move(reason)});
    };

    if (!csv.Records.empty()) {
        const CsvRecord& header = csv.Records.front();
        // The header needs at least Count cells, with the named columns matched in order (trimmed,
        // letter case aside) and any further cells blank.
        bool headerOk = header.Fields.size() >= size_t(Count);
        for (size_t c = 0; headerOk && c < header.Fields.size(); ++c)
            headerOk = c < size_t(Count) ? Equal_Ignore_Ascii_Case(Trim(header.Fields[c]), Device_Csv_Columns[c])
                                         : Trim(header.Fields[c]).empty();
        if (!headerOk) {
            std::string names;
            for (const char* n : Device_Csv_Columns)
                names += (names.empty() ? "" : ", ") + std::string(n);
            // A wrong header refuses the file as a whole and no data row is read.
            refuse(header.Line, "", Format_Message(Msg(msg::Header, {names}), messages));
        } else {
            DeviceImporter importer(catalog, messages);
            // The project's devices by ID; with two of one ID, the first is replaced.
            std::map<std::string, size_t> existing;
            // Every device of the list being built, by ID, for the check that an ID is not taken.
            std::multimap<std::string, size_t> ids;
            for (size_t i = 0; i < out.Result.size(); ++i) {
                const std::string k = idKey(out.Result[i]->FId);
                // emplace keeps the first index for a key, so with two project devices of one ID
                // the first is the one replaced.
                existing.emplace(k, i);
                ids.emplace(k, i);
            }
            std::map<std::string, size_t> firstLine; // ID key -> line of its first row
            size_t r = 1;
            while (r < csv.Records.size()) {
                // One device: the rows that follow one another with the same ID.
                std::vector<std::vector<std::string>> rows;
                std::vector<size_t> lines;
                bool ok = true;
                // Rows are grouped by the raw ID text, not by its key: consecutive rows "0x01" and
                // "1" form two groups, and the second is then refused as rows apart.
                const std::string id = r < csv.Records.size() && !csv.Records[r].Fields.empty()
                                           ? csv.Records[r].Fields[0]
                                           : std::string();
                while (r < csv.Records.size() && csv.Records[r].Fields[0] == id) {
                    CsvRecord& rec = csv.Records[r++];
                    std::vector<std::string> f = std::move(rec.Fields);
                    bool extra = false;
                    // Only non-empty cells past the last column make a row too long; trailing
                    // blanks are accepted.
                    for (size_t c = size_t(Count); c < f.size(); ++c)
                        extra = extra || !f[c].empty();
                    if (extra) {
                        refuse(rec.Line, id, Format_Message(Msg(msg::Field_Count, {std::to_string(f.size()),
                                                                                   std::to_string(int(Count))}),
                                                            messages));
                        ok = false;
                        // The row is refused and the device will be dropped, but the remaining
                        // rows are still checked so that every reason is reported.
                        continue;
                    }
                    f.resize(size_t(Count)); // fields a spreadsheet left off are empty
                    rows.push_back(std::move(f));
                    lines.push_back(rec.Line);
                }
                const size_t first = lines.empty() ? 0 : lines.front();
                // When every row of the group was refused, the group is skipped without claiming
                // its ID.
                if (rows.empty())
                    continue;
                const std::string key = idKey(id);
                // An ID already used by an earlier group is refused on each of these rows,
                // pointing at the line where that ID first appeared.
                if (auto seen = firstLine.find(key); seen != firstLine.end()) {
                    for (size_t line : lines)
                        refuse(line, id,
                               Format_Message(Msg(msg::Device_Rows_Apart, {id, std::to_string(seen->second)}),
                                              messages));
                    continue;
                }
                firstLine[key] = first;

                const auto match = existing.find(key);
                // The list's size stands for no replaced device, an index that matches no entry.
                const size_t replaced = match != existing.end() ? match->second : out.Result.size();
                const TDevice_EnOcean* taken = nullptr;
                // Any other device with this key makes the ID taken; e.g. when the project has two
                // devices of one ID, the first is replaced and the second blocks it.
                for (auto [it, end] = ids.equal_range(key); it != end && !taken; ++it)
                    if (it->second != replaced)
                        taken = out.Result[it->second].get();
                auto dev = std::make_unique<TDevice_EnOcean>();
                // The device columns are read from the first row; a refusal here still lets the
                // rows be checked for further reasons.
                if (auto reason = importer.Device(*dev, rows.front(), taken)) {
                    refuse(first, id, *reason);
                    ok = false;
                }
                for (size_t i = 0; i < rows.size(); ++i) {
                    if (i > 0 && !sameDeviceFields(rows[i], rows.front())) {
                        refuse(lines[i], id,
                               Format_Message(Msg(msg::Device_Fields_Differ, {std::to_string(first)}), messages));
                        ok = false;
                        continue;
                    }
                    if (auto reason = importer.Row(*dev, rows[i])) {
                        refuse(lines[i], id, *reason);
                        ok = false;
                    }
                }
                // Any refusal drops the whole device; nothing of it reaches Result.
                if (!ok)
                    continue;

                const std::string detail = Format_Message(
                    Msg(msg::Device_Detail, {std::to_string(dev->Eep_Count()), std::to_string(countVariables(*dev))}),
                    messages);
                if (match != existing.end()) {
                    // Replacing in place keeps the device's position, and its ids entry still
                    // points at the same index.
                    out.Result[match->second] = std::move(dev);
                    out.Preview.Add(ImportEntry{first, ImportAction::Replace, id, detail});
                } else {
                    // The index is recorded before the push, so it is the new device's position.
                    ids.emplace(key, out.Result.size());
                    out.Result.push_back(std::move(dev));
                    out.Preview.Add(ImportEntry{first, ImportAction::Add, id, detail});
                }
            }
        }
    }
    // A CSV fault is reported after the records were processed; devices read before it stay in
    // Result.
    if (csv.Fault != CsvFault::None)
        refuse(csv.Fault_Line, "", shell::Csv_Fault_Text(csv.Fault, messages));
    return out;
}

} // namespace fabrello::enocean
