// Without the loopback interface up (a fresh network namespace: 127.0.0.1
// still binds, but every datagram is refused) the simulated library's units
// cannot be served; the platform says so once on standard error, with the
// system's reason, rather than leaving every unit silent.  Run in a child
// process in a network namespace of its own, which needs the right to make
// one (root, or an unprivileged user namespace).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "tests/simulated/SimulatedPlatformBench.h"

namespace pelmora::test {
namespace {

constexpr int CannotUnshare = 77;

// In the child: three boards' sockets each send a request to the bench's
// unit; exits 0 when every send failed.
[[noreturn]] void SendThreeRequestsWithoutLoopback(int stderrPipe) {
    if (unshare(CLONE_NEWNET) != 0) _exit(CannotUnshare);
    dup2(stderrPipe, STDERR_FILENO);
    sim::SimDriver driver;
    Units units;
    units.units[FarAway] = std::make_unique<BenchUnit>(431);
    sim::SimulatedPlatform platform;
    platform.UseBench(driver, units, {FarAway});
    if (!platform.StartSocketLayer().started) _exit(2);
    int failed = 0;
    const std::vector<uint8_t> version{1, 0, 0x0A, 0x30, 0x75, 0x07};
    for (int i = 0; i < 3; ++i) {
        auto socket = platform.OpenSocket(platform::SocketKind::Udp);
        if (!socket || socket->Bind({0, 0}) != platform::IoStatus::Done) _exit(3);
        const platform::Deadline deadline(platform, 200);
        if (socket->SendWithin(version, {FarAway, 4300}, deadline).status != platform::IoStatus::Done) ++failed;
    }
    platform.EndSocketLayer();
    _exit(failed == 3 ? 0 : 4);
}

TEST(SimulatedPlatformWithoutLoopback, SaysOnceThatItsUnitsCannotBeServedAndWhy) {
    std::array<int, 2> pipeEnds{};
    ASSERT_EQ(pipe(pipeEnds.data()), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        SendThreeRequestsWithoutLoopback(pipeEnds[1]);
    }
    close(pipeEnds[1]);
    std::string said;
    std::array<char, 512> chunk{};
    ssize_t n = 0;
    while ((n = read(pipeEnds[0], chunk.data(), chunk.size())) > 0) said.append(chunk.data(), static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == CannotUnshare) GTEST_SKIP() << "no network namespace of its own can be made here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "every request is refused without loopback";
    EXPECT_EQ(said,
              std::string("pelmora-sim: the bench's network units cannot be served: a request cannot be sent to a "
                          "unit over 127.0.0.1 (") +
                  std::strerror(ENETUNREACH) + "); they need the loopback interface (127.0.0.1) up\n")
        << "said once, with the reason";
}

}  // namespace
}  // namespace pelmora::test
#endif
