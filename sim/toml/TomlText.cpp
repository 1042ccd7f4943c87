#include "sim/toml/TomlText.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace pelmora::sim {

namespace {

// Where the scanner stands in TOML's lexical grammar.
enum class Context : uint8_t {
    Outside,         // keys, values, punctuation: ASCII only
    Comment,         // from # to the end of the line
    BasicString,     // "..." with backslash escapes, one line
    LiteralString,   // '...' taken as written, one line
    MultiBasic,      // """...""" with backslash escapes
    MultiLiteral,    // '''...''' taken as written
};

// The length of the UTF-8 sequence starting at `at` and its code point, or
// a length of 0 when the bytes there are not UTF-8 (a stray continuation
// byte, a sequence cut short, an overlong form, a surrogate, beyond
// U+10FFFF).
struct Sequence {
    std::size_t length = 0;
    uint32_t codePoint = 0;
};

Sequence DecodeAt(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    uint32_t value = 0;
    uint32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07u, least = 0x10000;
    } else {
        return {};
    }
    if (text.size() - at < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return {};
        value = value << 6 | (next & 0x3Fu);
    }
    if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
    return {length, value};
}

std::string CodePointName(uint32_t codePoint) {
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(codePoint));
    return name;
}

bool StartsWith(std::string_view text, std::size_t at, std::string_view what) {
    return text.substr(at, what.size()) == what;
}

// Where, outside strings and comments, a string can begin.  A parser reads
// a quote as the start of a string only where a key or a value begins: at
// the start of a line, in a table header, after = or , or a [ or { that
// opens an array or inline table, and after the dot of a dotted key.
// Anywhere else (after a bare word such as 0x, or the dot of a number) it
// reads on through a malformed token, so the characters there count as
// outside a string: they are checked as such.
class Places {
public:
    bool StringMayBegin() const { return canBegin; }
    void StringEnded() { canBegin = false, lineStart = false; }

    // One ASCII character outside strings and comments.
    void Outside(char c) {
        switch (c) {
            case ' ': case '\t': case '\r': return;
            case '\n':
                if (nest.empty()) canBegin = true, key = true, lineStart = true;
                return;
            // After a key only: a second = after a value starts nothing.
            case '=': canBegin = key, key = false; break;
            // Inside an array or inline table only.
            case ',': canBegin = !nest.empty(), key = Inside('{'); break;
            case '.': canBegin = key; break;  // in a value the dot belongs to a number
            case '[':
                if (lineStart || Inside('h')) {
                    nest.push_back('h'), key = true;  // a table header, [[ as well
                } else if (canBegin && !key) {
                    nest.push_back('['), key = false;
                } else {
                    canBegin = false;
                    break;
                }
                canBegin = true;
                break;
            case '{':
                if (canBegin && !key) {
                    nest.push_back('{'), key = true;
                } else {
                    canBegin = false;
                }
                break;
            case ']':
            case '}':
                if (!nest.empty() && (c == '}') == (nest.back() == '{')) nest.pop_back();
                canBegin = false, key = Inside('{') || Inside('h');
                break;
            default: canBegin = false; break;
        }
        lineStart = false;
    }

private:
    bool Inside(char what) const { return !nest.empty() && nest.back() == what; }

    bool canBegin = true;
    bool key = true;
    bool lineStart = true;
    std::string nest;  // h: a table header, [: an array, {: an inline table
};

// The number of `quote` characters in a row from `at`.
std::size_t RunOf(std::string_view text, std::size_t at, char quote) {
    std::size_t n = 0;
    while (at + n < text.size() && text[at + n] == quote) ++n;
    return n;
}

}  // namespace

std::optional<TomlTextProblem> FindTomlTextProblem(std::string_view text) {
    Context context = Context::Outside;
    bool escaped = false;  // the character after a backslash in a basic string
    Places places;
    // After a backslash that ends a line in a multi-line basic string, up to
    // the next character that is no space or line end: a parser tests each
    // of these characters for being a space.
    bool trimming = false;
    int line = 1;
    int column = 1;
    std::size_t at = StartsWith(text, 0, "\xEF\xBB\xBF") ? 3 : 0;
    while (at < text.size()) {
        const Sequence s = DecodeAt(text, at);
        if (s.length == 0) return TomlTextProblem{line, column, "syntax error: bytes that are not UTF-8"};
        if (s.length > 1 && context == Context::Outside) {
            return TomlTextProblem{line, column,
                                   "syntax error: the character " + CodePointName(s.codePoint) +
                                       " stands outside a string or comment (TOML allows characters beyond "
                                       "ASCII only in strings and comments)"};
        }
        const char c = text[at];
        const bool space = c == ' ' || c == '\t' || c == '\r' || c == '\n';
        if ((escaped || trimming) && s.length > 1) {
            // toml++ 3.3.0 tests the character after a backslash (and the
            // ones after a line-ending backslash) against its Unicode
            // tables, which end in the same unreachable branch.
            return TomlTextProblem{line, column,
                                   "syntax error: the character " + CodePointName(s.codePoint) +
                                       " follows a backslash in a string (an escape is ASCII)"};
        }
        if (trimming && !space) trimming = false;
        std::size_t step = s.length;
        if (escaped) {
            escaped = false;  // the escaped character is content, whatever it is
            trimming = space;
        } else {
            switch (context) {
                case Context::Outside:
                    if (c == '#') {
                        context = Context::Comment;
                    } else if (c == '"' && places.StringMayBegin()) {
                        context = StartsWith(text, at, "\"\"\"") ? Context::MultiBasic : Context::BasicString;
                        step = context == Context::MultiBasic ? 3 : 1;
                    } else if (c == '\'' && places.StringMayBegin()) {
                        context = StartsWith(text, at, "'''") ? Context::MultiLiteral : Context::LiteralString;
                        step = context == Context::MultiLiteral ? 3 : 1;
                    }
                    else {
                        places.Outside(c);
                    }
                    break;
                case Context::Comment:
                    if (c == '\n') context = Context::Outside, places.Outside('\n');
                    break;
                case Context::BasicString:
                    // A string that a line end cuts short is the parser's
                    // to report; the next line is read as outside again.
                    if (c == '\\') escaped = true;
                    if (c == '"' || c == '\n') context = Context::Outside, places.StringEnded();
                    break;
                case Context::LiteralString:
                    if (c == '\'' || c == '\n') context = Context::Outside, places.StringEnded();
                    break;
                case Context::MultiBasic:
                case Context::MultiLiteral: {
                    const char quote = context == Context::MultiBasic ? '"' : '\'';
                    if (context == Context::MultiBasic && c == '\\') {
                        escaped = true;
                    } else if (c == quote) {
                        // Up to two quotes may end the content just before
                        // the closing three ("""a""""" is a"").
                        const std::size_t run = RunOf(text, at, quote);
                        if (run >= 3) {
                            context = Context::Outside;
                            places.StringEnded();
                            step = run < 5 ? run : 5;
                        } else {
                            step = run;
                        }
                    }
                    break;
                }
            }
        }
        // A step is one character, or a run of ASCII quotes.
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            column += s.length > 1 ? 1 : static_cast<int>(step);
        }
        at += step;
    }
    return std::nullopt;
}

}  // namespace pelmora::sim
