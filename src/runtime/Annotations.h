#pragma once
// What the converter's tables mean to a person: the banks keep only numbers
// (RORG, bit offsets, positions), so the names of the EEPs and variables and
// the catalogue data fields behind them come from the project that was
// compiled into those banks. Also: which catalogue EEPs fit a telegram of an
// unknown sender. The converter's decoding needs none of this.
#include "runtime/Runtime.h"

#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"

#include <string>
#include <vector>

namespace fabrello::runtime {

struct EepLabel {
    int32_t Rorg = 0, Func = 0, Type = 0;
    std::string Text; // "A5-02-05"
};

struct VariableLabel {
    std::string Name;                            // the data field's name (FData)
    int32_t Case_Index = -1;                     // the catalogue case (CaseInd)
    const enocean::TDataField* Field = nullptr;  // null when the catalogue lacks it
};

struct Annotations {
    bool Present = false;              // false: the project does not match the banks
    std::vector<EepLabel> Eeps;        // per Runtime::Eeps() entry
    std::vector<VariableLabel> Variables; // per Runtime::Variables() entry
};

// "A5-02-05": each number as two (or more) upper-case hexadecimal digits.
std::string Eep_Text(int32_t rorg, int32_t func, int32_t type);

// Names the runtime's tables from the EnOcean model the banks were compiled
// from, grouping the variables into cases exactly as the image compiler does.
// When the model does not give the very same tables (another project, or
// edited since), Present is false and nothing is named.
Annotations Annotate(const Runtime& runtime, const enocean::TDevList& devices,
                     const enocean::TCatalog_EnOcean& catalog);

// The catalogue's EEPs ("A5-02-05") that fit a telegram: the same RORG and a
// data length its cases can have (RPS and 1BS: 1 byte, 4BS: 4 bytes, VLD: the
// case whose command the telegram holds needs no more bytes than it has). For
// a teach-in that announces an EEP which the catalogue has, that one comes first.
std::vector<std::string> Fitting_Eeps(const enocean::TCatalog_EnOcean& catalog, const esp3::Erp1& telegram,
                                      const TeachIn& teachIn);

} // namespace fabrello::runtime
