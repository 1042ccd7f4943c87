#include "tools/pelmora/Options.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "tools/pelmora/Commands.h"

namespace pelmora::tool {

namespace {

// The help as the tool shows it: the usage lines, what the command does,
// the options by group (each "--name VALUE" with its text), the footer.
class HelpLayout final : public CLI::Formatter {
public:
    explicit HelpLayout(std::string usageLines) : usage(std::move(usageLines)) { column_width(24); }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode mode) const override {
        std::string out = usage;
        if (!app->get_description().empty()) {
            out += "\n";
            out += app->get_description();
        }
        out += "\n";
        out += make_groups(app, mode);
        if (!app->get_footer().empty()) {
            out += "\n";
            out += app->get_footer();
        }
        return out;
    }

    std::string make_group(std::string group, bool positional, std::vector<const CLI::Option*> opts) const override {
        std::string out = group;
        out += ":\n";
        for (const CLI::Option* opt : opts) out += make_option(opt, positional);
        return out;
    }

private:
    std::string usage;
};

}  // namespace

struct Options::Parser {
    CLI::App app;
    std::map<std::string, std::string> values;  // nodes stay put: CLI11 writes into them
    std::map<std::string, bool> flags;
};

Options::Options(std::string name, std::string usage, std::string description)
    : command(std::move(name)), parser(std::make_unique<Parser>()) {
    CLI::App& app = parser->app;
    app.description(std::move(description));
    app.formatter(std::make_shared<HelpLayout>(std::move(usage)));
    // Words that are no option are the command's to judge, and so are
    // unknown options (with the tool's own message).
    app.allow_extras();
    // An option given twice takes the last value, as people expect when
    // they append to a command line.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_help_flag("-h,--help", "show this help")->group("options");
}

Options::~Options() = default;

void Options::Value(const std::string& name, const std::string& valueName, const std::string& help,
                    const std::string& group) {
    parser->app.add_option("--" + name, parser->values[name], help)->type_name(valueName)->group(group);
}

void Options::Flag(const std::string& name, const std::string& help, const std::string& group) {
    parser->app.add_flag("--" + name, parser->flags[name], help)->disable_flag_override()->group(group);
}

void Options::Footer(const std::string& text) { parser->app.footer(text); }

std::optional<int> Options::Parse(const std::vector<std::string>& args) {
    CLI::App& app = parser->app;
    std::vector<std::string> reversed(args.rbegin(), args.rend());  // CLI11 takes them last first
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        std::fputs(Help().c_str(), stdout);
        return ExitOk;
    } catch (const CLI::ArgumentMismatch& e) {
        // CLI11's message starts with the option's name, with or without
        // its dashes: a flag given a value, or an option at the end of the
        // line without one.
        std::string name = e.what();
        name = name.substr(0, name.find_first_of(": "));
        name.erase(0, name.find_first_not_of('-'));
        if (parser->flags.count(name) != 0) return Usage("option --" + name + " takes no value");
        return Usage("option --" + name + " needs a value");
    } catch (const CLI::ParseError& e) {
        return Usage(e.what());
    }
    bool afterDashes = false;
    for (const std::string& word : app.remaining()) {
        if (!afterDashes && word == "--") {
            afterDashes = true;
        } else if (!afterDashes && word.size() > 1 && word[0] == '-' && !(word[1] >= '0' && word[1] <= '9')) {
            return Usage("unknown option " + word.substr(0, word.find('=')));
        } else {
            positional.push_back(word);
        }
    }
    return std::nullopt;
}

bool Options::Has(const std::string& name) const {
    const CLI::Option* opt = parser->app.get_option_no_throw("--" + name);
    return opt != nullptr && opt->count() > 0;
}

std::optional<std::string> Options::Get(const std::string& name) const {
    const auto it = parser->values.find(name);
    if (it == parser->values.end() || !Has(name)) return std::nullopt;
    return it->second;
}

std::string Options::Help() const { return parser->app.help(); }

int Options::Usage(const std::string& message) const { return UsageError(command, message); }

int UsageError(const std::string& command, const std::string& message) {
    std::fprintf(stderr, "pelmora %s: %s\n(see 'pelmora %s --help')\n", command.c_str(), message.c_str(),
                 command.c_str());
    return ExitUsage;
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

std::optional<double> ParseSeconds(const std::string& text) {
    char* end = nullptr;
    const double seconds = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || *end != '\0' || !(seconds > 0.0) || seconds > 86400.0) return std::nullopt;
    return seconds;
}

}  // namespace pelmora::tool
