// Any text as a station file: either a station comes back and no problem,
// or no station and at least one problem, each on a line and column the
// text has.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "tests/fuzz/FuzzCheck.h"
#include "tools/pelmora/station/StationReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parse = pelmora::tool::station::ParseStationText(text, "fuzz.toml");
    FUZZ_CHECK(parse.Ok() == parse.problems.empty(), "a station comes back exactly when there is no problem");
    const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& problem : parse.problems) {
        FUZZ_CHECK(problem.line >= 1 && problem.line <= lines, "every problem names a line of the text");
        FUZZ_CHECK(problem.column >= 1, "every problem names a column");
        FUZZ_CHECK(!problem.message.empty(), "every problem says what is wrong");
    }
    return 0;
}
