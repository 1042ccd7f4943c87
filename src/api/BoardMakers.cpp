#include "api/BoardMakers.h"

namespace pelmora {

// Each kind's concrete class is built through AllocateBoard (no-throw).
// The kinds' transports are added as they are built; until then a kind
// without a class cannot be attached.
std::unique_ptr<Board> MakeBoard(const BoardTypeInfo& type, uint32_t address) {
    (void)address;
    switch (type.kind) {
        case BoardKind::Port:
        case BoardKind::Pci:
        case BoardKind::IoNet:
        case BoardKind::Alt:
            return nullptr;
    }
    return nullptr;
}

}  // namespace pelmora
