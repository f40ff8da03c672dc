/*
 * Checks the engineering-unit tables: Desc_Unit names units 0 to 236, Unit_Types and Units_Of_Type
 * split them into 23 groups, Unit_Of_Choice and Unit_Names_Of_Type map a group and a position in
 * it back to units, and Unit_Label turns a chooser cell into its label.
 */
#include "bacnet/EngUnits.h"

#include <gtest/gtest.h>

#include <set>

namespace fabrello::bacnet {
namespace {

TEST(EngUnits, NamesByNumberAndUnknownOutsideTheEnumeration)
{
    const struct {
        int number;
        const char* name;
    } cases[] = {
        {0, "square-meters"},     {62, "degrees-Celsius"},  {95, "no-units"},
        {116, "square-centimeters"}, {207, "per-mille"},    {236, "minutes-per-degree-kelvin"},
        {166, "meters-per-second-per-second"}, {234, "pH"}, {-1, "unknown"},
        {237, "unknown"},          {65535, "unknown"},
    };
    // Any number outside 0 to 236, negative or large, gives "unknown".
    for (const auto& c : cases)
        EXPECT_EQ(Desc_Unit(c.number), c.name) << c.number;
}

TEST(EngUnits, EveryUnitBelongsToExactlyOneOfTheTwentyThreeTypes)
{
    ASSERT_EQ(Unit_Types().size(), 23u);
    EXPECT_EQ(Unit_Types().front(), "Acceleration");
    EXPECT_EQ(Unit_Types()[13], "Mass Flow");
    EXPECT_EQ(Unit_Types().back(), "Other");
    std::multiset<int> seen;
    // Collecting every group's units in a multiset shows each of 0 to 236 exactly once, so the
    // groups neither overlap nor leave a unit out.
    for (int t = 0; t < 23; ++t)
        for (int u : Units_Of_Type(t))
            seen.insert(u);
    EXPECT_EQ(seen.size(), 237u);
    for (int u = 0; u < 237; ++u)
        EXPECT_EQ(seen.count(u), 1u) << u;
    std::set<std::string> names;
    for (int u = 0; u < 237; ++u)
        names.insert(Desc_Unit(u));
    EXPECT_EQ(names.size(), 237u); // no name twice
}

TEST(EngUnits, ChoiceByTypeAndPosition)
{
    const struct {
        // A type or position out of range gives 0. {22, 59} is out of range as well: unit 0 is in
        // group 1 and no unit is in two groups, so a result of 0 also stands for the first Area
        // unit.
        int type, pos, unit;
    } cases[] = {
        {0, 0, 166},  {1, 1, 116},  {22, 29, 207}, {22, 58, 236}, {16, 0, 62},
        {21, 12, 192}, {22, 59, 0}, {23, 0, 0},    {-1, 0, 0},    {3, -1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Unit_Of_Choice(c.type, c.pos), c.unit) << c.type << "/" << c.pos;
    EXPECT_EQ(Unit_Names_Of_Type(1),
              (std::vector<std::string>{"square-meters", "square-centimeters", "square-feet",
                                        "square-inches"}));
}

TEST(EngUnits, ChooserLabelReadsTheCellAsANumber)
{
    // The whole cell must read as a number, decimal or $-prefixed hex ($3E is 62); a trailing
    // space or a number above 236 gives "unknown".
    EXPECT_EQ(Unit_Label(""), "-> unknown");
    EXPECT_EQ(Unit_Label("62"), "-> degrees-Celsius");
    EXPECT_EQ(Unit_Label("$3E"), "-> degrees-Celsius");
    EXPECT_EQ(Unit_Label("62 "), "-> unknown");
    EXPECT_EQ(Unit_Label("300"), "-> unknown");
}

} // namespace
} // namespace fabrello::bacnet
