// One port range, two processes: the machine-wide range lock refuses the
// second registration, and a process that is killed frees its ranges.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/linuxhw/LinuxBench.h"

namespace pelmora::test {
namespace {

class ProcessLock : public LinuxBench {
protected:
    // A child process that attaches a 213 at 0x300 in slot 5, reports the
    // result on a pipe and then waits to be killed.
    pid_t ChildHoldingTheRange(char& answer) {
        int fds[2];
        if (pipe(fds) != 0) return -1;
        const pid_t pid = fork();
        if (pid == 0) {
            close(fds[0]);
            const char result = SetBoardAttr(5, 213, 0x300) == 1 ? 'y' : 'n';
            (void)!write(fds[1], &result, 1);
            for (;;) pause();
        }
        close(fds[1]);
        answer = 0;
        if (pid > 0 && read(fds[0], &answer, 1) != 1) answer = '?';
        close(fds[0]);
        return pid;
    }
    static void Kill(pid_t pid) {
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
    }
};

TEST_F(ProcessLock, TheSecondProcessGetsAttachFaultUntilTheFirstIsKilled) {
    root.WritePortsConf("0x300 2\n");
    AddPortBoard(213, 0x300);
    char answer = 0;
    const pid_t child = ChildHoldingTheRange(answer);
    ASSERT_GT(child, 0);
    ASSERT_EQ(answer, 'y') << "the child registered the range";

    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 0);
    EXPECT_EQ(GetFaultFlags(0), 0x10u);
    EXPECT_TRUE(ports.Opened().empty()) << "a refused range is never opened";

    Kill(child);  // no unload, no unregister: the kernel drops its locks
    EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    EXPECT_EQ(GetFaultFlags(0), 0u);
}

TEST_F(ProcessLock, AProcessCannotTakeARangeThisOneHolds) {
    root.WritePortsConf("0x300 2\n");
    AddPortBoard(213, 0x300);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    char answer = 0;
    const pid_t child = ChildHoldingTheRange(answer);
    ASSERT_GT(child, 0);
    EXPECT_EQ(answer, 'n');
    Kill(child);
}

}  // namespace
}  // namespace pelmora::test
