// Board objects live in memory from the library's platform, without
// throwing: running out of memory must turn into SetBoardAttr's failure,
// never into an exception through the C interface.
#pragma once

#include <memory>
#include <new>
#include <utility>

#include "src/board/Board.h"
#include "src/platform/Platform.h"

namespace pelmora {

// Destroys a board and gives its memory back to the platform it came from.
struct BoardDeleter {
    platform::Platform* host = nullptr;
    void operator()(Board* board) const noexcept {
        void* block = dynamic_cast<void*>(board);  // the most derived object's start
        board->~Board();
        host->Free(block);
    }
};

using BoardPtr = std::unique_ptr<Board, BoardDeleter>;

// A new board of class T built with `args`, or an empty pointer when the
// platform has no memory for it.
template <class T, class... Args>
BoardPtr AllocateBoard(platform::Platform& host, Args&&... args) {
    static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "board memory is aligned like operator new's");
    void* block = host.Allocate(sizeof(T));
    if (block == nullptr) return BoardPtr(nullptr, BoardDeleter{&host});
    return BoardPtr(::new (block) T(std::forward<Args>(args)...), BoardDeleter{&host});
}

}  // namespace pelmora
