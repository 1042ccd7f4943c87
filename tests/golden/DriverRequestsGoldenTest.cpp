// The kernel driver's requests, written out here as the driver defines them
// (device control code, block size, transfer command), checked against the
// library's request constants, and each operation checked to reach the
// simulated driver as the request it is.  The simulated driver reads every
// block with its own constants and records anything it does not recognise
// (an unknown code or command, a block of the wrong size) as an error,
// which fails the bench at its end.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>

#include "tests/bus/BusBench.h"
#include "src/bus/DriverBlocks.h"
#include "pelmora.h"

namespace pelmora::test {
namespace {

struct Request {
    const char* operation;
    uint32_t code;
    std::size_t blockBytes;
    uint32_t command;  // transfers only; 0 elsewhere
};

constexpr Request Requests[] = {
    {"InByte", 0x9538240F, 24, 10},
    {"OutByte", 0x9538240F, 24, 13},
    {"OutDword", 0x9538240F, 24, 15},
    {"RegisterCard", 0x95382433, 572, 0},
    {"UnregisterCard", 0x95382437, 572, 0},
    {"ScanPciCards", 0x9538243B, 612, 0},
    {"GetPciCardInfo", 0x9538243F, 576, 0},
    {"ReadPciConfig", 0x9538246B, 32, 0},
};

TEST(GoldenDriverRequests, LibraryBuildsEachRequestWithItsCodeBlockAndCommand) {
    struct LibrarySide {
        uint32_t code;
        std::size_t blockBytes;
        uint32_t command;
    };
    const LibrarySide library[] = {
        {bus::TransferRequest, bus::TransferBlock::Size, bus::ReadByteCommand},
        {bus::TransferRequest, bus::TransferBlock::Size, bus::WriteByteCommand},
        {bus::TransferRequest, bus::TransferBlock::Size, bus::WriteDwordCommand},
        {bus::RegisterCardRequest, bus::CardBlock::Size, 0},
        {bus::UnregisterCardRequest, bus::CardBlock::Size, 0},
        {bus::ScanPciCardsRequest, bus::ScanBlock::Size, 0},
        {bus::PciCardInfoRequest, bus::CardInfoBlock::Size, 0},
        {bus::PciConfigRequest, bus::ConfigBlock::Size, 0},
    };
    static_assert(std::size(library) == std::size(Requests));
    for (std::size_t i = 0; i < std::size(Requests); ++i) {
        const Request& r = Requests[i];
        EXPECT_EQ(library[i].code, r.code) << r.operation;
        EXPECT_EQ(library[i].blockBytes, r.blockBytes) << r.operation;
        EXPECT_EQ(library[i].command, r.command) << r.operation;
    }
    // A card description is the card block less its check-only flag and
    // card handle.
    EXPECT_EQ(bus::CardBlock::DescriptionSize, 572u - 8u);
}

class GoldenDriverBench : public BusBench {};

// The requests each operation makes, as the simulated driver counted them
// by their codes.  `Some`: the operation polls, at least once.
TEST_F(GoldenDriverBench, EveryOperationReachesTheDriverAsItsRequest) {
    constexpr int64_t Some = -1;
    struct Case {
        const char* operation;
        std::function<void()> run;
        sim::DriverCounts expected;  // every request not named: none
    };
    AddPortBoard(213, 0x300);
    AddPciCard(321, bus::PciPlace{1, 5, 0}, 0xD000);
    const Case cases[] = {
        {"attach a port board", [] { EXPECT_EQ(SetBoardAttr(0, 213, 0x300), 1); }, {.registerCard = 1}},
        {"read a register", [] { DiagFunc3(0, 0x301); }, {.inByte = 1}},
        {"write a register", [] { DiagFunc4(0, 0x301, 0); }, {.outByte = 1}},
        {"detach", [] { EXPECT_EQ(SetBoardAttr(0, 5, 0), 0); }, {.unregisterCard = 1}},
        {"attach a PCI board by scan", [] { EXPECT_EQ(SetBoardAttr(0, 321, 0), 1); },
         {.registerCard = 1, .scan = 1, .cardInfo = 1, .config = 1}},
        {"reset a PCI board", [] { ResetBoard(0); }, {.inByte = Some, .outDword = 4}},
        {"detach the PCI board", [] { EXPECT_EQ(SetBoardAttr(0, 5, 0), 0); }, {.unregisterCard = 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        driver.ResetCounts();
        c.run();
        const sim::DriverCounts got = driver.Counts();
        const auto check = [](const char* what, int64_t seen, int64_t expected) {
            if (expected == Some) {
                EXPECT_GT(seen, 0) << what;
            } else {
                EXPECT_EQ(seen, expected) << what;
            }
        };
        check("InByte", got.inByte, c.expected.inByte);
        check("OutByte", got.outByte, c.expected.outByte);
        check("OutDword", got.outDword, c.expected.outDword);
        check("RegisterCard", got.registerCard, c.expected.registerCard);
        check("UnregisterCard", got.unregisterCard, c.expected.unregisterCard);
        check("ScanPciCards", got.scan, c.expected.scan);
        check("GetPciCardInfo", got.cardInfo, c.expected.cardInfo);
        check("ReadPciConfig", got.config, c.expected.config);
        EXPECT_THAT(driver.Errors(), ::testing::IsEmpty());
    }
}

}  // namespace
}  // namespace pelmora::test
