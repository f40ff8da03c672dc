#pragma once
// The form of EnOcean.xml and its one reader. The access editor and the image
// compiler read the file through Read_EnOcean_File, the writer writes it with
// the names below, and what differs between the two readers is an EnOceanPolicy.
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fabrello::enocean {

inline constexpr const char* EnOcean_Root = "EnOcean";
inline constexpr const char* EnOcean_Devices_List = "DevicesList";
inline constexpr const char* EnOcean_Device = "Device";
inline constexpr const char* EnOcean_Unidirectional_List = "UnidirectionalList";
inline constexpr const char* EnOcean_SmartACK_List = "SmartACKList";
inline constexpr const char* EnOcean_Remote = "Remote";
inline constexpr const char* EnOcean_Eep = "RorgFuncType";
inline constexpr const char* EnOcean_Variables_List = "VariablesList";
inline constexpr const char* EnOcean_Variable = "Variable";
inline constexpr const char* EnOcean_Version_Comment = "SW_VERSION = 1.000";

// The attributes of each element, in file order.
namespace device_attr {
enum Attr { Id, Secure_Type, Key, RollCode, RollCodeAlg, RollCodeTx, CMACAlg, DataCript, PTM, Count };
}
inline constexpr const char* Device_Attributes[device_attr::Count] = {
    "Id", "Secure_Type", "Key", "RollCode", "RollCodeAlg", "RollCodeTx", "CMACAlg", "DataCript", "PTM"};
namespace eep_attr {
enum Attr { RorgNum, FuncNum, TypeNum, Count };
}
inline constexpr const char* Eep_Attributes[eep_attr::Count] = {"RorgNum", "FuncNum", "TypeNum"};
namespace var_attr {
enum Attr { CaseInd, Data, BitOffs, BitSize, Position, BitStart, Count };
}
inline constexpr const char* Variable_Attributes[var_attr::Count] = {"CaseInd",  "Data",     "BitOffs",
                                                                     "BitSize", "Position", "BitStart"};

// How one attribute is taken. A taken attribute is required: a record without
// it, or with a number that does not convert, stops the reading.
enum class EnOceanTake : uint8_t {
    Skip,            // not read
    Text,            // as written
    Number,          // an integer (EnOceanNumbers)
    Text_If_Secure,  // as written when the device's Secure_Type is 1 or more, else not read
    Number_If_Manual // an integer when the device's Secure_Type is 2 or more, else not read
};

// What a child node of DevicesList that is not an element does. (In the EEP
// lists and the variable lists such nodes are always passed over.)
enum class EnOceanOtherNodes {
    Stop, // the reading stops there: it cannot be a device
    Skip  // passed over
};

enum class EnOceanLists {
    Both,               // UnidirectionalList and SmartACKList
    Unidirectional_Only // SmartACKList is not read
};

enum class EnOceanNumbers {
    Int32,      // the shared integer rules in the signed 32-bit range
    Low_32_Bits // the shared integer rules in the 64-bit range; the reader keeps the low 32 bits
};

enum class EnOceanVariables {
    Whole,     // every taken attribute of a variable, in file order
    Case_First // CaseInd first; the other attributes only when the sink keeps
               // the case (EnOceanSink::Keep_Case)
};

// What the reading does at a fault and how it tells it.
enum class EnOceanFaults {
    Report, // the reading stops, the devices read before stay with the sink and
            // the result says where and why ("Device 2 (element Device, Id "0x02"):
            // the attribute PTM is missing"); a file without EnOcean or
            // DevicesList is such a fault too
    Throw   // fabrello::Error ("EnOcean.xml: device 1 has no attribute
            // Secure_Type"); a file without EnOcean or DevicesList has no devices
};

struct EnOceanPolicy {
    std::array<EnOceanTake, device_attr::Count> device;
    std::array<EnOceanTake, eep_attr::Count> eep;
    std::array<EnOceanTake, var_attr::Count> variable;
    EnOceanOtherNodes otherNodes;
    EnOceanLists lists;
    EnOceanNumbers numbers;
    EnOceanVariables variables;
    EnOceanFaults faults;
};

namespace take {
inline constexpr EnOceanTake S = EnOceanTake::Skip, T = EnOceanTake::Text, N = EnOceanTake::Number,
                             T1 = EnOceanTake::Text_If_Secure, N2 = EnOceanTake::Number_If_Manual;
}

// The access editor (and the command line's check of it): it keeps every value
// of the file to write it back, so every attribute is required; the ID, key and
// rolling code stay texts as typed.
inline constexpr EnOceanPolicy EnOcean_Editor_Policy{
    {take::T, take::N, take::T, take::T, take::N, take::N, take::N, take::N, take::N},
    {take::N, take::N, take::N},
    {take::N, take::T, take::N, take::N, take::N, take::N},
    EnOceanOtherNodes::Stop,
    EnOceanLists::Both,
    EnOceanNumbers::Int32,
    EnOceanVariables::Whole,
    EnOceanFaults::Report};

// The image compiler: only what goes into the device's tables. The ID is a
// number; the key is read for secure devices, the rolling code and crypto
// settings only for manually set ones; Smart ACK EEPs are not compiled; a
// variable of a case the catalogue does not know is left out unread.
inline constexpr EnOceanPolicy EnOcean_Compiler_Policy{
    {take::N, take::N, take::T1, take::N2, take::N2, take::N2, take::N2, take::N2, take::N2},
    {take::N, take::N, take::N},
    {take::N, take::S, take::N, take::N, take::N, take::N},
    EnOceanOtherNodes::Skip,
    EnOceanLists::Unidirectional_Only,
    EnOceanNumbers::Low_32_Bits,
    EnOceanVariables::Case_First,
    EnOceanFaults::Throw};

// One element as read. Texts point into the parsed document and are valid
// during the call that hands the record over.
template <size_t N>
struct EnOceanRecord {
    const char* Element = "";  // the element's name
    size_t Index = 0;          // 1-based among the elements of its list
    const char* text[N] = {};  // each attribute taken, as written; nullptr where not read
    int64_t number[N] = {};    // its value where taken as a number, else 0

    // The number as a 32-bit field: under Int32 the value itself, under
    // Low_32_Bits its low 32 bits.
    int32_t Int32(size_t i) const { return int32_t(uint32_t(uint64_t(number[i]))); }
    uint32_t U32(size_t i) const { return uint32_t(uint64_t(number[i])); }
};
using DeviceRecord = EnOceanRecord<device_attr::Count>;
using EepRecord = EnOceanRecord<eep_attr::Count>;
using VariableRecord = EnOceanRecord<var_attr::Count>;

enum class EnOceanList { Unidirectional, SmartACK };

// What a reader does with the records, in file order: per device its record,
// each EEP entry of its lists followed by the entry's variables, then
// End_Device. A device whose reading stops is never ended.
class EnOceanSink {
public:
    virtual ~EnOceanSink() = default;
    // Before the devices, and before the entries of each list: how many elements follow at most.
    virtual void Device_Count(size_t) {}
    virtual void List(EnOceanList, size_t) {}
    virtual void Device(const DeviceRecord& device) = 0;
    // 'variables': the number of elements in its VariablesList.
    virtual void Eep(EnOceanList list, const EepRecord& eep, size_t variables) = 0;
    // Under EnOceanVariables::Case_First: whether a variable of this CaseInd is kept.
    virtual bool Keep_Case(const EepRecord&, const VariableRecord&) { return true; }
    virtual void Variable(const VariableRecord& variable) = 0;
    virtual void End_Device() = 0;
};

// How a reading went.
struct EnOceanLoadReport {
    bool Complete = true; // false when the reading stopped part-way (EnOceanFaults::Report)
    int Devices_Read = 0; // devices ended
    std::string Problem;  // empty when complete; otherwise which device, element or attribute

    // One line for the user: the problem and what was kept.
    std::string Text() const;
};

// Reads 'file' (its first top-level element named EnOcean, that element's
// first DevicesList) into 'sink'. A missing file has no devices. A file that is
// not well-formed XML is a fault like the others.
EnOceanLoadReport Read_EnOcean_File(const std::filesystem::path& file, const EnOceanPolicy& policy,
                                    EnOceanSink& sink);
// The same from the text of a file; 'name' names it where a fault names the file.
EnOceanLoadReport Read_EnOcean_Xml(std::string_view xml, const EnOceanPolicy& policy, EnOceanSink& sink,
                                   const std::string& name = "EnOcean.xml");

} // namespace fabrello::enocean
