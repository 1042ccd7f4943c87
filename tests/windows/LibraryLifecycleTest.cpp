// Process attach and detach: FreeLibrary unloads the module and its detach
// destroys every board; the next load starts from 16 fresh placeholders; a
// second process has a table of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/windows/ChildProcess.h"
#include "tests/windows/LoadedModule.h"
#include "tests/windows/SlotSnapshot.h"

namespace pelmora::wintest {
namespace {

void LeaveMarksOnTheTable(const Exports& f) {
    f.SetHiSpeedMode(0);
    f.SetReject50Hz(7);
    f.SetLoPwrStandby(15, 1);
    f.SetBoardAttr(3, 999, 0x1234);  // unlisted type: a placeholder again
}

bool IsFresh(const SlotSnapshot& s) {
    for (const SlotAnswers& slot : s) {
        if (slot != SlotAnswers{PlaceholderFaults, 0, 0}) return false;
    }
    return true;
}

TEST(LibraryLifecycle, FreeLibraryUnmapsTheModuleAndReloadStartsFresh) {
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        PelmoraModule dll;
        ASSERT_TRUE(dll.Loaded()) << dll.Problem();
        EXPECT_EQ(GetModuleHandleA(ModuleName), dll.Handle());
        EXPECT_TRUE(IsFresh(TakeSnapshot(dll.Fn())));
        LeaveMarksOnTheTable(dll.Fn());
        EXPECT_FALSE(IsFresh(TakeSnapshot(dll.Fn())));
        EXPECT_TRUE(dll.Unload());
        EXPECT_EQ(GetModuleHandleA(ModuleName), nullptr);
    }
}

// A second reference keeps the module mapped; only the last FreeLibrary
// runs the detach, so the table survives the first.
TEST(LibraryLifecycle, OnlyTheLastFreeLibraryDetaches) {
    PelmoraModule first;
    ASSERT_TRUE(first.Loaded()) << first.Problem();
    LeaveMarksOnTheTable(first.Fn());
    const SlotSnapshot marked = TakeSnapshot(first.Fn());
    {
        PelmoraModule second;
        ASSERT_TRUE(second.Loaded()) << second.Problem();
        EXPECT_EQ(second.Handle(), first.Handle());
        EXPECT_EQ(TakeSnapshot(second.Fn()), marked);
    }
    EXPECT_EQ(TakeSnapshot(first.Fn()), marked);
}

TEST(LibraryLifecycle, ASecondProcessHasItsOwnTable) {
    PelmoraModule dll;
    ASSERT_TRUE(dll.Loaded()) << dll.Problem();
    LeaveMarksOnTheTable(dll.Fn());
    const SlotSnapshot marked = TakeSnapshot(dll.Fn());
    const std::optional<uint32_t> differing = RunFreshTableChild();
    ASSERT_TRUE(differing.has_value()) << "the second process did not run";
    EXPECT_EQ(*differing, 0u) << "slots of the second process that are not fresh placeholders";
    EXPECT_EQ(TakeSnapshot(dll.Fn()), marked);
}

}  // namespace
}  // namespace pelmora::wintest
