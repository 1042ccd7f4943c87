#include "src/platform/linux/PortsConf.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

namespace pelmora::platform::linuxhw {

namespace {

std::string_view Trimmed(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// A whole word as an unsigned number in C notation (0x hex, 0 octal, else
// decimal), or nothing.
std::optional<uint64_t> Number(const std::string& word) {
    if (word.empty() || word[0] == '-' || word[0] == '+') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(word.c_str(), &end, 0);
    if (errno != 0 || end == word.c_str() || *end != '\0') return std::nullopt;
    return static_cast<uint64_t>(v);
}

// One line without its comment: empty, a range, or the reason it is none.
struct LineReading {
    std::optional<PortRange> range;
    std::string why;
};

LineReading ReadLine(std::string_view content) {
    std::istringstream words{std::string(content)};
    std::vector<std::string> parts;
    for (std::string w; words >> w;) parts.push_back(w);
    if (parts.size() != 2) return {std::nullopt, "expected two numbers, the first port and the length"};
    const std::optional<uint64_t> base = Number(parts[0]);
    const std::optional<uint64_t> length = Number(parts[1]);
    if (!base) return {std::nullopt, "the first port '" + parts[0] + "' is not a number"};
    if (!length) return {std::nullopt, "the length '" + parts[1] + "' is not a number"};
    if (*length == 0) return {std::nullopt, "a range of length 0"};
    if (*base >= PortSpaceSize || *length > PortSpaceSize - *base) {
        return {std::nullopt, "the range runs past port 0xFFFF"};
    }
    return {PortRange{static_cast<uint32_t>(*base), static_cast<uint32_t>(*length)}, {}};
}

}  // namespace

bool PortsConf::Declares(uint32_t first, uint32_t count) const {
    return std::any_of(ranges.begin(), ranges.end(), [&](const PortRange& r) { return r.Holds(first, count); });
}

std::filesystem::path PortsConfPath(const std::filesystem::path& root) { return root / "etc/pelmora/ports.conf"; }

PortsConf ParsePortsConf(std::string_view text) {
    PortsConf conf;
    conf.found = true;
    int number = 0;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        const std::string_view content = Trimmed(line.substr(0, line.find('#')));
        if (content.empty()) continue;
        LineReading reading = ReadLine(content);
        if (reading.range) {
            conf.ranges.push_back(*reading.range);
        } else {
            conf.badLines.push_back({number, std::string(Trimmed(line)), std::move(reading.why)});
        }
    }
    return conf;
}

PortsConf ReadPortsConf(const std::filesystem::path& root) {
    std::ifstream file(PortsConfPath(root), std::ios::binary);
    if (!file) return PortsConf{};
    std::ostringstream text;
    text << file.rdbuf();
    return ParsePortsConf(text.str());
}

}  // namespace pelmora::platform::linuxhw
