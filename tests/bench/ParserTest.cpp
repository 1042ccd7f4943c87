// Bench files: what each key sets, what a bad file is told (with its
// place), and the example of the docs.
#include <filesystem>
#include <fstream>

#include "tests/bench/BenchFixture.h"
#include "sim/bench/BenchBoardKinds.h"

namespace pelmora::test {
namespace {

using ::testing::HasSubstr;
using sim::FaultKind;
using sim::SignalConfig;

TEST(BenchFile, EveryKeyLandsInTheConfig) {
    const sim::BenchConfig config = ConfigOf(R"(
[driver]
installed = false
refuse_transfers = true
refuse_registrations = true

[[board]]
type = 213
address = 0x300
firmware = 0x0123
product = 999
ambient = [20.5, -3.25]
channel.default = { signal = "sawtooth", amplitude = 10, period = 3 }
channel.15 = { raw = -5 }
gage_cal.3 = { value = 1.5, word = 65535 }
gage_cal_writable = false
calibrate = { word = 77, value = 2.5 }
diagnostic = [{ function = 0x10, reply = [1, 0xFF] }]
status_bit5 = true
status_low_bits = 0x0A
ready_delay = 3
reply_delay = 4
reset_duration = 5
fault = [{ kind = "slow_reply", after = 2.0, for = 1.5 }, { kind = "refuse_registration", after_requests = 7, for = 9 }]

[[board]]
type = 322
bus = 2
slot = 31
function = 1
subsystem_vendor = 0x1234
subsystem_id = 320

[[unit]]
type = 430
address = "10.1.2.3"
version = 0x0207
ambient = 19
[[unit.fault]]
kind = "delay_replies"
delay = 0.25
after_requests = 4
for_requests = 2
[[unit.fault]]
kind = "no_board"
module = 0
)");
    EXPECT_FALSE(config.driver.installed);
    EXPECT_TRUE(config.driver.refuseTransfers);
    EXPECT_TRUE(config.driver.refuseRegistrations);
    // The counts are asserted, not just expected, because the indexing that follows would run past
    // the end of a shorter vector.
    ASSERT_EQ(config.boards.size(), 2u);
    const sim::BoardConfig& b = config.boards[0];
    EXPECT_EQ(b.type, 213);
    EXPECT_EQ(b.address, 0x300u);
    EXPECT_EQ(b.where.line, 7);
    const sim::FirmwareConfig& fw = b.firmware;
    EXPECT_EQ(fw.firmwareVersion, 0x0123);
    EXPECT_EQ(fw.productId, 999);
    // The list gives one temperature per group of eight channels, in order, so channels 0 to 7
    // belong to 20.5 and channels 8 to 15 to -3.25.
    EXPECT_EQ(fw.Ambient(0), 20.5);
    EXPECT_EQ(fw.Ambient(1), -3.25);
    EXPECT_EQ(fw.defaultSignal.kind, SignalConfig::Kind::Sawtooth);
    EXPECT_EQ(fw.defaultSignal.period, 3.0);
    // Channel 15 has its own entry, which replaces the default entirely. Channel 14 has none, so
    // asking for it gives the sawtooth of channel.default.
    EXPECT_EQ(fw.Signal(15).raw, -5);
    EXPECT_EQ(fw.Signal(14).kind, SignalConfig::Kind::Sawtooth);
    // The word is a 16-bit pattern kept as a signed number: 65535 is 0xFFFF, which reads back as
    // 65535 - 65536 = -1. The initializer gives the value first and the word second.
    EXPECT_EQ(fw.gageCal.at(3), (sim::GageCalConfig{1.5, -1}));
    EXPECT_FALSE(fw.gageCalWritable);
    // The order here is word, then value, the reverse of the gage calibration above.
    EXPECT_EQ(fw.calibrate, (sim::CalibrateAnswerConfig{77, 2.5}));
    // The function code is the key of the map and the reply bytes are its value, so a lookup with
    // at() also proves that the entry exists.
    EXPECT_EQ(fw.diagnostics.at(0x10), (std::vector<uint8_t>{1, 0xFF}));
    EXPECT_TRUE(fw.statusBit5);
    EXPECT_EQ(fw.statusLowBits, 0x0A);
    // The three delays have different numbers, 3, 4 and 5, so that a mix-up between their keys
    // would show.
    EXPECT_EQ(fw.readyDelay, 3u);
    EXPECT_EQ(fw.replyDelay, 4u);
    EXPECT_EQ(fw.resetDuration, 5u);
    ASSERT_EQ(fw.faults.size(), 2u);
    EXPECT_EQ(fw.faults[0].kind, FaultKind::SlowReply);
    EXPECT_EQ(fw.faults[0].afterSeconds, 2.0);
    EXPECT_EQ(fw.faults[0].forSeconds, 1.5);
    // The start and the length of a fault may use different measures: this one starts after 7
    // requests and then lasts 9 seconds.
    EXPECT_EQ(fw.faults[1].kind, FaultKind::RefuseRegistration);
    EXPECT_EQ(fw.faults[1].afterRequests, 7);
    EXPECT_EQ(fw.faults[1].forSeconds, 9.0);

    const sim::BoardConfig& card = config.boards[1];
    EXPECT_EQ(card.bus, 2u);
    // 31 is the highest slot the parser accepts; BadFiles shows 32 being refused.
    EXPECT_EQ(card.slot, 31u);
    EXPECT_EQ(card.function, 1u);
    EXPECT_EQ(card.subsystemVendor, 0x1234);
    // The id is 320 on a card of type 322, so this passes only if the file's own value is kept and
    // not one derived from the type.
    EXPECT_EQ(card.subsystemId, 320);
    // The text gives this card no port base, so the parser picks one. The only port board sits at
    // 0x300, far from 0xE000, and leaves that base free.
    EXPECT_EQ(card.ioBase, 0xE000u) << "the first free base";
    EXPECT_EQ(card.firmware.Signal(0), SignalConfig{}) << "channels read 0 unless told";

    ASSERT_EQ(config.units.size(), 1u);
    const sim::UnitConfig& u = config.units[0];
    EXPECT_EQ(u.address, 0x0A010203u);
    EXPECT_EQ(u.version, 0x0207);
    // A single number is accepted in place of a list.
    EXPECT_EQ(u.firmware.Ambient(0), 19.0);
    ASSERT_EQ(u.firmware.faults.size(), 2u);
    EXPECT_EQ(u.firmware.faults[0].kind, FaultKind::DelayReplies);
    // The delay stays in seconds, as written in the file.
    EXPECT_EQ(u.firmware.faults[0].delay, 0.25);
    EXPECT_EQ(u.firmware.faults[0].afterRequests, 4);
    EXPECT_EQ(u.firmware.faults[0].forRequests, 2);
    EXPECT_EQ(u.firmware.faults[1].module, 0);
    EXPECT_EQ(u.firmware.faults[1].where.line, 44);
}

// A comment alone is a valid file. The driver counts as installed unless the file says otherwise,
// so leaving out [driver] does not give a bench without one.
TEST(BenchFile, AnEmptyFileIsAnEmptyBenchWithTheDriverInstalled) {
    const sim::BenchConfig config = ConfigOf("# nothing here\n");
    EXPECT_TRUE(config.driver.installed);
    EXPECT_TRUE(config.boards.empty());
    EXPECT_TRUE(config.units.empty());
}

// Bases for PCI cards are handed out in steps of 0x400 from 0xE000, passing over a range that a
// port board uses. With a board at 0xE102 the first card moves on to 0xE400, and the second takes
// the next step, 0xE800.
TEST(BenchFile, PciCardsGetRangesWherePortBoardsAreNot) {
    const sim::BenchConfig config = ConfigOf(R"(
[[board]]
type = 210
address = 0xE102
[[board]]
type = 320
bus = 0
slot = 1
[[board]]
type = 320
bus = 0
slot = 2
)");
    // The boards keep the order of the file, so index 0 is the port board and indexes 1 and 2 are
    // the cards at slots 1 and 2.
    ASSERT_EQ(config.boards.size(), 3u);
    EXPECT_EQ(config.boards[1].ioBase, 0xE400u) << "0xE000..0xE2FF holds the port board's 0xE102";
    EXPECT_EQ(config.boards[2].ioBase, 0xE800u);
}

// One bad text and the single problem it must give. The name becomes part of the test's name, so
// it has to be unique in the list and made of letters and digits.
struct BadFile {
    const char* name;
    const char* text;
    // Lines and columns count from 1. In "type = 215" the value starts at column 8.
    int line;
    int column;  // 0: not checked
    // A part of the expected message, not all of it, so a case can check just the words that
    // matter to it.
    const char* message;
};

class BadFiles : public ::testing::TestWithParam<BadFile> {};

// Each text must give exactly one problem, so a mistake that sets off a second, misleading message
// fails here too. The place is checked twice, in the fields and at the start of the printed text,
// because the text is what a user reads.
TEST_P(BadFiles, AreRefusedWithTheirPlaceAndWhy) {
    const BadFile& c = GetParam();
    const sim::BenchParse parse = sim::ParseBenchText(c.text, "bad.toml");
    EXPECT_FALSE(parse.Ok());
    // On a failure the message shows the second problem when there are several, since 1 % size is
    // 1 for any size above 1. The test for an empty list comes first, because a remainder by zero
    // is undefined.
    ASSERT_EQ(parse.problems.size(), 1u) << (parse.problems.empty() ? "" : parse.problems[1 % parse.problems.size()].Text());
    const sim::BenchProblem& p = parse.problems[0];
    EXPECT_EQ(p.file, "bad.toml");
    EXPECT_EQ(p.line, c.line) << p.Text();
    if (c.column != 0) {
        EXPECT_EQ(p.column, c.column) << p.Text();
    }
    EXPECT_THAT(p.message, HasSubstr(c.message));
    EXPECT_THAT(p.Text(), ::testing::StartsWith("bad.toml:" + std::to_string(c.line) + ":"));
}

// A wrong value is mostly placed at the value: in "channel.0 = { raw = 32768 }" the number starts
// at column 21. An unknown key is placed at the key. A missing key has no place of its own, so the
// entry's header or the opening brace of its inline table stands in, as column 13 does for a sine
// without a period. The cases with characters beyond ASCII check where a string ends: in the one
// with an escaped quote, that quote must not close the string, and the character after the real
// end, at column 11, is refused.
INSTANTIATE_TEST_SUITE_P(
    OneProblemEach, BadFiles,
    ::testing::Values(
        BadFile{"SyntaxError", "[[board]]\ntype = 213\naddress = = 0x300\n", 3, 0, "syntax error"},
        BadFile{"UnknownSection", "\n[boards]\n", 2, 2, "unknown section 'boards' in the bench file (did you mean 'board'?)"},
        BadFile{"BoardAsTable", "[board]\ntype = 213\n", 1, 0, "must be written as [[board]]"},
        BadFile{"UnknownKey", "[[board]]\ntype = 213\naddress = 0x300\n  adress = 1\n", 4, 3, "unknown key 'adress' in a [[board]] entry (did you mean 'address'?)"},
        BadFile{"UnknownDriverKey", "[driver]\ninstaled = true\n", 2, 1, "unknown key 'instaled' in [driver]"},
        BadFile{"WrongType", "[driver]\ninstalled = 1\n", 2, 13, "'installed' must be true or false, not an integer"},
        BadFile{"AddressAsString", "[[board]]\ntype = 213\naddress = \"0x300\"\n", 3, 11, "'address' must be an integer, not a string"},
        BadFile{"AddressOutOfRange", "[[board]]\ntype = 213\naddress = 0x10000\n", 3, 11, "'address' = 0x10000 is outside 0x0 to 0xFFFE"},
        BadFile{"MissingType", "[[board]]\naddress = 0x300\n", 1, 1, "'type' is missing in a [[board]] entry"},
        BadFile{"UnknownType", "[[board]]\ntype = 215\naddress = 0x300\n", 2, 8, "type 215 is not a board type"},
        BadFile{"UnitTypeAsBoard", "[[board]]\ntype = 431\naddress = 0x300\n", 2, 8, "type 431 is a network unit: describe it under [[unit]]"},
        BadFile{"BoardTypeAsUnit", "[[unit]]\ntype = 541\naddress = \"127.0.0.2\"\n", 2, 8, "type 541 is an alternate-set board: describe it under [[board]]"},
        BadFile{"MissingAddress", "[[board]]\ntype = 213\n", 1, 1, "'address' is missing"},
        BadFile{"PciWithAddress", "[[board]]\ntype = 321\nbus = 1\nslot = 2\naddress = 0x300\n", 5, 1, "'address' does not belong in a [[board]] entry: a PCI card sits at a bus and slot"},
        BadFile{"PortWithBus", "[[board]]\ntype = 213\naddress = 0x300\nbus = 1\n", 4, 1, "'bus' does not belong"},
        BadFile{"PciWithoutSlot", "[[board]]\ntype = 321\nbus = 1\n", 1, 1, "'slot' is missing"},
        BadFile{"SlotOutOfRange", "[[board]]\ntype = 321\nbus = 1\nslot = 32\n", 4, 8, "'slot' = 32 is outside 0 to 31"},
        BadFile{"DuplicateAddress", "[[board]]\ntype = 213\naddress = 0x300\n[[board]]\ntype = 541\naddress = 0x300\n", 6, 1, "address 0x300 is already taken by the board at line 1"},
        BadFile{"OverlappingPorts", "[[board]]\ntype = 213\naddress = 0x300\n[[board]]\ntype = 541\naddress = 0x301\n", 6, 1, "overlap those of the board at line 1"},
        BadFile{"PciSlotTwice", "[[board]]\ntype = 321\nbus = 1\nslot = 4\n[[board]]\ntype = 320\nbus = 1\nslot = 4\n", 7, 1, "bus 1 slot 4 is already taken by the card at line 1"},
        BadFile{"UnitAddressTwice", "[[unit]]\ntype = 431\naddress = \"127.0.0.2\"\n[[unit]]\ntype = 430\naddress = \"127.0.0.2\"\n", 6, 11, "address 127.0.0.2 is already taken by the unit at line 1"},
        BadFile{"UnitAddressNotDotted", "[[unit]]\ntype = 431\naddress = \"127.0.0.256\"\n", 3, 11, "is not a dotted IPv4 address"},
        BadFile{"UnitAddressAsNumber", "[[unit]]\ntype = 431\naddress = 2130706434\n", 3, 11, "'address' must be a string"},
        BadFile{"ChannelOutOfRange", "[[board]]\ntype = 213\naddress = 0x300\nchannel.16 = { raw = 1 }\n", 4, 9, "channel 16 does not exist: type 213 has channels 0 to 15"},
        BadFile{"ChannelKeyNotANumber", "[[board]]\ntype = 213\naddress = 0x300\nchannel.one = { raw = 1 }\n", 4, 9, "channel key 'one' is neither 'default' nor a channel number"},
        BadFile{"RawOutOfRange", "[[board]]\ntype = 213\naddress = 0x300\nchannel.0 = { raw = 32768 }\n", 4, 21, "'raw' = 32768 is outside -32768 to 32767"},
        BadFile{"RawAsFloat", "[[board]]\ntype = 213\naddress = 0x300\nchannel.0 = { raw = 1.5 }\n", 4, 21, "'raw' must be an integer"},
        BadFile{"SignalMissingParameter", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { signal = \"sine\", amplitude = 8000 }\n", 4, 13, "channel 1: a sine signal needs 'period'"},
        BadFile{"SignalExtraParameter", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { signal = \"noise\", sigma = 3, period = 2 }\n", 4, 44, "'period' does not belong in channel 1: a noise signal takes sigma, mean, seed"},
        BadFile{"SignalUnknown", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { signal = \"cosine\", period = 1 }\n", 4, 24, "unknown signal 'cosine'"},
        BadFile{"SignalNeither", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { amplitude = 1 }\n", 4, 13, "channel 1 needs 'raw' or 'signal'"},
        BadFile{"PeriodZero", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { signal = \"square\", amplitude = 1, period = 0 }\n", 4, 58, "'period' = 0 must be above 0"},
        BadFile{"NotFinite", "[[board]]\ntype = 213\naddress = 0x300\nchannel.1 = { signal = \"noise\", sigma = inf }\n", 4, 41, "'sigma' must be a finite number"},
        BadFile{"AmbientCount", "[[board]]\ntype = 213\naddress = 0x300\nambient = [1, 2, 3]\n", 4, 11, "'ambient' needs one value per group of eight channels (2 on type 213), not 3"},
        BadFile{"FaultUnknown", "[[board]]\ntype = 213\naddress = 0x300\nfault = [{ kind = \"slowreply\" }]\n", 4, 19, "unknown fault 'slowreply'"},
        BadFile{"FaultOfUnitsOnBoard", "[[board]]\ntype = 213\naddress = 0x300\nfault = [{ kind = \"silent\" }]\n", 4, 19, "'silent' is a fault of network units only"},
        BadFile{"FaultOfBoardsOnUnit", "[[unit]]\ntype = 431\naddress = \"127.0.0.9\"\nfault = [{ kind = \"refuse_registration\" }]\n", 4, 19, "is a fault of local-bus boards"},
        BadFile{"FaultStartTwice", "[[board]]\ntype = 213\naddress = 0x300\nfault = [{ kind = \"slow_reply\", after = 1, after_requests = 2 }]\n", 4, 44, "give 'after' or 'after_requests', not both"},
        BadFile{"FaultNeverEnds", "[[board]]\ntype = 213\naddress = 0x300\nfault = [{ kind = \"no_board\", for_requests = 2 }]\n", 4, 31, "completes no more commands"},
        BadFile{"DelayMissing", "[[unit]]\ntype = 431\naddress = \"127.0.0.9\"\n[[unit.fault]]\nkind = \"delay_replies\"\n", 4, 1, "'delay' is missing"},
        BadFile{"DelayOnOtherFault", "[[unit]]\ntype = 431\naddress = \"127.0.0.9\"\n[[unit.fault]]\nkind = \"silent\"\ndelay = 1\n", 6, 1, "only 'delay_replies' takes a delay"},
        BadFile{"ModuleOutOfRange", "[[unit]]\ntype = 430\naddress = \"127.0.0.9\"\nfault = [{ kind = \"slow_reply\", module = 1 }]\n", 4, 42, "'module' = 1 is outside 0 to 0"},
        BadFile{"ModuleOnBoard", "[[board]]\ntype = 213\naddress = 0x300\nfault = [{ kind = \"slow_reply\", module = 0 }]\n", 4, 33, "only a network unit has modules"},
        // Beyond ASCII outside strings and comments: refused before toml++
        // sees it (D0 87 is U+0407, C3 A9 is U+00E9).
        BadFile{"NonAsciiBareValue", "[[board]]\ntype = 213\naddress = \xD0\x87\n", 3, 11, "the character U+0407 stands outside a string or comment"},
        BadFile{"NonAsciiKey", "[[board]]\ntype = 213\naddress = 0x300\n\xD0\x87 = 1\n", 4, 1, "U+0407 stands outside"},
        BadFile{"NonAsciiInTableName", "[[board.\xC3\xA9]]\n", 1, 9, "U+00E9 stands outside"},
        BadFile{"NonAsciiAfterString", "[[unit]]\ntype = 431\naddress = \"127.0.0.2\" \xC3\xA9\n", 3, 23, "U+00E9 stands outside"},
        BadFile{"NonAsciiAfterEscapedQuote", "x = \"a\\\"\" \xC3\xA9\n", 1, 11, "U+00E9 stands outside"},
        BadFile{"NonAsciiAfterLiteralBackslash", "x = 'C:\\' \xC3\xA9\n", 1, 11, "U+00E9 stands outside"},
        BadFile{"NonAsciiAfterMultiLineString", "x = \"\"\"\xC3\xA9\n\"b\"\"\"\"\xC3\xA9\n", 2, 7, "U+00E9 stands outside"},
        BadFile{"NonAsciiAfterMultiLineLiteral", "x = '''\xC3\xA9\n'''\xC3\xA9\n", 2, 4, "U+00E9 stands outside"},
        BadFile{"NonAsciiOnTheLineAfterAComment", "# \xC3\xA9\n\xC3\xA9 = 1\n", 2, 1, "U+00E9 stands outside"},
        BadFile{"NotUtf8", "[[board]]\ntype = 213\n# \xC3(\n", 3, 3, "not UTF-8"},
        BadFile{"DiagnosticOfTheBoard", "[[board]]\ntype = 213\naddress = 0x300\ndiagnostic = [{ function = 5, reply = [1] }]\n", 4, 17, "is answered by the board itself"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(BenchFile, EveryProblemIsReportedInTheOrderOfTheFile) {
    const sim::BenchParse parse = sim::ParseBenchText(R"([[unit]]
type = 431
address = "127.0.0.2"
fault = [{ kind = "silent", after = -1 }]

[[board]]
type = 213
adress = 0x300
channel.0 = { raw = 99999 }

[driver]
installed = "yes"
)",
                                                      "many.toml");
    ASSERT_FALSE(parse.Ok());
    std::vector<std::string> texts;
    for (const sim::BenchProblem& p : parse.problems) texts.push_back(p.Text());
    // ElementsAre wants exactly these five in this order, so a sixth problem or a swapped pair
    // fails as well.
    EXPECT_THAT(texts, ::testing::ElementsAre(
                           HasSubstr("many.toml:4:37: 'after' = -1 must be at least 0"),
                           HasSubstr("many.toml:6:1: 'address' is missing"),
                           HasSubstr("many.toml:8:1: unknown key 'adress'"),
                           HasSubstr("many.toml:9:21: 'raw' = 99999"),
                           HasSubstr("many.toml:12:13: 'installed' must be true or false")));
}

// A file that cannot be opened has no line to point at, so the problem is placed at 1:1 and keeps
// the same printed form as the others. The full text includes the system's own wording for a
// missing file.
TEST(BenchFile, AFileThatCannotBeReadIsNamed) {
    const std::string path = (std::filesystem::temp_directory_path() / "pelmora-no-such-bench.toml").string();
    const sim::BenchParse parse = sim::ParseBenchFile(path);
    ASSERT_EQ(parse.problems.size(), 1u);
    EXPECT_EQ(parse.problems[0].Text(), path + ":1:1: cannot read the file: No such file or directory");
    // A directory does exist, so the system gives another reason than for a missing file. Only the
    // parser's own part of the message is checked.
    const sim::BenchParse directory = sim::ParseBenchFile(std::filesystem::temp_directory_path().string());
    ASSERT_EQ(directory.problems.size(), 1u);
    EXPECT_THAT(directory.problems[0].message, HasSubstr("cannot read the file"));
}

TEST(BenchFile, ABadByteIsASyntaxErrorNotACrash) {
    const std::string text = std::string("[[board]]\ntype = 213\naddress = 0x300\nname = \"") + "\xFF\xFE" + "\"\n";
    const sim::BenchParse parse = sim::ParseBenchText(text, "bytes.toml");
    ASSERT_EQ(parse.problems.size(), 1u);
    EXPECT_EQ(parse.problems[0].line, 4);
    EXPECT_THAT(parse.problems[0].message, HasSubstr("syntax error"));
}

TEST(BenchFile, TheDocsExampleParsesAndHasEveryKind) {
    const sim::BenchParse parse = sim::ParseBenchFile(ExamplePath());
    // The problems are printed before the assertion ends the test, so a broken example shows what
    // is wrong with it. The assertion must then come before parse.bench is used, which is there to
    // read only after a good parse.
    for (const sim::BenchProblem& p : parse.problems) ADD_FAILURE() << p.Text();
    ASSERT_TRUE(parse.Ok());
    // A set drops repeats, so a second board of the same kind changes nothing, while removing the
    // only one of a kind from the example fails the comparison.
    std::set<sim::BenchKind> kinds;
    for (const sim::BoardConfig& b : parse.bench->boards) kinds.insert(*sim::KindOfType(b.type));
    for (const sim::UnitConfig& u : parse.bench->units) kinds.insert(*sim::KindOfType(u.type));
    EXPECT_EQ(kinds, (std::set<sim::BenchKind>{sim::BenchKind::Port, sim::BenchKind::Pci, sim::BenchKind::Alternate,
                                                sim::BenchKind::Unit}));
}

}  // namespace
}  // namespace pelmora::test
