#pragma once
// The converter's internal data array (shell/DataArraySize.h) and who uses each byte:
// the EnOcean variables that write bits into it, the publish rows that read
// bytes out of it, and the subscribe rows that write received values into it.
// The two editors never look at each other; only this map joins them.
#include "shell/DataArraySize.h"

#include "commission/Project.h"
#include "enocean/Catalog.h"
#include "shell/Message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace fabrello::commission {

using shell::kDataArrayBytes;

// One EnOcean variable the converter gets (Smart ACK EEPs and variables of
// cases the catalogue does not know are not compiled, so they are not here).
// Its numbers are those of its record in bank 2; the names come from the model.
struct MapVariable {
    size_t Device = 0, Eep = 0, Variable = 0; // positions in the EnOcean model
    std::string Device_Id;                     // the ID text as typed
    int32_t Rorg = 0, Func = 0, Type = 0, Case_Index = 0;
    std::string Case_Title;                    // from the catalogue
    std::string Data;                          // the data field's name
    int32_t Position = 0, Bit_Start = 0, Bit_Size = 0;
    // The bits it writes, counted over the whole array (byte * 8 + bit), end exclusive.
    int64_t First_Bit = 0, End_Bit = 0;
    bool Inside = true; // every bit lies inside the array

    std::string Eep_Text() const;  // "A5-02-05"
    // Device, EEP, case and data field in one line, as a message-table text
    // and in the built-in English texts.
    shell::Message Label_Message() const;
    std::string Label() const;
};

// One row of a topic table, as the converter gets it.
struct MapTopic {
    bool Publish = true;
    int Row = 0;            // 1-based row of its table
    std::string Topic;
    uint32_t QoS = 0;
    uint32_t Type = 0;      // data type code: 0 String, 1 Int, 2 Float, 3 Base64
    int64_t Position = 0;   // first byte
    int64_t Length = 0;     // bytes
    bool Inside = true;     // Position + Length within the array

    // "publish row 3 \"a/b\"" as a message-table text and in the built-in
    // English texts.
    shell::Message Label_Message() const;
    std::string Label() const;
};

// A run of bytes that the same users touch in the same way; the users are
// those of DataArrayMap::Bytes[First].
struct MapRange {
    int First = 0, Last = 0; // bytes, inclusive
    struct Writer {
        uint32_t Variable = 0; // index into DataArrayMap::Variables
        uint8_t Bits = 0;      // mask of the bits it writes in each byte
        bool operator==(const Writer&) const = default;
    };
};

// A variable of the EnOcean model that the converter does not get because the
// catalogue does not know its case (positions in the EnOcean model).
struct SkippedVariable {
    size_t Device = 0, Eep = 0, Variable = 0;
};

struct DataArrayMap {
    std::vector<MapVariable> Variables; // in the order of bank 2 (image/EnOceanTables.h)
    std::vector<MapTopic> Publish;
    std::vector<MapTopic> Subscribe;
    std::vector<SkippedVariable> Skipped;
    std::vector<MapRange> Ranges; // in byte order; bytes nobody uses are left out

    // Per byte: who writes and reads it.
    struct Byte {
        std::vector<MapRange::Writer> Writers; // EnOcean variables, in the order of Variables
        std::vector<uint32_t> Readers;         // publish rows (index into Publish)
        std::vector<uint32_t> Receivers;       // subscribe rows (index into Subscribe)
        bool Used() const { return !Writers.empty() || !Readers.empty() || !Receivers.empty(); }
        bool operator==(const Byte&) const = default;
    };
    std::vector<Byte> Bytes; // kDataArrayBytes entries

    int Used_Bytes() const;
};

// "byte 7" or "bytes 7-9" (inclusive) as a message-table text.
shell::Message Bytes_Message(int64_t first, int64_t last);

// Builds the map of what the converter would get from these files. The
// EnOcean variables are those the compiler makes of the model
// (image::EnOcean_Variable_Tables), so the map also covers a configuration the
// compiler refuses, as far as the model was read.
DataArrayMap Build_Data_Array_Map(const ProjectFiles& files, const enocean::TCatalog_EnOcean& catalog);

// The map as text, one block per range of bytes, and as JSON text.
std::string Map_Text(const DataArrayMap& map);
std::string Map_Json(const DataArrayMap& map);

} // namespace fabrello::commission
