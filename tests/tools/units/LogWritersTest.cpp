// The text of a log: numbers that read back exactly, UTC times with
// milliseconds, the CSV and JSON Lines rows, the plain rows and the live
// view's redraw, written into a temporary file and read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "tools/pelmora/LogText.h"
#include "tools/pelmora/LogWriter.h"

namespace pelmora::tool {
namespace {

using namespace std::chrono_literals;

TEST(ShortestNumber, ReadsBackToTheSameDouble) {
    // Awkward values on purpose: 0.1 + 0.2 needs 17 digits, 5e-324 is the smallest subnormal, and
    // -0.0 must keep its sign.
    const double values[] = {0.617, -1.0, 16.3835, -16.384, 1234.0, 0.1 + 0.2, 1e-5, 5e-324,
                             std::numeric_limits<double>::max(), -0.0, 32767 * 0.0005, 1.0 / 3.0};
    for (double v : values) {
        const std::string text = ShortestNumber(v);
        const double back = std::strtod(text.c_str(), nullptr);
        // Compares the bytes, because == takes -0.0 and 0.0 as equal and would miss a lost sign.
        EXPECT_EQ(std::memcmp(&back, &v, sizeof v), 0) << text;
    }
    EXPECT_EQ(ShortestNumber(0.617), "0.617");
    EXPECT_EQ(ShortestNumber(1234.0), "1234");
    EXPECT_EQ(ShortestNumber(-16.384), "-16.384");
    EXPECT_EQ(ShortestNumber(0.1 + 0.2), "0.30000000000000004");  // shortest, not rounded away
}

TEST(Iso8601Utc, MillisecondsInUtc) {
    using std::chrono::system_clock;
    struct Case {
        std::chrono::milliseconds sinceEpoch;
        const char* text;
    };
    // In the second case 951782400000 ms is midnight of 29 February 2000, and 3723004 ms adds 1 h,
    // 2 min and 3.004 s.
    const Case cases[] = {
        {0ms, "1970-01-01T00:00:00.000Z"},
        {std::chrono::milliseconds(951782400000 + 3723004), "2000-02-29T01:02:03.004Z"},  // a leap day
        {std::chrono::milliseconds(1735689599999), "2024-12-31T23:59:59.999Z"},
    };
    for (const Case& c : cases) EXPECT_EQ(Iso8601Utc(system_clock::time_point(c.sinceEpoch)), c.text);
    // Cut to the millisecond, not rounded up into the next second.
    EXPECT_EQ(Iso8601Utc(system_clock::time_point(std::chrono::microseconds(1999999))), "1970-01-01T00:00:01.999Z");
}

TEST(LogText, ElapsedToTheMicrosecondAndTheFaultWord) {
    // Elapsed time is rounded, unlike the wall time above: 1.23456789 s becomes 1.234568, where
    // cutting would give 1.234567.
    EXPECT_EQ(ElapsedSeconds(std::chrono::nanoseconds(1234567890)), 1.234568);
    EXPECT_EQ(FaultWordText(0), "0x00");
    EXPECT_EQ(FaultWordText(0x58), "0x58");
}

// A log written into a temporary file.
struct WrittenLog : ::testing::Test {
    // A file from tmpfile is removed when it is closed, so the destructor is the only cleanup
    // needed.
    WrittenLog() : file(std::tmpfile()) {}
    ~WrittenLog() override { std::fclose(file); }
    // A copy would hold the same FILE pointer and close it a second time.
    WrittenLog(const WrittenLog&) = delete;
    WrittenLog& operator=(const WrittenLog&) = delete;

    std::string Text() const {
        // A stream open for both must be flushed or repositioned between writing and reading. The
        // rewind makes each call return the whole log from its start.
        std::fflush(file);
        std::rewind(file);
        std::string text;
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
        return text;
    }
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        std::istringstream in(Text());
        // getline drops the newline and adds no empty line after the last one, so the number of
        // lines equals the header plus the rows.
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    // Writes two readings; the second with a ReplyFault.
    void WriteTwo(LogWriter& writer) {
        // A failed ASSERT leaves only this helper; the calling test runs on and then checks
        // whatever was written.
        ASSERT_TRUE(writer.Begin());
        Reading first;
        // This is 2025-01-01T00:00:00.123Z, the time the expected rows below begin with.
        first.time = std::chrono::system_clock::time_point(std::chrono::milliseconds(1735689600123));
        first.elapsed = 0ns;
        // One value for each entry of columns.channels, in the same order: 0.617 belongs to
        // channel 0 and -16.384 to channel 7.
        first.values = {0.617, -16.384};
        first.raw = columns.raw ? std::vector<int16_t>{1234, -32768} : std::vector<int16_t>{};
        ASSERT_TRUE(writer.Write(first));
        // Copies the raw counts too, which is why both expected rows end in the same ones.
        Reading second = first;
        second.time += 250ms;
        second.elapsed = 250ms;
        second.faults = 0x01;
        second.values = {0.1 + 0.2, 16.3835};
        ASSERT_TRUE(writer.Write(second));
        writer.End(LogSummary{});
    }

