// PELMORA_TRACE through the exports: every call, driver request and
// datagram of a run, in order, one line each, with the platform's time and
// the thread; off, nothing is written at all.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pelmora.h"
#include "sim/driver/SimDriver.h"
#include "sim/firmware/BoardFirmware.h"
#include "src/api/Library.h"
#include "tests/support/ScriptedSocket.h"
#include "tests/support/SteppingClock.h"
#include "tests/support/TestPlatform.h"

namespace pelmora::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ContainsRegex;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

// Each test sets platform.traceSetting, loads the library, makes its calls and unloads before it
// looks at the file. The clock is declared before the platform that holds a pointer to it, so it
// is destroyed after it.
class Trace : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart, but tests in one process share the name, hence
        // the removal before and after each test.
        file = fs::temp_directory_path() / ("pelmora-trace-test-" + std::to_string(::getpid()) + ".log");
        fs::remove(file);
        platform.UseClock(&clock);
    }
    void TearDown() override { fs::remove(file); }

    std::vector<std::string> Lines() const {
        std::ifstream in(file);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // A line without its time and thread id.
    static std::string What(const std::string& line) {
        // For "1000 77 load x" the spaces are at 4 and 7, and the text from 8 on, "load x", is
        // returned. With fewer than two spaces the search gives npos, npos + 1 wraps to 0 and the
        // whole line comes back.
        const auto first = line.find(' ');
        return line.substr(line.find(' ', first + 1) + 1);
    }

    fs::path file;
    SteppingClock clock{1000, 1};
    TestPlatform platform;
};

TEST_F(Trace, APortBoardsCallsAndDriverRequestsInOrder) {
    sim::SimDriver driver;
    sim::BoardFirmware firmware(213);
    driver.PlacePortBoard(0x300, firmware);
    platform.UseDriver(&driver);
    platform.traceSetting = file.string();
    LibraryLoad(platform);
    ASSERT_EQ(SetBoardAttr(0, 213, 0x300), 1);
    (void)GetFaultFlags(0);
    // Unloading writes the last line of the trace, so the file is read only after it.
    LibraryUnload();

    const auto lines = Lines();
    // Stops the test here if the trace is too short, since front() and back() need a line to
    // exist.
    ASSERT_GE(lines.size(), 5u);
    // Every line: the millisecond count, the thread id, what happened.
    for (const auto& line : lines) EXPECT_THAT(line, MatchesRegex("[0-9]+ [0-9]+ [a-z]+ .*")) << line;
    EXPECT_THAT(What(lines.front()), ::testing::StartsWith("load "));
    EXPECT_EQ(What(lines.back()), "unload the library is unloaded");
    std::vector<std::string> what;
    for (const auto& line : lines) what.push_back(What(line));
    // The registration of the board's two ports, then the attach's result,
    // then the fault word read after it.
    EXPECT_THAT(what, ::testing::Contains(ContainsRegex("^request handle [0-9]+ register card 1 items: type 3 0x300\\+2")));
    // The neighbouring line is compared as well: nothing, not even a driver request, may be traced
    // between the attach's result and the GetFaultFlags call.
    const auto attach = std::find(what.begin(), what.end(), "call SetBoardAttr(0, 213, 0x300) = 1; faults 0x00");
    ASSERT_NE(attach, what.end());
    EXPECT_EQ(*(attach + 1), "call GetFaultFlags(0) = 0x0; faults 0x00");
}

TEST_F(Trace, ANetworkUnitsDatagramsWithTheirSendersAndASilentUnit) {
    ScriptedSocket unit(clock);
    // The lambda hands out the one scripted socket whatever kind is asked for. It refers to a
    // local, so the library is unloaded before the test returns.
    platform.socketMaker = [&](platform::SocketKind) { return unit.Open(); };
    platform.traceSetting = file.string();
    LibraryLoad(platform);
    ASSERT_EQ(SetBoardAttr(0, 430, 0x7F000002), 1);
    // The version request: a foreign host answers first, then the unit.
    unit.onSend = [&](std::span<const uint8_t> request) {
        const uint8_t seq0 = request[0], seq1 = request[1];
        unit.incoming.emplace_back(Datagram{seq0, seq1, 0x34, 0x12}, 0x0A000001u);
        unit.incoming.emplace_back(Datagram{seq0, seq1, 0x34, 0x12});
        return static_cast<int32_t>(request.size());
    };
    // The payload 34 12 is little-endian: 0x1234, which the trace shows in decimal as 4660.
    EXPECT_EQ(GetIoNetVersion(0), 0x1234);
    // Then the unit falls silent: three tries, then NetFault.
    unit.onSend = nullptr;
    EXPECT_EQ(GetIoNetVersion(0), 0);
    LibraryUnload();

    std::vector<std::string> what;
    for (const auto& line : Lines()) what.push_back(What(line));
    const auto first = std::find(what.begin(), what.end(), "send to 127.0.0.2:4300: 01 00 0A 30 75 07");
    ASSERT_NE(first, what.end());
    EXPECT_EQ(*(first + 1), "receive from 10.0.0.1:4300: 01 00 34 12");
    EXPECT_EQ(*(first + 2), "receive from 127.0.0.2:4300: 01 00 34 12");
    EXPECT_EQ(*(first + 3), "call GetIoNetVersion(0) = 4660; faults 0x00");
    // The silent call's tries go out at first + 4, + 6 and + 8, and the leading byte counts on
    // from 02 to 04. A line follows each send, which puts the call's result at first + 10.
    EXPECT_EQ(*(first + 4), "send to 127.0.0.2:4300: 02 00 0A 30 75 07");
    EXPECT_EQ(*(first + 5), "receive timed out after 201 of 200 ms");
    EXPECT_EQ(*(first + 6), "send to 127.0.0.2:4300: 03 00 0A 30 75 07");
    EXPECT_EQ(*(first + 8), "send to 127.0.0.2:4300: 04 00 0A 30 75 07");
    EXPECT_EQ(*(first + 10), "call GetIoNetVersion(0) = 0; faults 0x80");
}

TEST_F(Trace, OffWritesNothing) {
    platform.traceSetting.clear();
    LibraryLoad(platform);
    (void)SetBoardAttr(0, 0, 0);
    (void)DiagFunc0(0, 2, 1000);
    // Checked after the unload, so that a file created as late as that would be noticed too.
    LibraryUnload();
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(Trace, CallsWithoutABoardCarryNoFaultWord) {
    platform.traceSetting = file.string();
    LibraryLoad(platform);
    // Room for the longest dotted address, 15 characters, and its terminator.
    char text[16];
    (void)InetNtoA(text, 0xC0A8010A);
    (void)InetAtoN("192.168.1.10");
    (void)DiagFunc0(0, 2, 1000);
    LibraryUnload();
    std::vector<std::string> what;
    for (const auto& line : Lines()) what.push_back(What(line));
    // A superset match, because the load and unload lines are in the trace too. Elements are
    // compared whole, so a fault suffix on any of these three calls would fail. 0xC0A8010A splits
    // into C0, A8, 01, 0A: 192.168.1.10.
    EXPECT_THAT(what, ::testing::IsSupersetOf({std::string("call InetNtoA(0xC0A8010A, \"192.168.1.10\") = 0"),
                                               std::string("call InetAtoN(\"192.168.1.10\") = 0xC0A8010A"),
                                               std::string("call DiagFunc0(0, 2, 1000) = 0.5")}));
}

}  // namespace
}  // namespace pelmora::test
