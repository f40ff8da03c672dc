#pragma once
// The converter's decoding of a configuration as it stands in an editor: the
// devices are compiled into bank 2 in memory, exactly as the update step
// compiles EnOcean.xml, and the runtime is built from that bank. Nothing is
// written to disk.
#include "enocean/Catalog.h"
#include "enocean/EnOceanModel.h"
#include "runtime/Annotations.h"
#include "runtime/Runtime.h"

#include <memory>

namespace fabrello::listen {

struct Converter {
    std::unique_ptr<runtime::Runtime> Rt;
    runtime::Annotations Names; // names of the EEPs and variables; Present when they line up
};

// Compiles 'devices' with the catalogue's cases. Throws fabrello::Error as the
// update's build does: an ID or number that is not a number, tables that do
// not fit bank 2.
Converter Compile_Devices(const enocean::TDevList& devices, const enocean::TCatalog_EnOcean& catalog);

} // namespace fabrello::listen
