/*
 * Checks that CCompactInt gives back whatever int it was given, through construction, assignment,
 * Set and copying. Small values live in the field and the others aside, where AsideCount counts
 * them, so two tests compare that count before and after to find values left behind.
 */
#include "CCompactInt.h"

#include <gtest/gtest.h>

#include <climits>
#include <new>

namespace {
// The values a stored int may hold: the small ones kept inline, the edges
// of that range and the ones kept aside.
const int kValues[] = {0, 1, 2, -1, 126, 127, 128, -126, -127, -128, -129, 255, 256, 65536,
                       INT_MAX, INT_MIN};
} // namespace

TEST(CCompactIntTest, EveryIntSurvivesConstructionAndEveryChange) {
    const std::size_t asideBefore = CCompactInt::AsideCount();
    // All 256 ordered pairs are tried, so a field goes from inline to aside, back again, and from
    // one aside value to another.
    for (int first : kValues) {
        for (int second : kValues) {
            SCOPED_TRACE(testing::Message() << first << " then " << second);
            CCompactInt field = first;
            EXPECT_EQ(field.Get(), first);
            field = second;
            EXPECT_EQ(static_cast<int>(field), second);
            field.Set(first);
            EXPECT_EQ(field.Get(), first);
        }
    }
    EXPECT_EQ(CCompactInt::AsideCount(), asideBefore) << "a value aside outlived its field";
}

TEST(CCompactIntTest, CopiesKeepTheirOwnValues) {
    const std::size_t asideBefore = CCompactInt::AsideCount();
    {
        CCompactInt original = INT_MIN;
        CCompactInt copy = original;
        CCompactInt assigned = 5;
        assigned = original;
        // If the copies shared the value kept aside, they would now read 1000.
        original = 1000;
        EXPECT_EQ(copy.Get(), INT_MIN);
        EXPECT_EQ(assigned.Get(), INT_MIN);
        copy = 3;
        EXPECT_EQ(assigned.Get(), INT_MIN);
        EXPECT_EQ(original.Get(), 1000);
        // Assigning to itself must not drop the value aside before it has been read.
        assigned = assigned;
        EXPECT_EQ(assigned.Get(), INT_MIN);
    }
    EXPECT_EQ(CCompactInt::AsideCount(), asideBefore);
}

TEST(CCompactIntTest, AFieldMadeWhereAnotherWentDoesNotSeeItsValue) {
    // Items come from a pool that hands the same addresses out again.
    alignas(CCompactInt) unsigned char slot[sizeof(CCompactInt)];
    auto* first = ::new (slot) CCompactInt(70000);
    // Placement new needs this explicit destructor call. Anything still tied to the address
    // afterwards could make the next field read 70000.
    first->~CCompactInt();
    auto* second = ::new (slot) CCompactInt(7);
    EXPECT_EQ(second->Get(), 7);
    second->Set(-300);
    EXPECT_EQ(second->Get(), -300);
    second->~CCompactInt();
}
