#include "Options.h"

#include <cerrno>
#include <cstdlib>

namespace pelmora::tool {

Options::Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
                 const std::set<std::string>& flags) {
    for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
        const std::string& arg = args[i];
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            positional.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        if (const auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (flags.count(name) != 0) {
            if (inlineValue) error = "option --" + name + " takes no value";
            values[name] = "";
        } else if (valued.count(name) != 0) {
            if (inlineValue) {
                values[name] = *inlineValue;
            } else if (i + 1 < args.size()) {
                values[name] = args[++i];
            } else {
                error = "option --" + name + " needs a value";
            }
        } else {
            error = "unknown option --" + name;
        }
    }
}

std::optional<std::string> Options::Get(const std::string& name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

std::optional<long long> ParseInteger(const std::string& text) {
    if (text.empty()) return std::nullopt;
    const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
    const bool negative = text[0] == '-';
    if (!hex && !negative && (text[0] < '0' || text[0] > '9')) return std::nullopt;
    if (negative && (text.size() < 2 || text[1] < '0' || text[1] > '9')) return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, hex ? 16 : 10);
    if (errno != 0 || end == nullptr || *end != '\0') return std::nullopt;
    return value;
}

}  // namespace pelmora::tool
