#include "enocean/Catalog.h"

#include "base/IntFromText.h"
#include "base/Text.h"
#include "base/Xml.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <cstring>
#include <filesystem>
#include <pugixml.hpp>

namespace fabrello::enocean {
namespace {

// RORGs whose cases the device tells apart by a condition in the telegram.
constexpr int32_t kRorgStatusCases = 0xF6; // by the status bits
constexpr int32_t kRorgDataCases = 0xD2;   // by a data field

// The catalogue is parsed with the program's options plus one: a text that is
// the first child of its element is kept in the element itself instead of in a
// child node. That halves the nodes of a catalogue (almost every element is a
// leaf holding a number or a name) and so the time to parse and walk it. The
// text rules below read both forms, so what an element holds is judged exactly
// as with a separate text node: text followed by anything else is still mixed
// content, and comments are still nodes.
constexpr unsigned kCatalogParseOptions = kXmlParseOptions | pugi::parse_embed_pcdata;

// pugi::xml_node is a handle around one node pointer; this view tests it for
// emptiness inline. The library's own test is an out-of-line call, and the
// reader tests every node it walks.
class Node : public pugi::xml_node {
public:
    Node(const pugi::xml_node& node) : pugi::xml_node(node) {}
    bool present() const { return _root != nullptr; }
};

// Exact, case-sensitive name test, inlined: it runs for every child walked.
template <size_t N>
bool hasName(const char* name, const char (&wanted)[N])
{
    for (size_t i = 0; i < N; ++i)
        if (name[i] != wanted[i])
            return false;
    return true;
}

template <size_t N>
bool isNamed(const pugi::xml_node& node, const char (&wanted)[N])
{
    return hasName(node.name(), wanted);
}

// The text of an element: the value of its single text or CDATA child, or empty
// for an empty element. Anything else (child elements, comments, mixed content)
// cannot stand for a value; nullptr then, which fails the entity being read.
const char* strictText(const pugi::xml_node& element)
{
    const char* embedded = element.value();
    Node only = element.first_child();
    if (!only.present())
        return embedded;
    if (*embedded || Node(only.next_sibling()).present())
        return nullptr;
    pugi::xml_node_type type = only.type();
    if (type == pugi::node_pcdata || type == pugi::node_cdata)
        return only.value();
    return nullptr;
}

// Free-text fields (description, info) often carry markup such as <br/> in the
// published profile lists; they are kept only when they are one plain text node
// and otherwise read as empty, so the data field itself is still offered.
const char* plainText(const pugi::xml_node& element)
{
    const char* embedded = element.value();
    Node only = element.first_child();
    if (!only.present())
        return embedded;
    if (!*embedded && !Node(only.next_sibling()).present() && only.type() == pugi::node_pcdata)
        return only.value();
    return "";
}

// Entries are fresh, so a text is built in place rather than assigned over.
void setText(std::string& out, const char* text)
{
    if (*text)
        out = std::string(text);
}

bool readText(const pugi::xml_node& element, std::string& out)
{
    const char* text = strictText(element);
    if (!text)
        return false;
    setText(out, text);
    return true;
}

bool readNumber(const pugi::xml_node& element, int32_t& out)
{
    const char* text = strictText(element);
    if (!text)
        return false;
    out = Int_From_Text(text, 0);
    return true;
}

// Reads 'number' and 'title' (each only when present); false when either text
// cannot be read. The number comes first: a failing number leaves the title unread.
template <class Entry>
bool readNumberAndTitle(const pugi::xml_node& element, Entry& entry)
{
    pugi::xml_node number = element.child("number");
    if (number && !readNumber(number, entry.FNumber))
        return false;
    pugi::xml_node title = element.child("title");
    if (title && !readText(title, entry.FTitle))
        return false;
    return true;
}

void appendDecimal(std::string& out, int64_t value)
{
    char buf[24];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, res.ptr);
}

template <class Entry>
std::string numberDisplay(const Entry& entry)
{
    std::string s = Hex_Display(entry.FNumber);
    s += " : ";
    s += entry.FTitle;
    return s;
}

std::string caseDisplay(size_t position1, const std::string& title)
{
    std::string s;
    s.reserve(title.size() + 8);
    appendDecimal(s, int64_t(position1));
    s += " -> ";
    s += title;
    return s;
}

std::string dataFieldDisplay(const TDataField& field)
{
    std::string s;
    s.reserve(field.FData.size() + 16);
    s += field.FData;
    s += " : ";
    appendDecimal(s, field.FBitOffs);
    s += ", ";
    appendDecimal(s, field.FBitSize);
    return s;
}

bool readDecimal(const pugi::xml_node& element, double& out)
{
    const char* text = strictText(element);
    if (!text || !*text)
        return false;
    // from_chars, not strtod: the window program runs in the user's locale,
    // where the decimal separator may be a comma.
    std::string_view t(text);
    if (t.front() == '+')
        t.remove_prefix(1);
    double v = 0;
    auto [p, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    if (ec != std::errc() || p != t.data() + t.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// <range> or <scale>: <min> and <max>, both readable, or nothing.
void readEnds(const pugi::xml_node& element, TValueEnds& ends)
{
    TValueEnds e;
    e.Present = readDecimal(element.child("min"), e.Min) && readDecimal(element.child("max"), e.Max);
    if (e.Present)
        ends = e;
}

bool readRaw(std::string_view text, uint64_t& out)
{
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out, base);
    return ec == std::errc() && p == text.data() + text.size() && !text.empty();
}

// An enumeration entry's raw values: "5", "0x1E", "0..127", "0x01..0x64" or
// a bit pattern "0b11X0XXXX" (X: not compared).
bool readEnumValue(std::string_view text, TEnumEntry& entry)
{
    if (text.size() > 2 && text[0] == '0' && text[1] == 'b') {
        text.remove_prefix(2);
        if (text.empty() || text.size() > 64)
            return false;
        uint64_t mask = 0, value = 0;
        for (char c : text) {
            mask <<= 1;
            value <<= 1;
            if (c == '1' || c == '0') {
                mask |= 1;
                value |= uint64_t(c == '1');
            } else if (c != 'X') {
                return false;
            }
        }
        entry.Mask = mask;
        entry.First = entry.Last = value;
        return true;
    }
    const size_t dots = text.find("..");
    if (dots == std::string_view::npos)
        return readRaw(text, entry.First) && ((entry.Last = entry.First), true);
    return readRaw(text.substr(0, dots), entry.First) && readRaw(text.substr(dots + 2), entry.Last)
           && entry.First <= entry.Last;
}

// <enum> holding <item><value>...</value><description>...</description></item>
// entries; an entry that cannot be read is left out.
void readEnum(const pugi::xml_node& element, std::vector<TEnumEntry>& out)
{
    for (Node item = element.first_child(); item.present(); item = item.next_sibling()) {
        if (!isNamed(item, "item"))
            continue;
        const char* value = strictText(item.child("value"));
        TEnumEntry entry;
        if (!value || !readEnumValue(value, entry))
            continue;
        setText(entry.Text, plainText(item.child("description")));
        out.push_back(std::move(entry));
    }
}

// A reserved field is not offered at all: it reports false and is dropped.
bool Read_DataField_XML(const pugi::xml_node& element, TDataField& field)
{
    // One walk for all the named children; the first of each name counts.
    static const pugi::xml_node none;
    Node data = none, shortcut = none, description = none, info = none, bitoffs = none, bitsize = none;
    Node range = none, scale = none, unit = none, enumeration = none;
    for (Node child = element.first_child(); child.present(); child = child.next_sibling()) {
        const char* name = child.name();
        switch (name[0]) {
        case 'r':
            if (hasName(name, "reserved"))
                return false;
            if (!range.present() && hasName(name, "range"))
                range = child;
            break;
        case 'u':
            if (!unit.present() && hasName(name, "unit"))
                unit = child;
            break;
        case 'e':
            if (!enumeration.present() && hasName(name, "enum"))
                enumeration = child;
            break;
        case 'd':
            if (!data.present() && hasName(name, "data"))
                data = child;
            else if (!description.present() && hasName(name, "description"))
                description = child;
            break;
        case 's':
            if (!shortcut.present() && hasName(name, "shortcut"))
                shortcut = child;
            else if (!scale.present() && hasName(name, "scale"))
                scale = child;
            break;
        case 'i':
            if (!info.present() && hasName(name, "info"))
                info = child;
            break;
        case 'b':
            if (!bitoffs.present() && hasName(name, "bitoffs"))
                bitoffs = child;
            else if (!bitsize.present() && hasName(name, "bitsize"))
                bitsize = child;
            break;
        default:
            break;
        }
    }
    if (data.present() && !readText(data, field.FData))
        return false;
    if (shortcut.present() && !readText(shortcut, field.FShortcut))
        return false;
    if (description.present())
        setText(field.FDescription, plainText(description));
    if (info.present())
        setText(field.FInfo, plainText(info));
    if (bitoffs.present() && !readNumber(bitoffs, field.FBitOffs))
        return false;
    if (bitsize.present() && !readNumber(bitsize, field.FBitSize))
        return false;
    // Engineering values only add to the field: whatever they hold, the field
    // itself is read as before.
    if (range.present())
        readEnds(range, field.FRange);
    if (scale.present())
        readEnds(scale, field.FScale);
    if (unit.present())
        setText(field.FUnit, plainText(unit));
    if (enumeration.present())
        readEnum(enumeration, field.FEnum);
    return true;
}

// The case identifier of a rocker-switch (0xF6) case is built from its status
// fields the way the device firmware builds it: each field with a non-zero value
// contributes value << (7 - bit offset). The three working values are bytes and
// carry over from one status field to the next, so a status field may leave out
// a child that an earlier one of the same case gave.
struct StatusWork {
    uint8_t value = 0;
    uint8_t shift = 0;
    uint8_t size = 0;
};

bool readStatusField(const pugi::xml_node& field, StatusWork& work, TCase& c)
{
    int32_t n = 0;
    if (pugi::xml_node value = field.child("value")) {
        if (!readNumber(value, n))
            return false;
        work.value = uint8_t(n);
    }
    if (work.value == 0)
        return true;
    if (pugi::xml_node bitoffs = field.child("bitoffs")) {
        if (!readNumber(bitoffs, n))
            return false;
        work.shift = uint8_t(7u - uint32_t(n));
    }
    if (pugi::xml_node bitsize = field.child("bitsize")) {
        if (!readNumber(bitsize, n))
            return false;
        work.size = uint8_t(n);
    }
    if (work.size != 0)
        c.FCaseId = int32_t(uint32_t(c.FCaseId) + (uint32_t(work.value) << (work.shift % 32)));
    return true;
}

bool readConditionDataField(const pugi::xml_node& field, TCase& c)
{
    if (pugi::xml_node value = field.child("value"); value && !readNumber(value, c.FCaseId))
        return false;
    if (pugi::xml_node bitoffs = field.child("bitoffs"); bitoffs && !readNumber(bitoffs, c.FCaseIdOffset))
        return false;
    if (pugi::xml_node bitsize = field.child("bitsize"); bitsize && !readNumber(bitsize, c.FCaseIdSize))
        return false;
    return true;
}

// Moves the entries read into a parent's list in one allocation; the catalogue
// is read at every start, so it is built without regrowing its lists.
template <class T>
void moveInto(std::vector<std::unique_ptr<T>>& read, std::vector<std::unique_ptr<T>>& list)
{
    list.reserve(list.size() + read.size());
    for (auto& entry : read)
        list.push_back(std::move(entry));
    read.clear();
}

// Reads the levels below the profile. Each level collects its kept children in
// a scratch list first (reused from entry to entry) and then moves them into the
// parent, together with their display strings.
class Reader {
public:
    bool Read_Rorg_XML(const pugi::xml_node& element, TRorg& rorg);

private:
    bool Read_Func_XML(const pugi::xml_node& element, int32_t rorgNum, TFunc& func);
    bool Read_Type_XML(const pugi::xml_node& element, int32_t rorgNum, TType& type);
    bool Read_Case_XML(const pugi::xml_node& element, int32_t rorgNum, TCase& c);

    std::vector<std::unique_ptr<TFunc>> m_funcs;
    std::vector<std::unique_ptr<TType>> m_types;
    std::vector<std::unique_ptr<TCase>> m_cases;
    std::vector<std::unique_ptr<TDataField>> m_fields;
};

bool Reader::Read_Case_XML(const pugi::xml_node& element, int32_t rorgNum, TCase& c)
{
    if (pugi::xml_node title = element.child("title"); title && !readText(title, c.FTitle))
        return false;
    c.FCaseIdSize = 0;
    c.FCaseIdOffset = 0;
    c.FCaseId = 0;
    StatusWork work;
    const bool byStatus = rorgNum == kRorgStatusCases;
    const bool byData = rorgNum == kRorgDataCases;

    m_fields.clear();
    for (Node child = element.first_child(); child.present(); child = child.next_sibling()) {
        if (isNamed(child, "datafield")) {
            // Default-initialised: every member has its own initialiser, so the
            // zero fill that make_unique's value-initialisation adds is wasted.
            std::unique_ptr<TDataField> field(new TDataField);
            if (Read_DataField_XML(child, *field))
                m_fields.push_back(std::move(field));
        } else if ((byStatus || byData) && isNamed(child, "condition")) {
            c.FCaseId = 0;
            for (Node part = child.first_child(); part.present(); part = part.next_sibling()) {
                if (byStatus && isNamed(part, "statusfield")) {
                    if (!readStatusField(part, work, c))
                        return false;
                } else if (byData && isNamed(part, "datafield")) {
                    if (!readConditionDataField(part, c))
                        return false;
                }
            }
        }
    }
    c.DataField_SL.reserve(c.DataField_SL.size() + m_fields.size());
    for (const auto& field : m_fields)
        c.DataField_SL.push_back(dataFieldDisplay(*field));
    moveInto(m_fields, c.List_DataField);
    return true;
}

bool Reader::Read_Type_XML(const pugi::xml_node& element, int32_t rorgNum, TType& type)
{
    if (!readNumberAndTitle(element, type))
        return false;
    bool report = true;
    m_cases.clear();
    for (Node child = element.first_child(); child.present(); child = child.next_sibling()) {
        if (!isNamed(child, "case"))
            continue;
        auto c = std::make_unique<TCase>();
        report = Read_Case_XML(child, rorgNum, *c);
        if (report)
            m_cases.push_back(std::move(c));
    }
    // Numbered by the count of kept cases, so a dropped case leaves no gap.
    type.Case_SL.reserve(type.Case_SL.size() + m_cases.size());
    for (const auto& c : m_cases)
        type.Case_SL.push_back(caseDisplay(type.Case_SL.size() + 1, c->FTitle));
    moveInto(m_cases, type.List_Case);
    return report;
}

bool Reader::Read_Func_XML(const pugi::xml_node& element, int32_t rorgNum, TFunc& func)
{
    if (!readNumberAndTitle(element, func))
        return false;
    bool report = true;
    m_types.clear();
    for (Node child = element.first_child(); child.present(); child = child.next_sibling()) {
        if (!isNamed(child, "type"))
            continue;
        auto type = std::make_unique<TType>();
        report = Read_Type_XML(child, rorgNum, *type);
        // A TYPE is kept whatever its report; only its FUNC pays for a failing last case.
        m_types.push_back(std::move(type));
    }
    func.Type_SL.reserve(func.Type_SL.size() + m_types.size());
    for (const auto& type : m_types)
        func.Type_SL.push_back(numberDisplay(*type));
    moveInto(m_types, func.List_Type);
    return report;
}

bool Reader::Read_Rorg_XML(const pugi::xml_node& element, TRorg& rorg)
{
    if (!readNumberAndTitle(element, rorg))
        return false;
    bool report = true;
    m_funcs.clear();
    for (Node child = element.first_child(); child.present(); child = child.next_sibling()) {
        if (!isNamed(child, "func"))
            continue;
        auto func = std::make_unique<TFunc>();
        report = Read_Func_XML(child, rorg.FNumber, *func);
        if (report)
            m_funcs.push_back(std::move(func));
    }
    rorg.Func_SL.reserve(rorg.Func_SL.size() + m_funcs.size());
    for (const auto& func : m_funcs)
        rorg.Func_SL.push_back(numberDisplay(*func));
    moveInto(m_funcs, rorg.List_Func);
    return report;
}

// The catalogue's own layout has 'profile' as the document element; the
// profile lists published by the EnOcean Alliance wrap it in an 'eep' element.
pugi::xml_node findProfile(const pugi::xml_document& doc)
{
    if (pugi::xml_node profile = doc.child("profile"))
        return profile;
    if (pugi::xml_node eep = doc.child("eep"))
        return eep.child("profile");
    return {};
}

bool inRange(int32_t position, size_t count)
{
    return position >= 0 && size_t(position) < count;
}

} // namespace

void TCatalog_EnOcean::Clear()
{
    List_Rorg.clear();
    Rorg_SL.clear();
    m_readError.clear();
}

bool TCatalog_EnOcean::Read_Cat_EnOcean_XML(const std::string& FileName)
{
    Clear();
    // Only a regular file is handed to the parser: a folder, a FIFO or a device
    // of that name would make it allocate for a bogus size or wait for ever.
    std::error_code ec;
    auto status = std::filesystem::status(FileName, ec);
    if (!std::filesystem::exists(status)) {
        m_readError = "The file " + FileName + " does not exist";
        return false;
    }
    if (!std::filesystem::is_regular_file(status)) {
        m_readError = "The catalogue " + FileName + " is not a file";
        return false;
    }
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_file(FileName.c_str(), kCatalogParseOptions, pugi::encoding_auto);
    if (!parsed) {
        m_readError = "The file " + FileName + " cannot be read as XML (" + parsed.description()
                      + " at offset " + std::to_string(parsed.offset) + ")";
        return false;
    }
    pugi::xml_node profile = findProfile(doc);
    if (!profile)
        return true;

    Reader reader;
    bool report = true;
    for (Node child = profile.first_child(); child.present(); child = child.next_sibling()) {
        if (!isNamed(child, "rorg"))
            continue;
        auto rorg = std::make_unique<TRorg>();
        report = reader.Read_Rorg_XML(child, *rorg);
        if (report) {
            Rorg_SL.push_back(numberDisplay(*rorg));
            List_Rorg.push_back(std::move(rorg));
        }
    }
    return report;
}

int TCatalog_EnOcean::Get_RorgNum_Index(int32_t RorgNum) const
{
    for (size_t i = 0; i < List_Rorg.size(); ++i)
        if (List_Rorg[i]->FNumber == RorgNum)
            return int(i);
    return -1;
}

// The index lookups commit to the first RORG and the first FUNC of the wanted
// numbers: the dialogs address these positions, and in a catalogue with unique
// numbers per level this is the only entry anyway.
const TFunc* TCatalog_EnOcean::firstFunc(int32_t RorgNum, int32_t FuncNum, int* index) const
{
    int r = Get_RorgNum_Index(RorgNum);
    if (r < 0)
        return nullptr;
    const auto& funcs = List_Rorg[size_t(r)]->List_Func;
    for (size_t i = 0; i < funcs.size(); ++i)
        if (funcs[i]->FNumber == FuncNum) {
            if (index)
                *index = int(i);
            return funcs[i].get();
        }
    return nullptr;
}

int TCatalog_EnOcean::Get_FuncNum_Index(int32_t RorgNum, int32_t FuncNum) const
{
    int index = -1;
    return firstFunc(RorgNum, FuncNum, &index) ? index : -1;
}

int TCatalog_EnOcean::Get_TypeNum_Index(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const
{
    const TFunc* func = firstFunc(RorgNum, FuncNum, nullptr);
    if (!func)
        return -1;
    for (size_t i = 0; i < func->List_Type.size(); ++i)
        if (func->List_Type[i]->FNumber == TypeNum)
            return int(i);
    return -1;
}

int TCatalog_EnOcean::Get_DataField_Index(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum, int32_t CaseNum,
                                          const std::string& Data) const
{
    const TFunc* func = firstFunc(RorgNum, FuncNum, nullptr);
    if (!func)
        return -1;
    for (const auto& type : func->List_Type) {
        if (type->FNumber != TypeNum || !inRange(CaseNum, type->List_Case.size()))
            continue;
        const auto& fields = type->List_Case[size_t(CaseNum)]->List_DataField;
        for (size_t i = 0; i < fields.size(); ++i)
            if (fields[i]->FData == Data)
                return int(i);
        return -1;
    }
    return -1;
}

// The object and name lookups search on through later entries of a repeated
// number and return the first hit in document order.
const TFunc* TCatalog_EnOcean::findFunc(int32_t RorgNum, int32_t FuncNum) const
{
    for (const auto& rorg : List_Rorg) {
        if (rorg->FNumber != RorgNum)
            continue;
        for (const auto& func : rorg->List_Func)
            if (func->FNumber == FuncNum)
                return func.get();
    }
    return nullptr;
}

const TType* TCatalog_EnOcean::findType(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const
{
    for (const auto& rorg : List_Rorg) {
        if (rorg->FNumber != RorgNum)
            continue;
        for (const auto& func : rorg->List_Func) {
            if (func->FNumber != FuncNum)
                continue;
            for (const auto& type : func->List_Type)
                if (type->FNumber == TypeNum)
                    return type.get();
        }
    }
    return nullptr;
}

const TCase* TCatalog_EnOcean::Get_CaseObj(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum,
                                           int32_t CaseNum) const
{
    if (CaseNum < 0)
        return nullptr;
    for (const auto& rorg : List_Rorg) {
        if (rorg->FNumber != RorgNum)
            continue;
        for (const auto& func : rorg->List_Func) {
            if (func->FNumber != FuncNum)
                continue;
            for (const auto& type : func->List_Type)
                if (type->FNumber == TypeNum && inRange(CaseNum, type->List_Case.size()))
                    return type->List_Case[size_t(CaseNum)].get();
        }
    }
    return nullptr;
}

std::string TCatalog_EnOcean::Get_Rorg_Name_Str(int32_t RorgNum) const
{
    int r = Get_RorgNum_Index(RorgNum);
    if (r < 0)
        return {};
    return Hex_Display(RorgNum) + " : " + List_Rorg[size_t(r)]->FTitle;
}

std::string TCatalog_EnOcean::Get_Func_Name_Str(int32_t RorgNum, int32_t FuncNum) const
{
    const TFunc* func = findFunc(RorgNum, FuncNum);
    if (!func)
        return {};
    return Hex_Display(FuncNum) + " : " + func->FTitle;
}

std::string TCatalog_EnOcean::Get_Type_Name_Str(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const
{
    const TType* type = findType(RorgNum, FuncNum, TypeNum);
    if (!type)
        return {};
    return Hex_Display(TypeNum) + " : " + type->FTitle;
}

std::string TCatalog_EnOcean::Get_Case_Name_Str(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum,
                                                int32_t CaseNum) const
{
    const TCase* c = Get_CaseObj(RorgNum, FuncNum, TypeNum, CaseNum);
    if (!c)
        return {};
    return caseDisplay(size_t(CaseNum) + 1, c->FTitle);
}

} // namespace fabrello::enocean
