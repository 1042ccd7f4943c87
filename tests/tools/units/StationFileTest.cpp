// Station files: the names a station, board or channel may have, what a
// good file sets up (defaults, the next free slot, settings, outputs), the
// reset backoff's pauses, and a bad file's problems, each once at its line.
#include <gtest/gtest.h>

#include <string>

#include "tools/pelmora/station/ResetBackoff.h"
#include "tools/pelmora/station/StationNames.h"
#include "tools/pelmora/station/StationReader.h"

namespace pelmora::tool::station {
namespace {

using namespace std::chrono_literals;

TEST(StationNames, LettersDigitsAndThreeMarks) {
    struct Case {
        const char* name;
        bool good;
    };
    // NameProblem returns an empty text for a good name. The two bytes \xc3\xa4 are one letter in
    // UTF-8, refused because only ASCII letters count. Among the refused marks, '/', '+' and '#'
    // have a meaning in MQTT topics and ',' separates CSV fields.
    const Case cases[] = {
        {"oven-line_1.a", true}, {"Z9", true},   {"", false},         {"a/b", false}, {"a+b", false},
        {"a#", false},           {"a b", false}, {"a,b", false},      {"a'b", false}, {"\xc3\xa4", false},
        {"t\x01", false},        {"a;DROP", false},
    };
    for (const Case& c : cases) EXPECT_EQ(NameProblem(c.name).empty(), c.good) << c.name;
    // 64 characters is the longest name allowed.
    EXPECT_EQ(NameProblem(std::string(64, 'a')), "");
    EXPECT_NE(NameProblem(std::string(65, 'a')), "");
}

TEST(ResetBackoff, PausesDoubleUpToTheLimit) {
    // The argument is the longest pause, not the first one, which is 1 s.
    ResetBackoff backoff(5s);
    backoff.Fault(10s);
    // A fault at 10 s makes the first reset due at 11 s, that instant included.
    EXPECT_FALSE(backoff.Due(10s + 999ms));
    EXPECT_TRUE(backoff.Due(11s));
    // Doubling from 1 s gives 2 s and 4 s; the next would be 8 s and is held at 5 s. With each
    // attempt failing when due, the next ones fall at 13, 17, 22 and 27 s.
    const std::chrono::nanoseconds pauses[] = {2s, 4s, 5s, 5s};
    std::chrono::nanoseconds now = 11s;
    for (auto pause : pauses) {
        backoff.StillFaulted(now);
        EXPECT_EQ(backoff.Pause(), pause);
        EXPECT_EQ(backoff.NextAt(), now + pause);
        now += pause;
    }
    // A new fault after a recovery starts again at 1 s.
    backoff.Fault(100s);
    // Fault drops the pause that StillFaulted had built up: carried over, the 5 s would give 105
    // s.
    EXPECT_EQ(backoff.NextAt(), 101s);
}

TEST(StationFile, AGoodFileWithItsDefaults) {
    // Channel 3 stands before channel 1, and board b names no slot, so neither the channel order
    // nor the slot checked below can be copied straight from the text.
    const char* const text = R"(
[station]
name = "s1"
interval = 0.25
on_fault = "mark"

[[board]]
name = "a"
type = 213
address = 0x300
slot = 0
[board.channel.3]
name = "t3"
sensor_type = 5
filter = 7
fail_mode = true
unit = "degC"
[board.channel.1]
name = "t1"
log = false

[[board]]
name = "b"
type = 431
address = "10.0.0.9"
net_timeout = 500
reset = false

[[output]]
kind = "mqtt"
topic_prefix = "plant/hall2"
qos = 0
)";
    const StationParse parse = ParseStationText(text, "s.toml");
    // The station is dereferenced below, so a failed parse has to end the test here; the message
    // shows the first problem, if there is one.
    ASSERT_TRUE(parse.Ok()) << (parse.problems.empty() ? "" : parse.problems[0].Text());
    const StationSetup& s = *parse.station;
    EXPECT_EQ(s.name, "s1");
    EXPECT_EQ(s.interval, 250ms);
    EXPECT_EQ(s.onFault, OnFault::Mark);
    // The text sets no reset limit, so this is the default, as is the MQTT port further down.
    EXPECT_EQ(s.resetLimit, 60s);
    ASSERT_EQ(s.boards.size(), 2u);
    const BoardSetup& a = s.boards[0];
    EXPECT_EQ(a.address, 0x300u);
    ASSERT_EQ(a.channels.size(), 2u);
    EXPECT_EQ(a.channels[0].number, 1);  // in channel order
    EXPECT_FALSE(a.channels[0].logged);
    EXPECT_EQ(a.channels[1].sensorType, 5);
    EXPECT_EQ(a.channels[1].filter, 7);
    EXPECT_EQ(a.channels[1].failMode, true);
    EXPECT_EQ(a.channels[1].unit, "degC");
    // A channel with log = false stays in channels, so its settings are kept, and is left out only
    // by Logged.
    ASSERT_EQ(a.Logged().size(), 1u);
    EXPECT_EQ(a.Logged()[0]->name, "t3");
    const BoardSetup& b = s.boards[1];
    EXPECT_EQ(b.slot, 1);  // the next free one
    EXPECT_EQ(b.address, 0x0A000009u);
    EXPECT_EQ(b.netTimeout, 500);
    EXPECT_FALSE(b.resetAtStart);
    ASSERT_EQ(s.outputs.size(), 1u);
    EXPECT_EQ(s.outputs[0].kind, OutputKind::Mqtt);
    EXPECT_EQ(s.outputs[0].mqtt.topicPrefix, "plant/hall2");
    EXPECT_EQ(s.outputs[0].mqtt.qos, 0);
    EXPECT_EQ(s.outputs[0].mqtt.port, 1883);
}

TEST(StationFile, EveryProblemOnceAtItsLine) {
    const char* const text = R"([station]
name = "ok"
on_fault = "retry"
colour = 3
[[board]]
name = "p"
type = 213
address = "10.0.0.1"
[[board]]
name = "q"
type = 430
address = 0x300
net_timeout = 0
[[board]]
name = "r"
type = 213
address = 0x300
slot = 16
[board.channel.2]
name = "x"
[board.channel.3]
name = "x"
sensor_type = 35
[[board]]
type = 210
address = 0x310
net_timeout = 5
[[output]]
kind = "csv"
host = "x"
[[output]]
kind = "parquet"
)";
    const StationParse parse = ParseStationText(text, "bad.toml");
    ASSERT_FALSE(parse.Ok());
    struct Want {
        int line;
        const char* text;
    };
    const Want wants[] = {
        {3, "'on_fault' is \"reset\""},
        {4, "unknown key 'colour' in [station]"},
        {8, "'10.0.0.1' is not an I/O port base"},
        {12, "'768' is not a dotted IPv4 address"},
        {13, "'net_timeout' = 0 is outside 1 to 16777215"},
        {18, "'slot' = 16 is outside 0 to 15"},
        {21, "channel name 'x' of board 'r' is given twice (first at line 19)"},
        {23, "sensor type 35 is not one that type 213 supports"},
        {24, "'name' is missing in the [[board]] entry of line 24"},
        {27, "'net_timeout' does not belong"},
        {28, "'path' is missing in the [[output]] entry of line 28"},
        {30, "'host' does not belong in the [[output]] entry of line 28"},
        {32, "output kind 'parquet' is not one of sqlite, csv, jsonl, mqtt"},
    };
    // An equal count keeps the indexing below in range and shows that one mistake brings no second
    // problem: the parquet output has no path either, yet only its kind is reported.
    ASSERT_EQ(parse.problems.size(), std::size(wants));
    for (std::size_t i = 0; i < std::size(wants); ++i) {
        EXPECT_EQ(parse.problems[i].line, wants[i].line) << parse.problems[i].Text();
        EXPECT_NE(parse.problems[i].message.find(wants[i].text), std::string::npos) << parse.problems[i].Text();
    }
}

TEST(StationFile, BoardAndChannelMakeEachNameOnce) {
    // Names may contain dots, so different pairs can join to one name: "a.b" with "c" and "a" with
    // "b.c" both make a.b.c. No board or channel name is repeated by itself, so only the joined
    // name can reveal the clash.
    const char* const text = R"([station]
name = "s"
[[board]]
name = "a.b"
type = 213
address = 0x300
[board.channel.0]
name = "c"
[[board]]
name = "a"
type = 213
address = 0x310
[board.channel.0]
name = "b.c"
)";
    const StationParse parse = ParseStationText(text, "s.toml");
    ASSERT_EQ(parse.problems.size(), 1u);
    // The later channel gets the problem, at its table header, and the message points back to the
    // earlier one.
    EXPECT_EQ(parse.problems[0].line, 13);
    EXPECT_NE(parse.problems[0].message.find("make the name 'a.b.c' of the channel of line 7 again"), std::string::npos)
        << parse.problems[0].Text();
}

}  // namespace
}  // namespace pelmora::tool::station
