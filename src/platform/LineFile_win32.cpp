#include <windows.h>

#include <string>

#include "src/platform/LineFile.h"

namespace pelmora::platform {

LineFile::LineFile(std::string t) : target(std::move(t)) {}

LineFile::~LineFile() {
    if (owned && state.load() == Opened) CloseHandle(reinterpret_cast<HANDLE>(descriptor));
}

void LineFile::OpenOnce(bool report) noexcept {
    int expected = Unopened;
    if (!state.compare_exchange_strong(expected, Opening)) {
        while (state.load() == Opening) SwitchToThread();
        return;
    }
    if (target == "stderr") {
        // A GUI host has no standard error: then nothing is written.
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        descriptor = reinterpret_cast<intptr_t>(error);
        state.store(error != nullptr && error != INVALID_HANDLE_VALUE ? Opened : Failed);
        return;
    }
    // FILE_APPEND_DATA alone: every write goes to the end of the file as one
    // piece, also when other processes append to it.
    const HANDLE file = CreateFileA(target.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const std::string message = "pelmora: cannot open the trace file '" + target + "' (error " +
                                    std::to_string(GetLastError()) + "); no trace is written\n";
        const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
        DWORD written = 0;
        if (report && error != nullptr && error != INVALID_HANDLE_VALUE)
            WriteFile(error, message.data(), static_cast<DWORD>(message.size()), &written, nullptr);
        state.store(Failed);
        return;
    }
    descriptor = reinterpret_cast<intptr_t>(file);
    owned = true;
    state.store(Opened);
}

bool LineFile::Open() noexcept {
    if (state.load() != Opened) OpenOnce(false);
    return state.load() == Opened;
}

void LineFile::Write(std::string_view line) noexcept {
    if (state.load() != Opened) OpenOnce(true);
    if (state.load() != Opened) return;
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(descriptor), line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
}

}  // namespace pelmora::platform
