// The trace's file: opened at its first line, appended to, one write per
// line so that threads never interleave within a line.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "src/bus/DriverRequestText.h"
#include "src/platform/LineFile.h"
#include "src/trace/Trace.h"

namespace {

namespace fs = std::filesystem;

// The process id and the object's own address go into the folder name, so parallel runs and live
// objects in one process get different folders. Each test declares it before its LineFile, so the
// folder is removed, with all it holds, after the LineFile is gone.
struct TempDir {
    TempDir() : path(fs::temp_directory_path() / ("pelmora-trace-" + std::to_string(::getpid()) + "-" +
                                                  std::to_string(reinterpret_cast<uintptr_t>(this)))) {
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    fs::path path;
};

// std::getline drops the newline and still yields a last line that lacks one. A file that cannot
// be opened gives an empty vector, not a failure.
std::vector<std::string> Lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(LineFile, OpensAtTheFirstLineAndAppends) {
    TempDir dir;
    const fs::path file = dir.path / "trace.log";
    {
        std::ofstream(file) << "earlier run\n";
    }
    // Removed again so that the constructor below meets an absent file; finding it still absent
    // afterwards shows that construction alone opens nothing.
    fs::remove(file);
    pelmora::platform::LineFile lines(file.string());
    EXPECT_FALSE(fs::exists(file)) << "nothing is created before the first line";
    {
        // Recreated between construction and the first Write. "earlier run" must survive as the
        // first line, which fails if the first Write truncates the file.
        std::ofstream(file) << "earlier run\n";
    }
    lines.Write("first\n");
    lines.Write("second\n");
    EXPECT_EQ(Lines(file), (std::vector<std::string>{"earlier run", "first", "second"}));
}

TEST(LineFile, ThreadsNeverInterleaveWithinALine) {
    TempDir dir;
    const fs::path file = dir.path / "trace.log";
    pelmora::platform::LineFile lines(file.string());
    constexpr int Threads = 8, Each = 2000;
    std::vector<std::thread> writers;
    for (int t = 0; t < Threads; ++t) {
        writers.emplace_back([&lines, t] {
            // Nine characters of prefix, then 200 copies of one letter: thread 3 writes "thread 3
            // " and 200 times 'd'. Any mixture of two threads' lines therefore breaks the
            // comparison below.
            const std::string line = "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)) + "\n";
            for (int i = 0; i < Each; ++i) lines.Write(line);
        });
    }
    for (auto& w : writers) w.join();
    const auto written = Lines(file);
    // 8 threads with 2000 lines each make 16000; a lost or split line changes the count.
    ASSERT_EQ(written.size(), static_cast<std::size_t>(Threads * Each));
    for (const auto& line : written) {
        // Guards the read of line[7], the digit after the seven characters of "thread ". One digit
        // is enough only while Threads stays at ten or below.
        ASSERT_GE(line.size(), 9u);
        const int t = line[7] - '0';
        EXPECT_EQ(line, "thread " + std::to_string(t) + " " + std::string(200, static_cast<char>('a' + t)));
    }
}

TEST(LineFile, AFileThatCannotBeOpenedSaysSoOnceAndDropsTheLines) {
    TempDir dir;
    const fs::path file = dir.path / "no-such-folder" / "trace.log";
    pelmora::platform::LineFile lines(file.string());
    // Both writes fall inside the capture, so a second message would make the exact comparison
    // fail.
    testing::internal::CaptureStderr();
    lines.Write("one\n");
    lines.Write("two\n");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, "pelmora: cannot open the trace file '" + file.string() +
                        "': No such file or directory; no trace is written\n");
    EXPECT_FALSE(fs::exists(file));
}

TEST(TraceText, BytesAreCutAfterTheLimit) {
    const std::vector<uint8_t> bytes{0x01, 0x00, 0x0A, 0xFF};
    EXPECT_EQ(pelmora::trace::HexBytes(bytes), "01 00 0A FF");
    // The number in brackets is the full length, 4, not the two bytes left out.
    EXPECT_EQ(pelmora::trace::HexBytes(bytes, 2), "01 00 ... (4 bytes)");
    EXPECT_EQ(pelmora::trace::HexBytes({}), "");
}

// Blocks of little-endian words: the transfer block has the command at 0,
// the port at 4 and the data at 20.
std::vector<uint8_t> Block(std::size_t size, std::initializer_list<std::pair<std::size_t, uint32_t>> words) {
    // The vector starts zeroed, so words not listed read as 0. Each offset + 4 must stay within
    // size. The value 0x301 at offset 4 becomes the bytes 01 03 00 00.
    std::vector<uint8_t> block(size);
    for (const auto& [offset, value] : words)
        for (std::size_t i = 0; i < 4; ++i) block[offset + i] = static_cast<uint8_t>(value >> (8 * i));
    return block;
}

TEST(TraceText, DriverRequestsInWords) {
    const auto readIn = Block(24, {{0, 10}, {4, 0x301}});
    // The value read appears only in the output block, at 20; the input block has 0 there.
    const auto readOut = Block(24, {{0, 10}, {4, 0x301}, {20, 0x80}});
    EXPECT_EQ(pelmora::bus::DescribeDriverRequest(0x9538240F, readIn, readOut, true),
              "transfer read port 0x301 -> 0x80");
    const auto write = Block(24, {{0, 13}, {4, 0x300}, {20, 0x58}});
    EXPECT_EQ(pelmora::bus::DescribeDriverRequest(0x9538240F, write, write, false),
              "transfer write port 0x300 <- 0x58 (refused by the device)");
    const auto cardIn = Block(572, {{0, 1}, {4, 3}, {12, 0x300}, {16, 2}});
    auto cardOut = cardIn;
    // Sets the low byte of the block's last word (568 + 4 = 572); the other three are zero, so the
    // handle reads as 7.
    cardOut[568] = 7;
    EXPECT_EQ(pelmora::bus::DescribeDriverRequest(0x95382433, cardIn, cardOut, true),
              "register card 1 items: type 3 0x300+2 check-only 0 -> card handle 7");
    const auto scanIn = Block(612, {{0, 0x10B5}, {4, 0x9050}});
    // The word at 8 is the number found, and those at 252, 256 and 260 make up 0:3.0.
    const auto scanOut = Block(612, {{0, 0x10B5}, {4, 0x9050}, {8, 1}, {252, 0}, {256, 3}, {260, 0}});
    EXPECT_EQ(pelmora::bus::DescribeDriverRequest(0x9538243B, scanIn, scanOut, true),
              "scan PCI 10B5:9050 -> 1 found 0:3.0");
}

}  // namespace
