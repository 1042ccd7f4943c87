/*
 * Judges a name one character at a time and returns the rest of a sentence about the first thing
 * wrong, so that the caller can put the name in front of it.
 */
#include "tools/pelmora/station/StationNames.h"

namespace pelmora::tool::station {

namespace {

bool NameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
           c == '.';
}

}  // namespace

std::string NameProblem(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name.size() > LongestName) return "is longer than " + std::to_string(LongestName) + " characters";
    for (char c : name) {
        if (NameCharacter(c)) continue;
        // Such a byte is not echoed: a UTF-8 letter, for one, would be cut to a lone byte in the
        // message.
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) {
            return "holds a character other than letters, digits, '_', '-' and '.'";
        }
        std::string why = "holds '";
        why += c;
        why += "': a name has letters, digits, '_', '-' and '.' only";
        if (c == '/' || c == '+' || c == '#') why += " ('/', '+' and '#' mean something in MQTT topics)";
        return why;
    }
    return {};
}

}  // namespace pelmora::tool::station
