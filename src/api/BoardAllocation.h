// Board objects live in memory from the library's platform (see
// PlatformMemory.h): a board that cannot be had becomes SetBoardAttr's
// failure.
#pragma once

#include <utility>

#include "src/board/Board.h"
#include "src/platform/PlatformMemory.h"

namespace pelmora {

using BoardPtr = platform::PlatformPtr<Board>;

// A new board of class T built with `args`, or an empty pointer when the
// platform has no memory for it.
template <class T, class... Args>
BoardPtr AllocateBoard(platform::Platform& host, Args&&... args) {
    return platform::MakeOnPlatform<T, Board>(host, std::forward<Args>(args)...);
}

}  // namespace pelmora
