// A second process running this same program, for the checks that one
// process's table is not another's.
#pragma once

#include <cstdint>
#include <optional>

namespace pelmora::wintest {

inline constexpr const char* ReportFreshTableFlag = "--report-fresh-table";
inline constexpr int CouldNotLoad = 100;

// In the child: loads the DLL and returns the number of slots that differ
// from a fresh placeholder (CouldNotLoad when the DLL did not load).
int ReportFreshTable();

// In the parent: runs this program with ReportFreshTableFlag and returns its
// exit code, or nothing when it could not be run.
std::optional<uint32_t> RunFreshTableChild();

}  // namespace pelmora::wintest
