// C++ through the same header: set sensor types, including a linearised
// one, read one channel and the ambient temperature, and convert a count
// offline with DiagFunc0.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pelmora.h"

namespace {

// One board slot, detached again when it goes out of scope (an unlisted
// type code leaves an empty placeholder in the slot).
class AttachedBoard {
public:
    AttachedBoard(int32_t slot, int32_t type, uint32_t address)
        : slot_(slot), attached_(SetBoardAttr(static_cast<uint32_t>(slot), type, address) == 1) {}
    ~AttachedBoard() { SetBoardAttr(static_cast<uint32_t>(slot_), 0, 0); }
    AttachedBoard(const AttachedBoard&) = delete;
    AttachedBoard& operator=(const AttachedBoard&) = delete;

    bool Attached() const { return attached_; }
    int32_t Slot() const { return slot_; }

private:
    int32_t slot_;
    bool attached_;
};

}  // namespace

int main(int argc, char** argv) {
    // Offline conversion needs no board: sensor type 42 at count 8000.
    std::printf("type 42, count 8000 -> %.6f\n", DiagFunc0(0, 42, 8000));
    if (argc != 3) return 0;

    const int32_t type = std::atoi(argv[1]);
    const uint32_t address = (type == 430 || type == 431) ? InetAtoN(argv[2])
                                                          : static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 0));
    AttachedBoard board(1, type, address);
    if (!board.Attached()) {
        std::printf("attach failed, fault flags 0x%02X\n", GetFaultFlags(board.Slot()));
        return 1;
    }
    ResetBoard(board.Slot());
    SetSensorType(board.Slot(), 0, 26);  // 1.0 unit per count
    SetSensorType(board.Slot(), 1, 42);  // linearised curve A
    std::printf("channel 0: %.3f\n", GetSensorData(board.Slot(), 0));
    std::printf("channel 1: %.3f\n", GetSensorData(board.Slot(), 1));
    std::printf("ambient, group 0: %.1f\n", GetAmbientTemp(board.Slot(), 0));
    return GetFaultFlags(board.Slot()) == 0 ? 0 : 1;
}
