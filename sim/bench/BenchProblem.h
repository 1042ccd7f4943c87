// One thing wrong with a bench file, where it stands, and the message as
// tools print it: "FILE:LINE:COLUMN: message".
#pragma once

#include <string>

namespace pelmora::sim {

struct BenchProblem {
    std::string file;
    int line = 1;
    int column = 1;
    std::string message;

    std::string Text() const {
        return file + ":" + std::to_string(line) + ":" + std::to_string(column) + ": " + message;
    }
};

}  // namespace pelmora::sim
