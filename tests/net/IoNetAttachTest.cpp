// Attaching IoNet boards: what the factory keeps and why it refuses.
#include <gtest/gtest.h>

#include "src/board/BoardTypes.h"
#include "src/board/FaultFlags.h"
#include "sim/ionet/LoopbackBinding.h"
#include "src/net/IoNetProtocol.h"
#include "src/net/IoNetTransport.h"
#include "src/platform/OsSocket.h"
#include "pelmora.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/NoFreeDescriptor.h"

namespace pelmora::test {
namespace {

constexpr uint32_t Unit = 0x7F000002;

using IoNetAttach = LoadedLibrary;

TEST_F(IoNetAttach, BothTypesAttachWithoutSendingAnything) {
    // The unit's port, held by a socket that listens only.
    platform::OsSocketLayer layer;
    uint32_t unit = 0;
    platform::OsSocket listener = sim::BindFreeLoopback(net::IoNetUnitPort, unit);
    ASSERT_TRUE(listener.Valid());
    for (int32_t type : {430, 431}) {
        ASSERT_EQ(SetBoardAttr(4, type, unit), 1) << type;
        EXPECT_EQ(GetFaultFlags(4), 0u);
        EXPECT_EQ(GetBoardAdrs(4), unit);
        EXPECT_EQ(GetProductID(4), type);
    }
    EXPECT_FALSE(listener.WaitReadable(50000)) << "something was sent to the unit";
}

// With no descriptor left the board's socket cannot be created.
TEST_F(IoNetAttach, NoSocketIsAnOpenFault) {
    // One attach and detach beforehand: the undefined-behaviour checker of
    // the sanitizer build needs a descriptor the first time it checks an
    // object's dynamic type (in construction and in destruction), and
    // there will be none.
    ASSERT_EQ(SetBoardAttr(5, 430, Unit), 1);
    ASSERT_EQ(SetBoardAttr(5, 5, 0), 0);
    int32_t result = 1;
    {
        const NoFreeDescriptor none;
        ASSERT_TRUE(none.Holds());
        result = SetBoardAttr(5, 430, Unit);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GetFaultFlags(5), FaultFlags::OpenFault);
    EXPECT_EQ(GetBoardAdrs(5), 0u) << "a placeholder holds the slot";
}

// The transport of a network board with the state it reports into, bound
// to `localAddress`.
struct IoNetParts {
    IoNetParts(TestPlatform& platform, int16_t type, uint32_t localAddress)
        : transport(platform, state, *FindBoardType(type), Unit, localAddress) {}
    uint32_t FaultWord() const { return state.faultFlags; }
    BoardState state{Unit};
    net::IoNetTransport transport;
};

// A local address that is not this host's cannot be bound (binding sends
// nothing).  192.0.2.1 is reserved for documentation.
TEST(IoNetConstruction, ABindFailureIsAnAttachFault) {
    TestPlatform platform;
    {
        IoNetParts board(platform, 431, 0xC0000201);
        EXPECT_EQ(board.FaultWord(), FaultFlags::AttachFault);
        IoNetParts good(platform, 431, 0);
        EXPECT_EQ(good.FaultWord(), 0u);
        EXPECT_EQ(platform.LayerStarts(), 2);
        EXPECT_EQ(platform.LayerEnds(), 0);
    }
    EXPECT_EQ(platform.LayerEnds(), 2) << "each board ends its own use of the socket layer";
}

// What the socket layer grants decides whether a board can open at all.
TEST(IoNetConstruction, ASocketLayerThatIsTooOldOrTooSmallIsAnOpenFault) {
    struct Case {
        platform::SocketLayerGrant grant;
        uint32_t faults;
    };
    for (const Case& c : {Case{{false, 0, 0}, FaultFlags::OpenFault}, Case{{true, 0x0100, 100}, FaultFlags::OpenFault},
                          Case{{true, 0x0101, 3}, FaultFlags::OpenFault}, Case{{true, 0x0101, 4}, 0u},
                          Case{{true, 0x0202, 32767}, 0u}}) {
        TestPlatform platform;
        platform.layerGrant = c.grant;
        {
            IoNetParts board(platform, 430, 0);
            EXPECT_EQ(board.FaultWord(), c.faults) << c.grant.version << " " << c.grant.maxSockets;
        }
        EXPECT_EQ(platform.LayerEnds(), c.grant.started ? 1 : 0) << "only a started layer is ended";
    }
}

}  // namespace
}  // namespace pelmora::test
