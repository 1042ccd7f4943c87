#include "sim/bench/TomlEntry.h"

#include "sim/toml/TomlText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace pelmora::sim {

namespace {

// Edits (insert, delete, replace) between two short words.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // A single row of the edit table is kept: after round i, row[j] is the distance between the
    // first i letters of a and the first j of b.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the value up and to the left, which writing row[j - 1] has already replaced.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // The smallest of deleting a letter, inserting one, or replacing one, where equal
            // letters cost nothing. "perod" and "period" come out at 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "'" + std::string.
std::string Quoted(std::string_view key) {
    std::string quoted = "'";
    quoted += key;
    quoted += '\'';
    return quoted;
}

std::string ShowNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

void Problems::At(SourcePlace where, std::string message) {
    // Lines and columns count from 1, so a place without a real position is raised to 1.
    found.push_back(BenchProblem{file, std::max(where.line, 1), std::max(where.column, 1), std::move(message)});
}

std::vector<BenchProblem> Problems::Sorted() const {
    std::vector<BenchProblem> out = found;
    // The sort is stable, so problems at the same place stay in the order they were found.
    std::stable_sort(out.begin(), out.end(), [](const BenchProblem& a, const BenchProblem& b) {
        return a.line != b.line ? a.line < b.line : a.column < b.column;
    });
    return out;
}

std::optional<toml::table> ParseTomlDocument(std::string_view text, std::string_view name, Problems& problems) {
    if (const auto problem = FindTomlTextProblem(text)) {
        problems.At(SourcePlace{problem->line, problem->column}, problem->message);
        return std::nullopt;
    }
    try {
        return toml::parse(text, name);
    } catch (const toml::parse_error& e) {
        std::string message = "syntax error: ";  // appended: GCC 12 warns on the concatenation
        message += e.description();
        problems.At(PlaceOf(e.source()), message);
        return std::nullopt;
    }
}

SourcePlace PlaceOf(const toml::source_region& region) {
    return SourcePlace{static_cast<int>(region.begin.line), static_cast<int>(region.begin.column)};
}

std::string TypeName(const toml::node& node) {
    switch (node.type()) {
        case toml::node_type::string: return "a string";
        case toml::node_type::integer: return "an integer";
        case toml::node_type::floating_point: return "a floating-point number";
        case toml::node_type::boolean: return "a boolean";
        case toml::node_type::table: return "a table";
        case toml::node_type::array: return "an array";
        case toml::node_type::date: return "a date";
        case toml::node_type::time: return "a time";
        case toml::node_type::date_time: return "a date-time";
        case toml::node_type::none: break;
    }
    return "nothing";
}

std::string ShowInteger(int64_t value, Shown shown) {
    // Negative numbers stay decimal even when hex is asked for; through the unsigned cast below,
    // -1 would read 0xFFFFFFFFFFFFFFFF.
    if (shown == Shown::Decimal || value < 0) return std::to_string(value);
    char text[24];
    std::snprintf(text, sizeof text, "0x%llX", static_cast<unsigned long long>(value));
    return text;
}

std::optional<int64_t> IntegerValue(const toml::node& node, std::string_view name, int64_t min, int64_t max,
                                    Shown shown, Problems& problems) {
    // No conversion is made: 2.0 is refused where an integer is wanted. Both limits belong to the
    // range.
    const auto* value = node.as_integer();
    if (value == nullptr) {
        problems.At(PlaceOf(node), std::string(name) + " must be an integer, not " + TypeName(node));
        return std::nullopt;
    }
    const int64_t v = value->get();
    if (v < min || v > max) {
        problems.At(PlaceOf(node), std::string(name) + " = " + ShowInteger(v, shown) + " is outside " +
                                       ShowInteger(min, shown) + " to " + ShowInteger(max, shown));
        return std::nullopt;
    }
    return v;
}

std::optional<double> NumberValue(const toml::node& node, std::string_view name, double min, double max,
                                  bool aboveMin, Problems& problems) {
    // Integers count as numbers too, so 5 is as good as 5.0.
    if (!node.is_number()) {
        problems.At(PlaceOf(node), std::string(name) + " must be a number, not " + TypeName(node));
        return std::nullopt;
    }
    const double v = node.value<double>().value_or(0.0);
    // TOML can spell inf and nan. They are refused before the range checks, whose messages would
    // make little sense for them.
    if (!std::isfinite(v)) {
        problems.At(PlaceOf(node), std::string(name) + " must be a finite number");
        return std::nullopt;
    }
    // With aboveMin the lower limit itself is refused: for min 0, a value of 0 fails and 0.001
    // passes. The upper limit is accepted in both cases.
    if (aboveMin ? !(v > min) : !(v >= min)) {
        problems.At(PlaceOf(node), std::string(name) + " = " + ShowNumber(v) + " must be " +
                                       (aboveMin ? "above " : "at least ") + ShowNumber(min));
        return std::nullopt;
    }
    if (v > max) {
        problems.At(PlaceOf(node), std::string(name) + " = " + ShowNumber(v) + " must be at most " + ShowNumber(max));
        return std::nullopt;
    }
    return v;
}

TomlEntry::TomlEntry(const toml::table& t, std::string name, Problems& p) : table(t), what(std::move(name)), problems(p) {}

SourcePlace TomlEntry::KeyPlace(std::string_view key) const {
    const auto it = table.find(key);
    // Falls back to the place of the entry itself when the key is not in the table.
    return it != table.end() ? PlaceOf(it->first.source()) : Place();
}

const toml::node* TomlEntry::Take(std::string_view key) {
    const toml::node* node = table.get(key);
    // The key counts as taken before its value is checked, so a bad value is reported once and not
    // again as an unknown key.
    if (node != nullptr) taken.emplace(key);
    return node;
}

std::optional<int64_t> TomlEntry::Integer(std::string_view key, int64_t min, int64_t max, Shown shown) {
    const toml::node* node = Take(key);
    return node != nullptr ? IntegerValue(*node, Quoted(key), min, max, shown, problems) : std::nullopt;
}

std::optional<double> TomlEntry::Number(std::string_view key, double min, double max, bool aboveMin) {
    const toml::node* node = Take(key);
    return node != nullptr ? NumberValue(*node, Quoted(key), min, max, aboveMin, problems) : std::nullopt;
}

void TomlEntry::WrongType(std::string_view key, const toml::node& node, std::string_view wanted) {
    problems.At(PlaceOf(node), Quoted(key) + " must be " + std::string(wanted) + ", not " + TypeName(node));
}

std::optional<bool> TomlEntry::Boolean(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return std::nullopt;
    if (const auto* b = node->as_boolean()) return b->get();
    WrongType(key, *node, "true or false");
    return std::nullopt;
}

std::optional<std::string> TomlEntry::Text(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return std::nullopt;
    if (const auto* s = node->as_string()) return s->get();
    WrongType(key, *node, "a string");
    return std::nullopt;
}

// A null result is silent when the key is absent and comes with a reported problem when the value
// has another type; Array does the same.
const toml::table* TomlEntry::Table(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return nullptr;
    if (const auto* t = node->as_table()) return t;
    WrongType(key, *node, "a table");
    return nullptr;
}

const toml::array* TomlEntry::Array(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return nullptr;
    if (const auto* a = node->as_array()) return a;
    WrongType(key, *node, "an array");
    return nullptr;
}

const toml::array* TomlEntry::Entries(std::string_view key) {
    const toml::node* node = Take(key);
    if (node == nullptr) return nullptr;
    const toml::array* entries = node->as_array();
    if (entries != nullptr && entries->is_array_of_tables()) return entries;
    std::string message = Quoted(key);
    message += " must be written as [[";
    message += key;
    message += "]] entries, one table each";
    problems.At(PlaceOf(*node), message);
    return nullptr;
}

void TomlEntry::Missing(std::string_view key, std::string_view why) {
    std::string message = Quoted(key) + " is missing in " + what;
    if (!why.empty()) message += " (" + std::string(why) + ")";
    // An absent key has no position of its own, so the problem points at the entry.
    problems.At(Place(), std::move(message));
}

void TomlEntry::Refuse(std::string_view key, std::string_view why) {
    if (!Has(key)) return;
    // Marking the key as taken keeps RefuseUnknown from also calling it unknown.
    taken.emplace(key);
    problems.At(KeyPlace(key), Quoted(key) + " does not belong in " + what + ": " + std::string(why));
}

// Call this after all reads. The vocabulary only feeds the suggestions and does not make a key
// accepted: a listed key that nobody took is reported all the same.
void TomlEntry::RefuseUnknown(std::span<const std::string_view> vocabulary, std::string_view noun, std::string_view hint) {
    for (const auto& [key, node] : table) {
        if (taken.count(key.str()) != 0) continue;
        std::string message = "unknown " + std::string(noun) + " " + Quoted(key.str()) + " in " + what;
        std::string_view nearest;
        std::size_t best = 3;  // suggest only what is at most two edits away
        for (std::string_view word : vocabulary) {
            const std::size_t d = EditDistance(key.str(), word);
            // Only a strictly smaller distance replaces the suggestion, so of two equally near
            // words the one listed first wins. If none is near enough, 'nearest' stays empty and
            // no suggestion is added.
            if (d < best) {
                best = d;
                nearest = word;
            }
        }
        if (!nearest.empty()) message += " (did you mean " + Quoted(nearest) + "?)";
        if (!hint.empty()) message += "; " + std::string(hint);
        problems.At(PlaceOf(key.source()), std::move(message));
    }
}

}  // namespace pelmora::sim
