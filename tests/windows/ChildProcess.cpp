/*
 * Runs this program a second time and gets the child's count of differing slots back as its exit
 * code. 0 means that every slot was a fresh placeholder; an empty result means that no exit code
 * was obtained.
 */
#include "tests/windows/ChildProcess.h"

#include <windows.h>

#include <array>
#include <string>

#include "tests/windows/LoadedModule.h"
#include "tests/windows/SlotSnapshot.h"

namespace pelmora::wintest {

int ReportFreshTable() {
    PelmoraModule dll;
    if (!dll.Loaded() || !dll.Problem().empty()) return CouldNotLoad;
    int differing = 0;
    for (const SlotAnswers& slot : TakeSnapshot(dll.Fn())) {
        if (slot != SlotAnswers{PlaceholderFaults, 0, 0}) ++differing;
    }
    return differing;
}

std::optional<uint32_t> RunFreshTableChild() {
    std::array<char, MAX_PATH> self{};
    const DWORD length = GetModuleFileNameA(nullptr, self.data(), static_cast<DWORD>(self.size()));
    // A path that does not fit is cut and its length reported as the buffer size, so that case is
    // refused as well.
    if (length == 0 || length >= self.size()) return std::nullopt;
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on
    // "\"" + std::string(...).
    std::string commandLine = "\"";
    // The quotes keep a path with spaces together as one argument.
    commandLine.append(self.data(), length).append("\" ").append(ReportFreshTableFlag);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(self.data(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return std::nullopt;
    }
    CloseHandle(process.hThread);
    std::optional<uint32_t> result;
    DWORD code = 0;
    // The wait comes first because a running process also yields a code, STILL_ACTIVE. After 60
    // seconds without an end the result stays empty.
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0 && GetExitCodeProcess(process.hProcess, &code)) {
        result = code;
    }
    CloseHandle(process.hProcess);
    return result;
}

}  // namespace pelmora::wintest
