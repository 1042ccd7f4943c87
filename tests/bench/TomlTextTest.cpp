// The check every TOML reader runs before its parser: characters beyond
// ASCII are fine inside strings of each kind and in comments, wherever
// their quotes and escapes leave them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "sim/bench/BenchParser.h"
#include "sim/toml/TomlText.h"

namespace pelmora {
namespace {

struct AllowedText {
    const char* name;
    const char* text;
};

class AllowedTexts : public ::testing::TestWithParam<AllowedText> {};

TEST_P(AllowedTexts, PassTheCheck) {
    const auto problem = sim::FindTomlTextProblem(GetParam().text);
    EXPECT_FALSE(problem.has_value()) << problem->line << ":" << problem->column << ": " << problem->message;
}

INSTANTIATE_TEST_SUITE_P(
    BeyondAsciiWhereTomlAllowsIt, AllowedTexts,
    ::testing::Values(
        AllowedText{"Comment", "a = 1 # \xD0\x87 \"not a string\n"},
        AllowedText{"BasicString", "a = \"\xD0\x87\"\n"},
        AllowedText{"BasicStringAfterEscapedQuote", "a = \"\\\" \xD0\x87\"\n"},
        AllowedText{"BasicStringAfterEscapedBackslash", "a = \"\\\\\" # \xD0\x87\n"},
        AllowedText{"LiteralString", "a = '\xD0\x87 \"'\n"},
        AllowedText{"QuotedKey", "\"\xD0\x87\" = 1\n'\xC3\xA9' = 2\n"},
        AllowedText{"MultiLineBasic", "a = \"\"\"\n\xD0\x87 ' \"\" \\\"\"\" \xD0\x87\n\"\"\"\n"},
        AllowedText{"MultiLineBasicLineEndBackslash", "a = \"\"\"one \\\n  x\xD0\x87\"\"\"\n"},
        AllowedText{"MultiLineLiteral", "a = '''\n\xD0\x87 \"\"\" '' \\'''\n"},
        AllowedText{"FourSymbolBytes", "a = \"\xF0\x9F\x8C\xA1\"\n"},
        AllowedText{"ByteOrderMark", "\xEF\xBB\xBF" "a = 1\n"},
        AllowedText{"ArrayOfStrings", "a = [\n  '\xD0\x87',\n  \"\xD0\x87\", [\"\xD0\x87\"]\n]\n"},
        AllowedText{"InlineTableAndDottedKeys", "t = { \"\xD0\x87\" = 1, b.'\xD0\x87' = 2 }\nx . \"\xD0\x87\" = 3\n"},
        AllowedText{"QuotedTableHeaders", "[ \"\xD0\x87\" ]\n[[ a.'\xD0\x87' ]]\n"}),
    [](const auto& param) { return std::string(param.param.name); });

// A quote where no string can begin (after a bare word, or after a [ that
// follows one) opens no string for a parser either: it reads on through a
// malformed token, so what follows counts as outside a string.
TEST(TomlText, AQuoteWhereNoStringCanBeginOpensNone) {
    struct Case {
        const char* text;
        int column;
    };
    for (const Case c : {Case{"a = 0x['''\xCB\xA7'''\n", 11}, Case{"a = x\"\xD0\x87\"\n", 7},
                         Case{"a = 1'\xD0\x87'\n", 7}, Case{"a = \"s\"'\xD0\x87'\n", 9},
                         Case{"a = 0x01H=\"\xD0\x87\"\n", 12}, Case{"a = 1, \"\xD0\x87\"\n", 9}}) {
        const auto problem = pelmora::sim::FindTomlTextProblem(c.text);
        ASSERT_TRUE(problem.has_value()) << c.text;
        EXPECT_EQ(problem->line, 1) << c.text;
        EXPECT_EQ(problem->column, c.column) << c.text;
    }
}

// toml++ tests the character after a backslash, and every one after a
// backslash that ends a line, against tables that end in an unreachable
// branch: no character beyond ASCII may stand there.
TEST(TomlText, NothingBeyondAsciiRightAfterABackslash) {
    struct Case {
        const char* text;
        int line, column;
    };
    for (const Case c : {Case{"a = \"\\\xEF\xBB\xBD\"\n", 1, 7}, Case{"a = \"\"\"x\\\xEF\xBB\xBD\"\"\"\n", 1, 10},
                         Case{"a = \"\"\"x \\  \n   \xEF\xBB\xBD\"\"\"\n", 2, 4}}) {
        const auto problem = pelmora::sim::FindTomlTextProblem(c.text);
        ASSERT_TRUE(problem.has_value()) << c.text;
        EXPECT_EQ(problem->line, c.line) << c.text;
        EXPECT_EQ(problem->column, c.column) << c.text;
    }
    EXPECT_FALSE(pelmora::sim::FindTomlTextProblem("a = \"\"\"x \\\n  y \xEF\xBB\xBD\"\"\"\n").has_value());
}

TEST(TomlText, TheColumnCountsCharactersNotBytes) {
    const auto problem = sim::FindTomlTextProblem("a = \"\xD0\x87\xD0\x87\" \xC3\xA9\n");
    ASSERT_TRUE(problem.has_value());
    EXPECT_EQ(problem->line, 1);
    EXPECT_EQ(problem->column, 10);
    EXPECT_THAT(problem->message, ::testing::HasSubstr("U+00E9"));
}

TEST(TomlText, ABenchWithCommentsAndAddressesBeyondAsciiIsRead) {
    const sim::BenchParse parse = sim::ParseBenchText(
        "# Pr\xC3\xBC" "fstand \xE2\x80\x94 Halle 2\n[[board]]\ntype = 213 # \xD0\x87\naddress = 0x300\n", "bench.toml");
    for (const sim::BenchProblem& p : parse.problems) ADD_FAILURE() << p.Text();
    ASSERT_TRUE(parse.Ok());
    ASSERT_EQ(parse.bench->boards.size(), 1u);
    EXPECT_EQ(parse.bench->boards[0].type, 213);
}

}  // namespace
}  // namespace pelmora
