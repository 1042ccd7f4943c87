// Command-line options of one subcommand: `--name value`, `--name=value`
// and bare flags, plus positional words.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pelmora::tool {

class Options {
public:
    // `valued` names take a value, `flags` take none; anything else is an error.
    Options(const std::vector<std::string>& args, const std::set<std::string>& valued,
            const std::set<std::string>& flags);

    bool Ok() const { return error.empty(); }
    const std::string& Error() const { return error; }
    bool Has(const std::string& name) const { return values.count(name) != 0; }
    std::optional<std::string> Get(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional; }

private:
    std::map<std::string, std::string> values;
    std::vector<std::string> positional;
    std::string error;
};

// Strict numbers: decimal, or hexadecimal with 0x; the whole text must parse.
std::optional<long long> ParseInteger(const std::string& text);

}  // namespace pelmora::tool
