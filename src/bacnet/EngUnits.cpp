/*
 * Maps BACnet engineering unit numbers to their identifiers and groups them for a two-level
 * chooser: the user picks a type from Unit_Types, then a unit from that type's list. kNames turns
 * a number into a name, and typeUnits holds, for each type, the unit numbers in the order the list
 * shows them. Entry i of typeUnits belongs to entry i of Unit_Types, so the two lists must change
 * together. Unit_Of_Choice turns a type and position back into a unit number, and Unit_Label names
 * whatever number a cell holds.
 */
#include "bacnet/EngUnits.h"

#include "base/IntFromText.h"

#include <array>

namespace fabrello::bacnet {
namespace {

// Indexed by the unit number; spelled as the standard's identifiers.
constexpr std::array<const char*, kUnitCount> kNames = {
    "square-meters", "square-feet", "milliamperes", "amperes", "ohms", "volts",          // 0
    "kilovolts", "megavolts", "volt-amperes", "kilovolt-amperes",                          // 6
    "megavolt-amperes", "volt-amperes-reactive", "kilovolt-amperes-reactive",              // 10
    "megavolt-amperes-reactive", "degrees-phase", "power-factor", "joules", "kilojoules",  // 13
    "watt-hours", "kilowatt-hours", "btus", "therms", "ton-hours",                         // 18
    "joules-per-kilogram-dry-air", "btus-per-pound-dry-air", "cycles-per-hour",           // 23
    "cycles-per-minute", "hertz", "grams-of-water-per-kilogram-dry-air",                   // 26
    "percent-relative-humidity", "millimeters", "meters", "inches", "feet",                // 29
    "watts-per-square-foot", "watts-per-square-meter", "lumens", "luxes", "foot-candles", // 34
    "kilograms", "pounds-mass", "tons", "kilograms-per-second", "kilograms-per-minute",    // 39
    "kilograms-per-hour", "pounds-mass-per-minute", "pounds-mass-per-hour", "watts",       // 44
    "kilowatts", "megawatts", "btus-per-hour", "horsepower", "tons-refrigeration",         // 48
    "pascals", "kilopascals", "bars", "pounds-force-per-square-inch",                      // 53
    "centimeters-of-water", "inches-of-water", "millimeters-of-mercury",                   // 57
    "centimeters-of-mercury", "inches-of-mercury", "degrees-Celsius", "degrees-Kelvin",    // 60
    "degrees-Fahrenheit", "degree-days-Celsius", "degree-days-Fahrenheit", "years",        // 64
    "months", "weeks", "days", "hours", "minutes", "seconds", "meters-per-second",         // 68
    "kilometers-per-hour", "feet-per-second", "feet-per-minute", "miles-per-hour",         // 75
    "cubic-feet", "cubic-meters", "imperial-gallons", "liters", "us-gallons",              // 79
    "cubic-feet-per-minute", "cubic-meters-per-second", "imperial-gallons-per-minute",     // 84
    "liters-per-second", "liters-per-minute", "us-gallons-per-minute", "degrees-angular",  // 87
    "degrees-Celsius-per-hour", "degrees-Celsius-per-minute",                              // 91
    "degrees-Fahrenheit-per-hour", "degrees-Fahrenheit-per-minute", "no-units",            // 93
    "parts-per-million", "parts-per-billion", "percent", "percent-per-second",             // 96
    "per-minute", "per-second", "psi-per-degree-Fahrenheit", "radians",                    // 100
    "revolutions-per-minute", "currency1", "currency2", "currency3", "currency4",          // 104
    "currency5", "currency6", "currency7", "currency8", "currency9", "currency10",         // 109
    "square-inches", "square-centimeters", "btus-per-pound", "centimeters",                // 115
    "pounds-mass-per-second", "delta-degrees-Fahrenheit", "delta-degrees-Kelvin",          // 119
    "kilohms", "megohms", "millivolts", "kilojoules-per-kilogram", "megajoules",           // 122
    "joules-per-degree-Kelvin", "joules-per-kilogram-degree-Kelvin", "kilohertz",          // 127
    "megahertz", "per-hour", "milliwatts", "hectopascals", "millibars",                    // 130
    "cubic-meters-per-hour", "liters-per-hour", "kilowatt-hours-per-square-meter",         // 135
    "kilowatt-hours-per-square-foot", "megajoules-per-square-meter",                       // 138
    "megajoules-per-square-foot", "watts-per-square-meter-degree-kelvin",                  // 140
    "cubic-feet-per-second", "percent-obscuration-per-foot",                               // 142
    "percent-obscuration-per-meter", "milliohms", "megawatt-hours", "kilo-btus",           // 144
    "mega-btus", "kilojoules-per-kilogram-dry-air", "megajoules-per-kilogram-dry-air",     // 148
    "kilojoules-per-degree-Kelvin", "megajoules-per-degree-Kelvin", "newton",              // 151
    "grams-per-second", "grams-per-minute", "tons-per-hour", "kilo-btus-per-hour",         // 154
    "hundredths-seconds", "milliseconds", "newton-meters", "millimeters-per-second",       // 158
    "millimeters-per-minute", "meters-per-minute", "meters-per-hour",                      // 162
    "cubic-meters-per-minute", "meters-per-second-per-second", "amperes-per-meter",        // 165
    "amperes-per-square-meter", "ampere-square-meters", "farads", "henrys", "ohm-meters",  // 168
    "siemens", "siemens-per-meter", "teslas", "volts-per-degree-Kelvin",                   // 173
    "volts-per-meter", "webers", "candelas", "candelas-per-square-meter",                  // 177
    "degrees-Kelvin-per-hour", "degrees-Kelvin-per-minute", "joule-seconds",               // 181
    "radians-per-second", "square-meters-per-Newton", "kilograms-per-cubic-meter",         // 184
    "newton-seconds", "newtons-per-meter", "watts-per-meter-per-degree-Kelvin",            // 187
    "microsiemens", "cubic-feet-per-hour", "us-gallons-per-hour", "kilometers",            // 190
    "micrometers", "grams", "milligrams", "milliliters", "milliliters-per-second",         // 194
    "decibels", "decibels-millivolt", "decibels-volt", "millisiemens",                     // 199
    "watt-hours-reactive", "kilowatt-hours-reactive", "megawatt-hours-reactive",           // 203
    "millimeters-of-water", "per-mille", "grams-per-gram", "kilograms-per-kilogram",       // 206
    "grams-per-kilogram", "milligrams-per-gram", "milligrams-per-kilogram",                // 210
    "grams-per-milliliter", "grams-per-liter", "milligrams-per-liter",                     // 213
    "micrograms-per-liter", "grams-per-cubic-meter", "milligrams-per-cubic-meter",         // 216
    "micrograms-per-cubic-meter", "nanograms-per-cubic-meter",                             // 219
    "grams-per-cubic-centimeter", "becquerels", "kilobecquerels", "megabecquerels",        // 221
    "gray", "milligray", "microgray", "sieverts", "millisieverts", "microsieverts",        // 225
    "microsieverts-per-hour", "decibels-a", "nephelometric-turbidity-unit", "pH",          // 231
    "grams-per-square-meter", "minutes-per-degree-kelvin",                                 // 235
};

// Inclusive at both ends: range(105, 114) gives ten numbers, currency1 to currency10. It is empty
// when first exceeds last.
std::vector<int> range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

// Takes 'a' by value so the result is built in that copy and returned, leaving the caller's vector
// alone.
std::vector<int> join(std::vector<int> a, const std::vector<int>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Built once on first call. Within a type the order is not numeric: the Area list {0, 116, 1, 115}
// shows square-meters, square-centimeters, square-feet, square-inches.
const std::vector<std::vector<int>>& typeUnits()
{
    // Entries follow Unit_Types one for one: {166} is Acceleration with
    // meters-per-second-per-second only, and the last entry, Other, adds every number from 207 to
    // 236 through join.
    static const std::vector<std::vector<int>> units = {
        {166},
        {0, 116, 1, 115},
        range(105, 114),
        {2, 3, 167, 168, 169, 199, 200, 201, 170, 171, 4, 172, 145, 122, 123, 190, 202, 173,
         174, 175, 5, 124, 6, 7, 8, 9, 10, 11, 12, 13, 176, 177, 14, 15, 178},
        {16, 17, 125, 126, 18, 19, 146, 203, 204, 205, 20, 147, 148, 21, 22},
        {23, 149, 150, 24, 117},
        {127, 151, 152, 128},
        {153},
        {25, 26, 27, 129, 130, 131},
        {28, 29},
        {194, 30, 118, 193, 31, 32, 33},
        {179, 180, 34, 35, 36, 37, 38},
        {196, 195, 39, 40, 41},
        {154, 155, 42, 43, 44, 119, 45, 46, 156},
        {132, 47, 48, 49, 50, 157, 51, 52},
        {53, 133, 54, 134, 55, 56, 206, 57, 58, 59, 60, 61},
        {62, 63, 181, 182, 64, 65, 66, 120, 121},
        {67, 68, 69, 70, 71, 72, 73, 158, 159},
        {160},
        {161, 162, 74, 163, 164, 75, 76, 77, 78},
        {79, 80, 81, 197, 82, 83},
        {142, 84, 191, 85, 165, 135, 86, 198, 87, 88, 136, 89, 192},
        join({90, 91, 92, 93, 94, 183, 186, 137, 138, 139, 140, 95, 187, 188, 96, 97, 98, 143,
              144, 99, 100, 101, 102, 103, 184, 104, 185, 189, 141},
             range(207, 236)),
    };
    return units;
}

} // namespace

std::string Desc_Unit(int Num_Unit)
{
    // Any int outside 0..236, such as the -1 that Unit_Label passes for a non-number, yields
    // "unknown" instead of indexing past kNames.
    if (Num_Unit < 0 || Num_Unit >= kUnitCount)
        return "unknown";
    // The check above keeps the size_t cast from turning a negative into a huge index.
    return kNames[size_t(Num_Unit)];
}

const std::vector<std::string>& Unit_Types()
{
    // The position in this list is the typeIndex the other functions here take: 0 is Acceleration,
    // 1 Area, 16 Temperature and 22 Other.
    static const std::vector<std::string> types = {
        "Acceleration", "Area", "Currency", "Electrical", "Energy", "Enthalpy", "Entropy",
        "Force", "Frequency", "Humidity", "Length", "Light", "Mass", "Mass Flow", "Power",
        "Pressure", "Temperature", "Time", "Torque", "Velocity", "Volume", "Volumetric Flow",
        "Other"};
    return types;
}

const std::vector<int>& Units_Of_Type(int typeIndex)
{
    // A bad index gets a reference to this static empty list, so callers can keep the reference
    // and loop over it without checking first.
    static const std::vector<int> none;
    const auto& all = typeUnits();
    // Negative indexes are caught before the cast to size_t.
    if (typeIndex < 0 || size_t(typeIndex) >= all.size())
        return none;
    return all[size_t(typeIndex)];
}

std::vector<std::string> Unit_Names_Of_Type(int typeIndex)
{
    // A fresh copy on each call, in the same order as Units_Of_Type, so position i of the shown
    // list maps back through Unit_Of_Choice to the same number.
    std::vector<std::string> names;
    for (int u : Units_Of_Type(typeIndex))
        names.push_back(Desc_Unit(u));
    return names;
}

int Unit_Of_Choice(int typeIndex, int unitIndex)
{
    const auto& units = Units_Of_Type(typeIndex);
    // A bad type gives an empty list, so every unitIndex fails here too. The fallback 0 is also
    // the number of square-meters, so the result alone does not tell the two apart.
    if (unitIndex < 0 || size_t(unitIndex) >= units.size())
        return 0;
    // Example: typeIndex 1 with unitIndex 1 picks 116 from the Area list, square-centimeters.
    return units[size_t(unitIndex)];
}

std::string Unit_Label(std::string_view cellText)
{
    // The cell text "62" gives "-> degrees-Celsius"; "abc" reads as -1 and gives "-> unknown".
    return "-> " + Desc_Unit(Int_From_Text(cellText, -1));
}

} // namespace fabrello::bacnet
