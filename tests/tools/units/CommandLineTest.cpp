// The tool's command lines: CLI11 underneath, the tool's own messages and
// exit codes on top; and the channel lists of --channels.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/pelmora/ChannelList.h"
#include "tools/pelmora/Commands.h"
#include "tools/pelmora/Options.h"

namespace pelmora::tool {
namespace {

// What one Parse call left behind. An empty exit means the line was accepted and the command can
// go on; a value is the code to end with, for a bad line as well as for help.
struct Parsed {
    std::optional<int> exit;
    std::string err;
    std::string out;
};

// read-like options: two values and a flag.
Parsed ParseWith(Options& options, const std::vector<std::string>& args) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // Both captures have to be running before Parse, which prints its messages and the help
    // itself.
    Parsed p;
    p.exit = options.Parse(args);
    // Fetching the text also ends the capture. Both streams must be fetched, as googletest aborts
    // when a capture starts while another on the same stream is open.
    p.err = ::testing::internal::GetCapturedStderr();
    p.out = ::testing::internal::GetCapturedStdout();
    return p;
}

// googletest builds a new fixture for each test, so values parsed in one test cannot show up in
// the next.
struct CommandLine : ::testing::Test {
    CommandLine() : options("read", "usage: pelmora read --type T\n", "Reads.\n") {
        options.Value("type", "T", "board type", "board");
        // The line break is deliberate: the help has to indent the second line to the column where
        // the descriptions start.
        options.Value("interval", "SECONDS", "read every SECONDS\nuntil interrupted");
        options.Flag("raw", "raw counts too");
    }
    Options options;
};

TEST_F(CommandLine, ValuesFlagsAndWords) {
    // Covers a value after a space and one after an equals sign. "-1" stays a word, whereas "-x"
    // below is refused as an unknown option.
    const Parsed p = ParseWith(options, {"--type", "213", "--interval=0.5", "--raw", "word", "-1"});
    EXPECT_FALSE(p.exit);
    EXPECT_EQ(options.Get("type"), "213");
    EXPECT_EQ(options.Get("interval"), "0.5");
    EXPECT_TRUE(options.Has("raw"));
    EXPECT_EQ(options.Positional(), (std::vector<std::string>{"word", "-1"}));
}

TEST_F(CommandLine, TheLastOfTwoValuesCountsAndAbsentOptionsAreAbsent) {
    EXPECT_FALSE(ParseWith(options, {"--type", "213", "--type", "214"}).exit);
    EXPECT_EQ(options.Get("type"), "214");
    EXPECT_FALSE(options.Has("raw"));
    EXPECT_FALSE(options.Get("interval"));
}

TEST_F(CommandLine, WordsAfterDoubleDashAreWords) {
    EXPECT_FALSE(ParseWith(options, {"--", "--type"}).exit);
    EXPECT_EQ(options.Positional(), (std::vector<std::string>{"--type"}));
    EXPECT_FALSE(options.Has("type"));
}

TEST_F(CommandLine, BadLinesExitTwoWithTheToolsMessages) {
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // "--bogus=3" is reported without its "=3", and a valid option after it does not rescue the
    // line.
    const Case cases[] = {
        {{"--bogus"}, "pelmora read: unknown option --bogus\n(see 'pelmora read --help')\n"},
        {{"--bogus=3", "--type", "1"}, "pelmora read: unknown option --bogus\n"},
        {{"-x"}, "pelmora read: unknown option -x\n"},
        {{"--type"}, "pelmora read: option --type needs a value\n"},
        {{"--raw=1"}, "pelmora read: option --raw takes no value\n"},
    };
    for (const Case& c : cases) {
        // Fresh options for each case, so that nothing parsed from an earlier line can influence
        // this one.
        Options fresh("read", "usage\n", "");
        fresh.Value("type", "T", "board type");
        fresh.Flag("raw", "raw counts");
        const Parsed p = ParseWith(fresh, c.args);
        EXPECT_EQ(p.exit, ExitUsage) << c.args[0];
        // rfind from position 0 tests for a prefix, so the cases that leave out the "(see ...)"
        // line still match.
        EXPECT_EQ(p.err.rfind(c.message, 0), 0u) << p.err;
        EXPECT_EQ(p.out, "");
    }
}

TEST_F(CommandLine, HelpListsEveryOptionByGroupAndExitsZero) {
    options.Footer("Exit code 0.\n");
    for (const char* flag : {"--help", "-h"}) {
        Options fresh("read", "usage: pelmora read --type T\n", "Reads.\n");
        fresh.Value("type", "T", "board type", "board");
        fresh.Flag("raw", "raw counts too");
        // Help wins although the line also holds a valid option.
        const Parsed p = ParseWith(fresh, {"--type", "1", flag});
        EXPECT_EQ(p.exit, ExitOk);
        EXPECT_EQ(p.out.rfind("usage: pelmora read --type T\n\nReads.\n", 0), 0u) << p.out;
        // Descriptions start after 24 characters: "  --type T" takes 10 and is padded with 14
        // spaces.
        EXPECT_NE(p.out.find("board:\n  --type T              board type\n"), std::string::npos) << p.out;
        EXPECT_NE(p.out.find("  --raw                 raw counts too\n"), std::string::npos) << p.out;
    }
    const std::string help = options.Help();
    EXPECT_NE(help.find("  --interval SECONDS    read every SECONDS\n                        until interrupted\n"),
              std::string::npos)
        << help;
    // The footer must be the very last text; "Exit code 0." and its newline are 13 characters.
    EXPECT_EQ(help.substr(help.size() - 13), "Exit code 0.\n");
}

TEST(ParseSeconds, AboveZeroAndAtMostADay) {
    EXPECT_EQ(ParseSeconds("0.01"), 0.01);
    EXPECT_EQ(ParseSeconds("2"), 2.0);
    EXPECT_EQ(ParseSeconds("86400"), 86400.0);
    // 86401 is one second over 24 * 60 * 60. "nan" needs its own case because it compares false
    // with both limits, and "1s" shows that the whole text must be a number.
    for (const char* bad : {"0", "-1", "", "1s", "86401", "nan", "inf"}) EXPECT_FALSE(ParseSeconds(bad)) << bad;
}

TEST(ChannelList, NumbersAndRanges) {
    struct Case {
        const char* text;
        std::vector<int16_t> channels;
    };
    const Case cases[] = {
        {"0-3,8", {0, 1, 2, 3, 8}},
        {"15", {15}},
        {"8,0-2,1", {0, 1, 2, 8}},  // ascending, each once
        {"3-3", {3}},
    };
    for (const Case& c : cases) {
        std::string error;
        // With 16 channels the highest valid number is 15; 213 is the type named in the error
        // text.
        const auto list = ParseChannelList(c.text, 16, 213, error);
        // Has to be an ASSERT: the next line dereferences the result, which must not happen when
        // it is empty.
        ASSERT_TRUE(list) << c.text << ": " << error;
        EXPECT_EQ(*list, c.channels) << c.text;
    }
}

TEST(ChannelList, BadListsSayWhy) {
    struct Case {
        const char* text;
        const char* error;
    };
    // A number out of range is quoted alone ("0-16" complains about '16'), a malformed list is
    // quoted whole. A descending range such as "3-1" counts as malformed and is not swapped.
    const Case cases[] = {
        {"16", "channel '16' is outside 0 to 15 for type 213"},
        {"0-16", "channel '16' is outside 0 to 15 for type 213"},
        {"3-1", "'3-1' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
        {"0,,2", "'0,,2' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
        {"a", "'a' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
        {"-1", "'-1' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
        {"0x3", "'0x3' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
        {"", "'' is not a channel list such as 0-3,8 (numbers and ascending ranges)"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseChannelList(c.text, 16, 213, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

}  // namespace
}  // namespace pelmora::tool
