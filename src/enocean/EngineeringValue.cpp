/*
 * Turns a raw field value into an engineering reading. The reading has the text of the first enum
 * entry whose masked value falls in its bounds. When the raw value lies in the field's range, it
 * also has a value scaled linearly onto the scale range and rounded to the decimals that one raw
 * step needs.
 */
#include "enocean/EngineeringValue.h"

#include <algorithm>
#include <cmath>
#include <charconv>

namespace fabrello::enocean {

EngineeringValue Engineering_Value(const TDataField& field, uint64_t raw)
{
    EngineeringValue v;
    for (const TEnumEntry& e : field.FEnum) {
        const uint64_t masked = raw & e.Mask;
        if (masked >= e.First && masked <= e.Last) {
            v.Text = &e.Text;
            break;
        }
    }
    if (!field.FRange.Present)
        return v;
    const double lo = std::min(field.FRange.Min, field.FRange.Max);
    const double hi = std::max(field.FRange.Min, field.FRange.Max);
    const double r = double(raw);
    if (r < lo || r > hi)
        return v;
    double value = r;
    int decimals = 0;
    const double rawSpan = field.FRange.Max - field.FRange.Min;
    if (field.FScale.Present && rawSpan != 0) {
        const double span = field.FScale.Max - field.FScale.Min;
        value = field.FScale.Min + (r - field.FRange.Min) * span / rawSpan;
        const double step = std::fabs(span / rawSpan);
        if (step > 0)
            decimals = std::clamp(int(std::ceil(-std::log10(step) - 1e-9)), 0, 6);
    }
    const double factor = std::pow(10.0, decimals);
    value = std::round(value * factor) / factor;
    if (value == 0)
        value = 0; // no "-0"
    v.Has_Value = true;
    v.Value = value;
    v.Decimals = decimals;
    if (!field.FUnit.empty())
        v.Unit = &field.FUnit;
    return v;
}

std::string Format_Engineering(double value, int decimals)
{
    // to_chars: the same text in every locale.
    char buf[400];
    auto [p, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    return ec == std::errc() ? std::string(buf, p) : std::string();
}

} // namespace fabrello::enocean
