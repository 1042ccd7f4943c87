// What the tool asks the operating system about where its output goes:
// a terminal (for the live view) or a file or pipe (for plain rows).
#pragma once

#include <cstdio>

namespace pelmora::tool {

bool IsTerminal(std::FILE* stream);
// The terminal's height in lines; 0 when it cannot be told.
int TerminalLines(std::FILE* stream);
// Its width in columns; 0 when it cannot be told.
int TerminalColumns(std::FILE* stream);
// Whether the terminal's character set is UTF-8 (for block characters).
bool TerminalShowsUtf8();
// A reader that goes away (`pelmora read ... | head`) makes writes fail
// instead of ending the process, so that the log ends like any other.
void KeepRunningOnClosedPipe();

}  // namespace pelmora::tool
