// Windows half: Windows Sockets keeps its own last error, which the system's
// message table describes.
#include <winsock2.h>
#include <windows.h>

#include "sim/base/SocketError.h"

namespace pelmora::sim::base {

std::string LastSocketErrorText() {
    const int code = WSAGetLastError();
    char text[256] = {};
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                   static_cast<DWORD>(code), 0, text, sizeof text, nullptr);
    std::string words(text, n);
    while (!words.empty() && (words.back() == '\n' || words.back() == '\r' || words.back() == '.')) words.pop_back();
    if (words.empty()) words = "Windows Sockets error";
    return words + " (" + std::to_string(code) + ")";
}

bool LastSocketErrorWasAddressInUse() { return WSAGetLastError() == WSAEADDRINUSE; }

}  // namespace pelmora::sim::base
