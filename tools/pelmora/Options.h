// The command line of one subcommand: its options (`--name value`,
// `--name=value` and bare flags, parsed by CLI11), its positional words,
// and its help text, which lists every option from the same declarations
// the parser uses.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelmora::tool {

class Options {
public:
    // `usage`: the "usage: pelmora ..." lines; `description`: what the
    // command does, shown under them.
    Options(std::string command, std::string usage, std::string description);
    ~Options();
    Options(const Options&) = delete;
    Options& operator=(const Options&) = delete;

    // An option with a value, shown in the help as "--name VALUE" in
    // `group`, with `help` beside it (lines after the first are indented).
    void Value(const std::string& name, const std::string& valueName, const std::string& help,
               const std::string& group = "options");
    // A flag: no value.
    void Flag(const std::string& name, const std::string& help, const std::string& group = "options");
    // Text shown under the options (exit codes, lists).
    void Footer(const std::string& text);

    // Parses the words after the subcommand's name.  Returns the exit code
    // to end with: 0 after printing the help (-h, --help), 2 after a bad
    // command line (the message is on stderr); nothing when the command is
    // to run.  Words that are no option are Positional(); an unknown
    // option is a bad command line.
    std::optional<int> Parse(const std::vector<std::string>& args);

    bool Has(const std::string& name) const;
    std::optional<std::string> Get(const std::string& name) const;
    const std::vector<std::string>& Positional() const { return positional; }

    std::string Help() const;
    // Prints "pelmora <command>: <message>" to stderr; returns ExitUsage.
    int Usage(const std::string& message) const;

private:
    struct Parser;
    std::string command;
    std::unique_ptr<Parser> parser;
    std::vector<std::string> positional;
};

// Strict numbers: decimal, or hexadecimal with 0x; the whole text must parse.
std::optional<long long> ParseInteger(const std::string& text);

// A number of seconds above 0 and at most a day, as typed ("0.5", "2").
std::optional<double> ParseSeconds(const std::string& text);

}  // namespace pelmora::tool