    std::FILE* file;
    // Slot 3, type 213, channels 0 and 7, raw counts on. A test that wants other columns changes
    // them before it makes its writer.
    LogColumns columns{3, 213, {0, 7}, true};
};

TEST_F(WrittenLog, CsvHasTheHeaderAndOneRowPerReading) {
    WriteTwo(*MakeCsvLog(file, columns, true));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "time,elapsed_s,slot,type,fault_flags,ch0,ch7,raw0,raw7");
    EXPECT_EQ(lines[1], "2025-01-01T00:00:00.123Z,0,3,213,0x00,0.617,-16.384,1234,-32768");
    EXPECT_EQ(lines[2], "2025-01-01T00:00:00.373Z,0.25,3,213,0x01,0.30000000000000004,16.3835,1234,-32768");
}

TEST_F(WrittenLog, CsvAppendedHasNoSecondHeader) {
    columns.raw = false;
    WriteTwo(*MakeCsvLog(file, columns, false));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // Skips the time, which is 24 characters long, and so starts at the comma after it.
    EXPECT_EQ(lines[0].substr(24), ",0,3,213,0x00,0.617,-16.384");
    EXPECT_EQ(CsvHeader(columns), "time,elapsed_s,slot,type,fault_flags,ch0,ch7");
}

TEST_F(WrittenLog, JsonLinesParseOneObjectPerLine) {
    WriteTwo(*MakeJsonLinesLog(file, columns));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    const auto first = nlohmann::json::parse(lines[0]);
    const auto second = nlohmann::json::parse(lines[1]);
    EXPECT_EQ(first["time"], "2025-01-01T00:00:00.123Z");
    EXPECT_EQ(first["slot"], 3);
    EXPECT_EQ(first["type"], 213);
    EXPECT_EQ(first["fault_flags"], "0x00");
    // Without a fault the list is present but empty, so a reader of the log need not test for a
    // missing key.
    EXPECT_EQ(first["faults"], nlohmann::json::array());
    EXPECT_EQ(first["channels"], nlohmann::json({0, 7}));
    EXPECT_EQ(first["raw"], nlohmann::json({1234, -32768}));
    EXPECT_EQ(second["elapsed_s"].get<double>(), 0.25);
    EXPECT_EQ(second["fault_flags"], "0x01");
    EXPECT_EQ(second["faults"], nlohmann::json({"ReplyFault"}));
    // Exact comparison is right here: the shortest digits read back to the same double.
    EXPECT_EQ(second["values"][0].get<double>(), 0.1 + 0.2);  // exactly
    EXPECT_EQ(second["values"][1].get<double>(), 16.3835);
}

TEST_F(WrittenLog, PlainRowsLineUpUnderTheirHeader) {
    WriteTwo(*MakeRowsLog(file, columns));
    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    // These rows are for people: values have six fixed decimals, so 0.1 + 0.2 shows as 0.300000
    // and does not read back exactly as in the CSV. Fault names follow only on rows that have a
    // fault.
    EXPECT_EQ(lines[0], "time                       elapsed_s  faults          ch0          ch7    raw0    raw7");
    EXPECT_EQ(lines[1], "2025-01-01T00:00:00.123Z       0.000    0x00     0.617000   -16.384000    1234  -32768");
    EXPECT_EQ(lines[2], "2025-01-01T00:00:00.373Z       0.250    0x01     0.300000    16.383500    1234  -32768  ReplyFault");
}

TEST_F(WrittenLog, TheLiveViewRedrawsItsTableInPlace) {
    LiveViewSetup setup{"type 213 at 0x300, slot 3", 250ms, false};
    WriteTwo(*MakeLiveView(file, columns, setup));
    const std::string text = Text();
    const std::size_t tableLines = 2 + columns.channels.size() + 2;
    // The second draw goes back up over the first, line by line cleared.
    std::string up = "\x1b[";
    up += std::to_string(tableLines);
    up += 'F';
    ASSERT_NE(text.find(up), std::string::npos);
    const std::string second = text.substr(text.find(up));
    EXPECT_NE(second.find("reading 2, 4.0 per second (every 0.25 s)"), std::string::npos) << second;
    // The second reading came with a fault: channel 0's 0.3 is marked as
    // held from before, left out of lowest and highest (0.617, the first
    // reading's), and drawn as a cross after the first reading's level.
    EXPECT_NE(second.find("      0      0.300000*     0.617000      0.617000     1234  ~x"), std::string::npos) << second;
    EXPECT_NE(second.find("fault flags 0x01: ReplyFault  (1 of 2 readings with a fault); * marks values held from "
                          "before the fault, not read now"),
              std::string::npos)
        << second;
    // At the end the hint goes (up one line, cleared), then the cursor comes back.
    const std::string end = "Ctrl-C ends\n\x1b[1F\x1b[2K\x1b[?7h\x1b[?25h";
    EXPECT_EQ(text.rfind(end), text.size() - end.size()) << text;
}

TEST_F(WrittenLog, ALiveViewOnANarrowTerminalCutsItsLinesWithAMark) {
    LiveViewSetup setup{"type 213 at 0x300, slot 3", 250ms, true, 0, 30};
    WriteTwo(*MakeLiveView(file, columns, setup));
    const std::string text = Text();
    // 29 columns of the line, then the mark in the 30th.
    EXPECT_NE(text.find("\x1b[2Ktype 213 at 0x300, slot 3  20\u2026\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\x1b[2Kchannel          last        \u2026\n"), std::string::npos) << text;
    // A line that fits stays whole.
    EXPECT_NE(text.find("\x1b[2KCtrl-C ends\n"), std::string::npos) << text;
}

TEST_F(WrittenLog, ALiveViewOfASteadyBoardMarksNothingStale) {
    columns.raw = false;
    LiveViewSetup setup{"type 213 at 0x300, slot 3", 250ms, false};
    const std::unique_ptr<LogWriter> view = MakeLiveView(file, columns, setup);
    ASSERT_TRUE(view->Begin());
    Reading reading;
    reading.values = {0.5, -1.0};
    ASSERT_TRUE(view->Write(reading));
    reading.values = {1.5, -1.0};
    ASSERT_TRUE(view->Write(reading));
    const std::string text = Text();
    EXPECT_NE(text.find("      0      1.500000      0.500000      1.500000  _#"), std::string::npos) << text;
    EXPECT_EQ(text.find('*'), std::string::npos) << text;
}

TEST_F(WrittenLog, ALiveViewTallerThanTheTerminalShowsTheChannelsThatFit) {
    columns.channels = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    columns.raw = false;
    // The last field is a terminal height of 10. The true before it gives block characters in the
    // sparkline, where false gave "#_" above.
    LiveViewSetup setup{"type 213 at 0x300, slot 3", 250ms, true, 10};
    const std::unique_ptr<LogWriter> view = MakeLiveView(file, columns, setup);
    ASSERT_TRUE(view->Begin());
    Reading reading;
    reading.values.assign(16, 1.5);
    ASSERT_TRUE(view->Write(reading));
    // The second write is what produces the redraw and the second sparkline mark checked below.
    ASSERT_TRUE(view->Write(reading));
    // Read before End, while the view is still running.
    const std::string text = Text();
    // Title, header, channels 0 to 3, the note, fault flags, "Ctrl-C ends":
    // nine lines, and the cursor on the tenth; the redraw goes up nine.
    EXPECT_NE(text.find("\x1b[9F"), std::string::npos) << text;
    EXPECT_NE(text.find("      3      1.500000"), std::string::npos);
    // Nine lines less title, header, note, fault flags and the Ctrl-C line leave four channels, 0
    // to 3; the other 12 are only counted in the note.
    EXPECT_EQ(text.find("      4      1.500000"), std::string::npos);
    EXPECT_NE(text.find("(and 12 channels more than the terminal shows: --channels picks some)"), std::string::npos);
    EXPECT_NE(text.find("\u2584\u2584"), std::string::npos);  // a steady value: the middle block
    // A wrapped line would take two rows, and going up nine lines would then miss the top of the
    // table.
    EXPECT_EQ(text.find("\x1b[?25l\x1b[?7l"), 0u);              // no cursor, no wrapping while it runs
}

}  // namespace
}  // namespace pelmora::tool
