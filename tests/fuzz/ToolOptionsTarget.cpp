// Any command line through the tool's own parsing, as `pelmora read` takes
// it (the board options, channels, timing), with no process started: the
// input is the words, NUL-separated.  Parsing ends in "run", "help shown"
// or "bad command line" and never throws; what it accepts is in range.
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/pelmora/BoardOptions.h"
#include "tools/pelmora/ChannelList.h"
#include "tools/pelmora/Options.h"

using namespace pelmora::tool;

namespace {

// Splits the input at its NUL bytes. The list starts with one empty word, so empty input gives one
// empty word, and "a", NUL, "b" gives two words. A trailing NUL leaves an empty last word.
std::vector<std::string> Words(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    // The 64th NUL opens word 65 and ends the loop, so that word stays empty and the remaining
    // bytes are dropped.
    for (size_t i = 0; i < size && words.size() <= 64; ++i) {
        if (data[i] == 0) words.emplace_back();
        else words.back() += static_cast<char>(data[i]);
    }
    return words;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Options options("read", "usage: pelmora read [options]", "fuzzing the command line");
    AddBoardOptions(options);
    options.Value("channels", "LIST", "channels");
    options.Value("interval", "SECONDS", "interval");
    options.Value("count", "N", "count");
    options.Flag("raw", "raw");
    // An empty result means the command should run; otherwise it holds the exit code, and the
    // options are not looked at further.
    const auto done = options.Parse(Words(data, size));
    if (done) {
        FUZZ_CHECK(*done == 0 || *done == 2, "a command line ends in help (0) or a usage error (2)");
        return 0;
    }
    BoardChoice choice;
    std::string error;
    if (!ParseBoardChoice(options, choice, error)) {
        FUZZ_CHECK(!error.empty(), "a refused board choice says why");
        return 0;
    }
    // This has to come before the channel list, which reads the channel count and type code
    // through the pointer.
    FUZZ_CHECK(choice.type != nullptr, "an accepted board choice names a type");
    FUZZ_CHECK(choice.slot >= 0 && choice.slot < 16, "an accepted slot is a board index");
    if (const auto text = options.Get("channels")) {
        const auto channels = ParseChannelList(*text, choice.type->channelCount, choice.type->typeCode, error);
        if (!channels) {
            FUZZ_CHECK(!error.empty(), "a refused channel list says why");
        } else {
            for (std::size_t i = 0; i < channels->size(); ++i) {
                FUZZ_CHECK((*channels)[i] >= 0 && (*channels)[i] < choice.type->channelCount,
                           "every channel accepted is on the board");
                // Comparing neighbours with a strict less-than proves both order and uniqueness:
                // 0, 3, 3 fails at the third entry. An empty list passes unchecked.
                FUZZ_CHECK(i == 0 || (*channels)[i - 1] < (*channels)[i], "channels come ascending, each once");
            }
        }
    }
    if (const auto text = options.Get("interval")) {
        if (const auto seconds = ParseSeconds(*text))
            FUZZ_CHECK(*seconds > 0 && *seconds <= 86400, "an accepted interval is above 0 and at most a day");
    }
    // Any result is accepted here; the call only has to return without throwing or tripping a
    // sanitizer.
    if (const auto text = options.Get("count")) (void)ParseInteger(*text);
    return 0;
}
