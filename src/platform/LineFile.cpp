#include "src/platform/LineFile.h"

namespace pelmora::platform {

LineFile::LineFile(std::string t) : target(std::move(t)) {}

LineFile::~LineFile() {
    if (owned && state.load() == Opened) line_file_os::Close(descriptor);
}

void LineFile::OpenOnce(bool report) noexcept {
    int expected = Unopened;
    if (!state.compare_exchange_strong(expected, Opening)) {
        // Another thread opens it: lines wait the moment that takes.
        while (state.load() == Opening) line_file_os::LetOthersRun();
        return;
    }
    if (target == "stderr") {
        descriptor = line_file_os::StandardError();
        state.store(descriptor != line_file_os::NoFile ? Opened : Failed);
        return;
    }
    try {
        std::string why;
        descriptor = line_file_os::OpenForAppending(target, why);
        if (descriptor == line_file_os::NoFile) {
            // Only the trace opens its file at its first line.
            const intptr_t error = line_file_os::StandardError();
            if (report && error != line_file_os::NoFile) {
                line_file_os::WriteOnce(error, "pelmora: cannot open the trace file '" + target + "': " + why +
                                                   "; no trace is written\n");
            }
            state.store(Failed);
            return;
        }
    } catch (...) {
        state.store(Failed);
        return;
    }
    owned = true;
    state.store(Opened);
}

bool LineFile::Open() noexcept {
    if (state.load() != Opened) OpenOnce(false);
    return state.load() == Opened;
}

void LineFile::Write(std::string_view line) noexcept {
    if (state.load() != Opened) OpenOnce(true);
    if (state.load() == Opened) line_file_os::WriteOnce(descriptor, line);
}

}  // namespace pelmora::platform
