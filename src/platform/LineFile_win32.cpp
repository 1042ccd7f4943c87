// Windows half of the line file: FILE_APPEND_DATA alone, so that each
// write lands at the end of the file as one piece, also when other
// processes append to it.
#include <windows.h>

#include <string>

#include "src/platform/LineFile.h"

namespace pelmora::platform::line_file_os {

intptr_t StandardError() noexcept {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    return error == nullptr || error == INVALID_HANDLE_VALUE ? NoFile : reinterpret_cast<intptr_t>(error);
}

intptr_t OpenForAppending(const std::string& path, std::string& why) noexcept {
    const HANDLE file = CreateFileA(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) return reinterpret_cast<intptr_t>(file);
    try {
        why = "error " + std::to_string(GetLastError());
    } catch (...) {
    }
    return NoFile;
}

void WriteOnce(intptr_t file, std::string_view bytes) noexcept {
    DWORD written = 0;
    WriteFile(reinterpret_cast<HANDLE>(file), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

void Close(intptr_t file) noexcept { CloseHandle(reinterpret_cast<HANDLE>(file)); }

void LetOthersRun() noexcept { SwitchToThread(); }

}  // namespace pelmora::platform::line_file_os
