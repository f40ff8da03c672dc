#pragma once
// The EEP catalogue: the read-only tree of EnOcean Equipment Profiles the
// configurator offers (RORG -> FUNC -> TYPE -> case -> data field), read once
// from CAT_EnOcean/eep.xml. Each parent keeps its children and, in a parallel
// list, one display string per child: a position in one is a position in the other.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fabrello::enocean {

// One enumeration entry of a data field: raw values r with
// First <= (r AND Mask) <= Last mean Text. A bit pattern such as 0b11X0XXXX
// has the X bits cleared in Mask.
struct TEnumEntry {
    uint64_t Mask = ~uint64_t(0);
    uint64_t First = 0, Last = 0;
    std::string Text;
};

// A linear pair of ends: raw Min ... Max, or scaled Min ... Max.
struct TValueEnds {
    bool Present = false;
    double Min = 0, Max = 0;
};

struct TDataField {
    std::string FData;
    std::string FShortcut;
    std::string FDescription;
    std::string FInfo;
    int32_t FBitOffs = 0;
    int32_t FBitSize = 0;
    // Engineering values, when the catalogue gives them (elements range,
    // scale, unit and enum of the datafield): the valid raw range and the
    // scaled range it maps to linearly, the unit, the enumeration entries.
    TValueEnds FRange;
    TValueEnds FScale;
    std::string FUnit;
    std::vector<TEnumEntry> FEnum;
};

struct TCase {
    std::string FTitle;
    int32_t FCaseIdSize = 0;
    int32_t FCaseIdOffset = 0;
    int32_t FCaseId = 0;
    std::vector<std::unique_ptr<TDataField>> List_DataField;
    std::vector<std::string> DataField_SL;
};

struct TType {
    int32_t FNumber = 0;
    std::string FTitle;
    std::vector<std::unique_ptr<TCase>> List_Case;
    std::vector<std::string> Case_SL;
};

struct TFunc {
    int32_t FNumber = 0;
    std::string FTitle;
    std::vector<std::unique_ptr<TType>> List_Type;
    std::vector<std::string> Type_SL;
};

struct TRorg {
    int32_t FNumber = 0;
    std::string FTitle;
    std::vector<std::unique_ptr<TFunc>> List_Func;
    std::vector<std::string> Func_SL;
};

class TCatalog_EnOcean {
public:
    std::vector<std::unique_ptr<TRorg>> List_Rorg;
    std::vector<std::string> Rorg_SL;

    // Fills the catalogue from an eep.xml file (whatever it held before is
    // dropped first); false for a missing or unparsable file (the catalogue then
    // stays empty) or a failing last entry. Never throws for the file's content.
    bool Read_Cat_EnOcean_XML(const std::string& FileName);

    // Why the last read returned false before reaching the content (missing
    // file, XML error with its offset); empty when the file was parsed.
    const std::string& readError() const { return m_readError; }

    // Drops every entry.
    void Clear();

    int Get_RorgNum_Index(int32_t RorgNum) const;
    int Get_FuncNum_Index(int32_t RorgNum, int32_t FuncNum) const;
    int Get_TypeNum_Index(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const;
    int Get_DataField_Index(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum, int32_t CaseNum,
                            const std::string& Data) const;
    // nullptr when absent.
    const TCase* Get_CaseObj(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum, int32_t CaseNum) const;

    std::string Get_Rorg_Name_Str(int32_t RorgNum) const;
    std::string Get_Func_Name_Str(int32_t RorgNum, int32_t FuncNum) const;
    std::string Get_Type_Name_Str(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const;
    std::string Get_Case_Name_Str(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum, int32_t CaseNum) const;

private:
    const TFunc* firstFunc(int32_t RorgNum, int32_t FuncNum, int* index) const;
    const TFunc* findFunc(int32_t RorgNum, int32_t FuncNum) const;
    const TType* findType(int32_t RorgNum, int32_t FuncNum, int32_t TypeNum) const;

    std::string m_readError;
};

} // namespace fabrello::enocean
