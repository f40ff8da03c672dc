#pragma once
// BACnet engineering units: the names of the numbers 0 to 236 of the standard's
// BACnetEngineeringUnits enumeration, and the grouping by type the unit chooser
// offers (23 types; every unit belongs to exactly one).
#include <string>
#include <string_view>
#include <vector>

namespace fabrello::bacnet {

constexpr int kUnitCount = 237;

// The standard's identifier of the unit, or "unknown" outside 0..236.
std::string Desc_Unit(int Num_Unit);

// The 23 unit types in chooser order ("Acceleration" first, "Other" last).
const std::vector<std::string>& Unit_Types();
// The unit numbers of a type, in list order; empty for an index outside the list.
const std::vector<int>& Units_Of_Type(int typeIndex);
// The names shown in the unit list of a type, in list order.
std::vector<std::string> Unit_Names_Of_Type(int typeIndex);
// The unit chosen by type and position in that type's list; 0 when there is no
// such choice.
int Unit_Of_Choice(int typeIndex, int unitIndex);

// The chooser's label for a cell text: "-> " followed by the name of the text
// read as a number (a text that is no number reads as -1: "unknown").
std::string Unit_Label(std::string_view cellText);

} // namespace fabrello::bacnet
