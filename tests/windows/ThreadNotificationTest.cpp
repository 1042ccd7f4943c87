// A thread that starts and ends while the DLL is loaded makes the loader
// call DllMain with thread attach and thread detach; the board table must
// come through both unchanged.
#include <windows.h>

#include <gtest/gtest.h>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/SlotSnapshot.h"

namespace pelmora::wintest {
namespace {

struct ThreadWork {
    const Exports* exports = nullptr;
    SlotSnapshot seen{};
};

DWORD WINAPI SnapshotOnThread(LPVOID argument) {
    auto* work = static_cast<ThreadWork*>(argument);
    work->seen = TakeSnapshot(*work->exports);
    return 0;
}

using ThreadNotifications = LoadedModule;

TEST_F(ThreadNotifications, ThreadAttachAndDetachLeaveTheTableAsItWas) {
    const Exports& f = Fn();
    // Mode bits on two placeholders: a table that is filled again, or
    // emptied, on a thread notification loses them.
    f.SetHiSpeedMode(2);
    f.SetReject50Hz(11);
    f.SetLoPwrStandby(11, 1);
    const SlotSnapshot before = TakeSnapshot(f);
    ASSERT_EQ(before[2].status, 0x0200);
    ASSERT_EQ(before[11].status, 0x0C00);

    for (int round = 0; round < 3; ++round) {
        ThreadWork work{&f, {}};
        HANDLE thread = CreateThread(nullptr, 0, SnapshotOnThread, &work, 0, nullptr);
        ASSERT_NE(thread, nullptr) << "CreateThread failed, error " << GetLastError();
        EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
        CloseHandle(thread);
        EXPECT_EQ(work.seen, before) << "as the thread saw it, round " << round;
        EXPECT_EQ(TakeSnapshot(f), before) << "after the thread ended, round " << round;
    }
}

}  // namespace
}  // namespace pelmora::wintest
