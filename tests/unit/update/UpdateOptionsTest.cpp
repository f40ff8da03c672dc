/*
 * Checks the option list of the update dialog: which transfers each option index means, that its
 * texts come from the message table, how an UpdateChoice is restored from and saved into the
 * settings, and how the point key acts in the address fields.
 */
#include "update/UpdateOptions.h"

#include "base/Error.h"
#include "shell/MessageTable.h"

#include <gtest/gtest.h>

namespace fabrello::update {
namespace {

TEST(UpdateOptions, TransfersInTheOrderOfTheOptionsList)
{
    using T = Transfer;
    EXPECT_EQ(Transfers_Of(0), (std::vector<T>{T::Firmware, T::Bank1, T::Bank2, T::Bank3}));
    EXPECT_EQ(Transfers_Of(1), (std::vector<T>{T::Firmware}));
    EXPECT_EQ(Transfers_Of(2), (std::vector<T>{T::Bank1, T::Bank2, T::Bank3}));
    EXPECT_THROW(Transfers_Of(3), Error);
    EXPECT_FALSE(Is_Update_Option(-1));
}

TEST(UpdateOptions, TextsFollowTheMessageTable)
{
    shell::MessageTable m;
    m.Load_Default_Messages();
    // Messages 915 to 917 are overwritten after the defaults load, so the three expected texts can
    // only come from those entries, in that order.
    m.Set(915, "A");
    m.Set(916, "B");
    m.Set(917, "C");
    EXPECT_EQ(Update_Option_Texts(m), (std::vector<std::string>{"A", "B", "C"}));
}

TEST(UpdateOptions, RestoreAndRememberTheChoice)
{
    shell::AppSettings s;
    s.Last_Update_Option = 2;
    s.Last_Read_Back = false;
    UpdateChoice c;
    // The stored address did not split: the fields keep what they showed.
    c.ipFields = {"10", "0", "0", "7"};
    Restore_Update_Choice(c, s, std::nullopt);
    EXPECT_EQ(c.Address(), "10.0.0.7");
    EXPECT_EQ(c.option, 2);
    EXPECT_FALSE(c.readBack);
    Restore_Update_Choice(c, s, std::array<std::string, 4>{"192", "168", "2", "205"});
    EXPECT_EQ(c.Address(), "192.168.2.205");

    c.ipFields = {" 010", "1", "", "x"};
    c.option = 1;
    c.readBack = true;
    // Remember_Update_Options stores only the option and read-back, so the address from the
    // restore stays; Remember_Update_Choice then joins the four fields with points exactly as
    // typed, blanks and letters included.
    Remember_Update_Options(s, c);
    EXPECT_EQ(s.ipaddress, "192.168.2.205") << "the serial layout keeps the address";
    EXPECT_EQ(s.Last_Update_Option, 1);
    EXPECT_TRUE(s.Last_Read_Back);
    Remember_Update_Choice(s, c);
    EXPECT_EQ(s.ipaddress, " 010.1..x");
}

// The point moves on through the first three address fields and is never
// typed; every other key, digits or not, is typed as usual.
TEST(UpdateOptions, PointKeyInTheAddressFields)
{
    const struct {
        int field;
        char32_t key;
        bool swallow;
        int next;
    } cases[] = {
        {0, U'.', true, 1}, {1, U'.', true, 2}, {2, U'.', true, 3}, {3, U'.', true, -1},
        {0, U'1', false, -1}, {3, U'x', false, -1}, {1, U',', false, -1},
    };
    for (const auto& c : cases) {
        // A point in the last field is swallowed too, but there is no field after it, so nextField
        // is -1, the same value every non-point key gets.
        const AddressKey k = Address_Field_Key(c.field, c.key);
        EXPECT_EQ(k.swallow, c.swallow) << c.field << " " << char(c.key);
        EXPECT_EQ(k.nextField, c.next) << c.field << " " << char(c.key);
    }
}

} // namespace
} // namespace fabrello::update
