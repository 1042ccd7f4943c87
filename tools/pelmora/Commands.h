// The subcommands of `pelmora`.  Each takes the words after its name and
// returns the process exit code: 0 done, 1 the hardware (or the simulator)
// did not do what was asked, 2 bad command line.
#pragma once

#include <string>
#include <vector>

namespace pelmora::tool {

using Args = std::vector<std::string>;

int RunDemo(const Args& args);
int RunRead(const Args& args);
int RunInfo(const Args& args);
int RunPing(const Args& args);
int RunUnit(const Args& args);
int RunBench(const Args& args);
int RunDoctor(const Args& args);
int RunList(const Args& args);

inline constexpr int ExitOk = 0;
inline constexpr int ExitFailed = 1;
inline constexpr int ExitUsage = 2;

// Prints "pelmora <command>: <message>" to stderr and returns ExitUsage.
int UsageError(const std::string& command, const std::string& message);

}  // namespace pelmora::tool
