/*
 * Picks the maker by the type's kind; a kind outside the four listed falls through the switch to
 * an empty pointer.
 */
#include "api/BoardMakers.h"

namespace pelmora {

std::unique_ptr<Board> MakeBoard(const BoardTypeInfo& type, uint32_t address) {
    switch (type.kind) {
        case BoardKind::Port: return MakePortBoard(type, address);
        case BoardKind::Pci: return MakePciBoard(type, address);
        case BoardKind::Alt: return MakeAltBoard(type, address);
        case BoardKind::IoNet: return MakeIoNetBoard(type, address);
    }
    return nullptr;
}

}  // namespace pelmora
