#pragma once
// What a raw value of a catalogue data field means: the scaled value with its
// unit (linear over the field's valid range) or the text of its enumeration entry.
#include "enocean/Catalog.h"

#include <cstdint>
#include <string>

namespace fabrello::enocean {

struct EngineeringValue {
    bool Has_Value = false;            // a scaled (or plain) value within the valid range
    double Value = 0;                  // rounded to Decimals places
    int Decimals = 0;                  // the field's resolution: places worth showing
    const std::string* Unit = nullptr; // the field's unit; null when it has none or no value
    const std::string* Text = nullptr; // the first enumeration entry that holds the raw value
};

// Never throws. A raw value outside the field's valid range has no value; a
// field without a range has none either (its meaning is its enumeration).
// The value is rounded to the resolution of the scale: one raw step of
// A5-02-05 (40 °C over 255 steps) is 0.157 °C, so one decimal.
EngineeringValue Engineering_Value(const TDataField& field, uint64_t raw);

// The value with exactly 'decimals' places ("26.7", "-3", "5.10").
std::string Format_Engineering(double value, int decimals);

} // namespace fabrello::enocean
