#include "src/trace/Trace.h"

#include <cstdio>

#include "src/platform/LineFile.h"

namespace pelmora::trace {

namespace detail {
std::atomic<bool> enabled{false};
}

namespace {

// Changed only at load and unload, when no export runs.  Plain pointers: a
// shared library's unload runs after its static objects are destroyed.
platform::Platform* host = nullptr;
platform::LineFile* file = nullptr;

}  // namespace

void Start(platform::Platform& platform, const std::string& setting) {
    Stop();
    host = &platform;
    if (setting.empty()) return;
    file = new platform::LineFile(setting);
    detail::enabled.store(true);
}

void Stop() noexcept {
    detail::enabled.store(false);
    delete file;
    file = nullptr;
}

void Line(std::string_view what, std::string_view text) noexcept {
    if (!On() || file == nullptr) return;
    try {
        char head[64];
        const int n = std::snprintf(head, sizeof head, "%lld %llu ", static_cast<long long>(host->NowMs()),
                                    static_cast<unsigned long long>(host->ThreadId()));
        std::string line(head, n > 0 ? static_cast<std::size_t>(n) : 0);
        line.append(what).append(" ").append(text).append("\n");
        file->Write(line);
    } catch (...) {
        // Out of memory for a line: the line is lost, the call goes on.
    }
}

std::string HexBytes(std::span<const uint8_t> bytes, std::size_t limit) {
    std::string text;
    const std::size_t shown = bytes.size() < limit ? bytes.size() : limit;
    text.reserve(shown * 3 + 24);
    for (std::size_t i = 0; i < shown; ++i) {
        char two[4];
        std::snprintf(two, sizeof two, i == 0 ? "%02X" : " %02X", static_cast<unsigned>(bytes[i]));
        text += two;
    }
    if (shown < bytes.size()) text += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return text;
}

}  // namespace pelmora::trace
