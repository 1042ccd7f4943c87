// A look at the raw text of a TOML file before any parser sees it.
//
// TOML allows characters beyond ASCII only inside strings and comments;
// everywhere else (keys, bare values, between tokens) the grammar is
// ASCII.  toml++ 3.3.0, the version Debian ships, reaches undefined
// behaviour on many such characters outside strings (its Unicode tables
// end in an unreachable branch), so every TOML reader of this project runs
// its text through this check first and refuses the file at the first
// problem.  The check also refuses bytes that are not UTF-8, wherever
// they stand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pelmora::sim {

struct TomlTextProblem {
    int line = 1;    // from 1
    int column = 1;  // from 1, in characters (a UTF-8 sequence counts once)
    std::string message;
};

// The first thing in `text` that no TOML parser should be handed, or
// nothing when the text is ASCII outside its strings and comments and
// UTF-8 throughout.  Strings of all four kinds (basic and literal, on one
// line or many) are followed with their escapes; a leading byte-order mark
// is allowed.
std::optional<TomlTextProblem> FindTomlTextProblem(std::string_view text);

}  // namespace pelmora::sim
