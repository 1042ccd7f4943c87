// Typed reading of one table of a bench file, with every problem reported
// at the place of the key or value it is about: a value of the wrong type
// or outside its range, a key that is missing, or a key the table does not
// know.  Keys are taken as they are read; what is left over at the end is
// unknown.  Only the bench parser includes this (it carries toml++).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <toml++/toml.h>

#include "sim/bench/BenchProblem.h"
#include "sim/bench/BenchConfig.h"

namespace pelmora::sim {

// The problems of one file, gathered as they are found.
class Problems {
public:
    explicit Problems(std::string fileName) : file(std::move(fileName)) {}
    void At(SourcePlace where, std::string message);
    bool Any() const { return !found.empty(); }
    const std::string& File() const { return file; }
    // All of them, in the order of the file.
    std::vector<BenchProblem> Sorted() const;

private:
    std::string file;
    std::vector<BenchProblem> found;
};

SourcePlace PlaceOf(const toml::source_region& region);

// The document of a TOML text (a bench or a station file), or nothing with
// the problem recorded: characters no TOML parser should be handed
// (sim/toml/TomlText.h) are refused before toml++ sees the text, then its
// syntax errors.
std::optional<toml::table> ParseTomlDocument(std::string_view text, std::string_view name, Problems& problems);
inline SourcePlace PlaceOf(const toml::node& node) { return PlaceOf(node.source()); }

// "an integer", "a string", ... for messages.
std::string TypeName(const toml::node& node);

// How an integer is shown in messages.
enum class Shown : uint8_t { Decimal, Hex };
std::string ShowInteger(int64_t value, Shown shown);

// Checks of single values, for table entries and array elements alike;
// `name` says what the value is in the message.
std::optional<int64_t> IntegerValue(const toml::node& node, std::string_view name, int64_t min, int64_t max,
                                    Shown shown, Problems& problems);
// An integer or a floating-point number, finite, within [min, max]
// (above min, when `aboveMin`).
std::optional<double> NumberValue(const toml::node& node, std::string_view name, double min, double max,
                                  bool aboveMin, Problems& problems);

class TomlEntry {
public:
    // `what` names the table in messages ("a [[board]] entry", "channel 3").
    TomlEntry(const toml::table& table, std::string what, Problems& problems);

    const std::string& What() const { return what; }
    SourcePlace Place() const { return PlaceOf(table); }
    Problems& Report() { return problems; }
    bool Has(std::string_view key) const { return table.contains(key); }
    // Where a key stands (the table's place when it is absent).
    SourcePlace KeyPlace(std::string_view key) const;

    // The value of `key`, taken; nullptr when absent.
    const toml::node* Take(std::string_view key);
    std::optional<int64_t> Integer(std::string_view key, int64_t min, int64_t max, Shown shown = Shown::Decimal);
    std::optional<double> Number(std::string_view key, double min, double max, bool aboveMin = false);
    std::optional<bool> Boolean(std::string_view key);
    std::optional<std::string> Text(std::string_view key);
    const toml::table* Table(std::string_view key);
    const toml::array* Array(std::string_view key);
    // The [[section]] entries under `key`, taken; nullptr when absent or
    // (reported) not written as [[section]] tables.
    const toml::array* Entries(std::string_view key);

    // Reports "'key' is missing" at the table.
    void Missing(std::string_view key, std::string_view why = {});
    // Takes a key that does not belong here and says why.
    void Refuse(std::string_view key, std::string_view why);
    // Reports every key not taken ("unknown key 'x' in <what>"), with the
    // nearest of `vocabulary` as a suggestion where one is close and then
    // `hint`, if any.
    void RefuseUnknown(std::span<const std::string_view> vocabulary, std::string_view noun = "key",
                       std::string_view hint = {});

private:
    void WrongType(std::string_view key, const toml::node& node, std::string_view wanted);

    const toml::table& table;
    std::string what;
    Problems& problems;
    std::set<std::string, std::less<>> taken;
};

}  // namespace pelmora::sim
