// The shared library loaded the way an application loads it: dlopen fills
// the 16 slots with placeholders, dlclose empties them, and a second
// process starts with a table of its own.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "pelmora.h"
#include "tests/support/PlaceholderAnswers.h"

namespace {

class Library {
public:
    Library() : handle(dlopen(PELMORA_SO_PATH, RTLD_NOW | RTLD_LOCAL)) {}
    ~Library() {
        // A failed dlopen leaves nothing to close, and dlclose must not be given a null handle.
        if (handle != nullptr) dlclose(handle);
    }
    // A copy would close the same handle twice for a single dlopen.
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    bool Loaded() const { return handle != nullptr; }
    template <class Fn>
    Fn* Get(const char* name) const {
        return reinterpret_cast<Fn*>(dlsym(handle, name));
    }
    // Every export, looked up by its name.
    pelmora::test::ExportTable Exports() const {
        pelmora::test::ExportTable table;
#define PELMORA_EXPORT_NAME(name) table.name = Get<decltype(name)>(#name);
#include "src/api/ExportNames.inc"
#undef PELMORA_EXPORT_NAME
        return table;
    }

private:
    void* handle;
};

// The function's type comes from its declaration in pelmora.h. decltype does not evaluate the
// name, so this adds no link-time reference to the function, and the address comes from dlsym
// alone.
#define FN(lib, name) (lib).Get<decltype(name)>(#name)

TEST(SharedLibrary, EveryNameResolves) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << dlerror();
    const char* names[] = {
#define PELMORA_EXPORT_NAME(n) #n,
#include "src/api/ExportNames.inc"
#undef PELMORA_EXPORT_NAME
    };
    EXPECT_EQ(std::size(names), 34u);
    for (const char* name : names) EXPECT_NE(lib.Get<void()>(name), nullptr) << name;
}

TEST(SharedLibrary, LoadFillsEverySlotWithAPlaceholder) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << dlerror();
    const pelmora::test::ExportTable exports = lib.Exports();
    for (int32_t index = 0; index < 16; ++index) pelmora::test::ExpectPlaceholderAnswers(exports, index, 0x58);
}

TEST(SharedLibrary, ModeBitsOnPlaceholdersAndTheirReset) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << dlerror();
    auto getStatusFlags = FN(lib, GetStatusFlags);
    FN(lib, SetHiSpeedMode)(7);
    FN(lib, SetLoPwrStandby)(7, 1);
    FN(lib, SetReject50Hz)(7);
    // The three mode bits add up: 0x0200 for high speed, 0x0400 for standby and 0x0800 for 50 Hz
    // rejection. The reset clears them but keeps the placeholder's fault flags at 0x58.
    EXPECT_EQ(getStatusFlags(7), 0x0E00);
    FN(lib, ResetBoard)(7);
    EXPECT_EQ(getStatusFlags(7), 0);
    EXPECT_EQ(FN(lib, GetFaultFlags)(7), 0x58u);
}

// Board indexes past the last slot, asked while every slot holds a board
// and both kinds of transport have been opened: they answer as a fresh
// placeholder would, and reach no slot.  Slots 0 to 14 hold IoNet boards
// (attaching sends nothing, so loopback needs no unit); slot 15 the
// placeholder of a port board, whose attach finds no kernel driver here.
TEST(SharedLibrary, IndexesPastTheLastSlotReachNoBoard) {
    Library lib;
    ASSERT_TRUE(lib.Loaded()) << dlerror();
    auto setBoardAttr = FN(lib, SetBoardAttr);
    auto getFaultFlags = FN(lib, GetFaultFlags);
    auto getBoardAdrs = FN(lib, GetBoardAdrs);
    auto getProductId = FN(lib, GetProductID);
    auto getStatusFlags = FN(lib, GetStatusFlags);
    constexpr uint32_t Loopback = 0x7F000001;  // 127.0.0.1
    // No port range is declared on this machine: the Linux driver device
    // refuses the registration.
    constexpr uint32_t AttachFault = 0x10;
    for (uint32_t slot = 0; slot < 15; ++slot) ASSERT_EQ(setBoardAttr(slot, 430, Loopback + slot), 1) << slot;
    ASSERT_EQ(setBoardAttr(15, 210, 0x300), 0);
    ASSERT_EQ(getFaultFlags(15), AttachFault);

    for (int32_t index : {16, 17, 31, 255, 0x7FFFFFFF, -2}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(getFaultFlags(index), 0x58u);
        EXPECT_EQ(getBoardAdrs(index), 0u);
        EXPECT_EQ(getProductId(index), 0);
        FN(lib, SetReject50Hz)(index);
        EXPECT_EQ(getStatusFlags(index), 0) << "nothing persists for an index that names no slot";
        EXPECT_EQ(FN(lib, GetSensorData)(index, 0), 0.0);
        EXPECT_EQ(setBoardAttr(static_cast<uint32_t>(index), 430, Loopback), 0);
    }
    for (uint32_t slot = 0; slot < 15; ++slot) {
        EXPECT_EQ(getFaultFlags(static_cast<int32_t>(slot)), 0u) << slot;
        EXPECT_EQ(getBoardAdrs(static_cast<int32_t>(slot)), Loopback + slot) << slot;
        EXPECT_EQ(getProductId(static_cast<int32_t>(slot)), 430) << slot;
    }
    EXPECT_EQ(getFaultFlags(15), AttachFault);
}

TEST(SharedLibrary, UnloadAndReloadStartsFromPlaceholdersAgain) {
    {
        Library lib;
        ASSERT_TRUE(lib.Loaded());
        FN(lib, SetHiSpeedMode)(2);
        // Shows the bit set first, so that the zero after SetBoardAttr can only come from the
        // replaced board.
        ASSERT_EQ(FN(lib, GetStatusFlags)(2), 0x0200);
        // An unlisted type replaces the slot's board by a placeholder.
        EXPECT_EQ(FN(lib, SetBoardAttr)(2, 5, 0), 0);
        EXPECT_EQ(FN(lib, GetStatusFlags)(2), 0);
        // Slot 3 goes into the unload with 0x0800 set, which gives the reload something to lose.
        // The inner scope must end before the second load: a dlopen while the first handle is open
        // would return the same library with its table unchanged.
        FN(lib, SetReject50Hz)(3);
    }
    Library again;
    ASSERT_TRUE(again.Loaded());
    EXPECT_EQ(FN(again, GetStatusFlags)(3), 0);
}

TEST(SharedLibrary, ASecondProcessHasItsOwnTable) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    FN(lib, SetReject50Hz)(1);
    ASSERT_EQ(FN(lib, GetStatusFlags)(1), 0x0800);
    // Another process runs the placeholder check on its own load of the
    // library while this one has changed slot 1.
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    // The filter names the test in full, so renaming that test means changing this string as well.
    // It is a std::string because argv needs writable characters.
    std::string filter = "--gtest_filter=SharedLibrary.LoadFillsEverySlotWithAPlaceholder";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t child = 0;
    // posix_spawn returns an error number rather than setting errno, and zero means the child was
    // started.
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A googletest program exits with 0 when its tests pass, so the child's exit status carries
    // its result.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FN(lib, GetStatusFlags)(1), 0x0800);
}

// A program that never unloads the library: the loader then runs the
// unload at exit, which must find the board table intact.  (ctest runs
// each test in a process of its own, so the exit is this test's.)
TEST(SharedLibrary, ProcessMayExitWithTheLibraryStillLoaded) {
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    std::string filter = "--gtest_filter=SharedLibraryExit.LoadAndNeverClose";
    char* argv[] = {self, filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self, nullptr, nullptr, argv, environ), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WTERMSIG has a meaning only for a child killed by a signal; the message is built only when
    // this check fails.
    EXPECT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Works as the child of the test above. It uses dlopen directly because Library would close the
// handle. In a process that runs further tests, the library stays loaded with slot 3 changed.
TEST(SharedLibraryExit, LoadAndNeverClose) {
    void* handle = dlopen(PELMORA_SO_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto setHiSpeedMode = reinterpret_cast<decltype(SetHiSpeedMode)*>(dlsym(handle, "SetHiSpeedMode"));
    setHiSpeedMode(3);  // the handle is left open on purpose
}

TEST(SharedLibrary, DiagFunc0ConvertsForAnyIndex) {
    Library lib;
    ASSERT_TRUE(lib.Loaded());
    auto diagFunc0 = FN(lib, DiagFunc0);
    struct Case { int32_t type; int32_t raw; double expected; double tolerance; };
    // Types 42 and 43 are checked around the ends of their ranges: 42 stays at -50 up to at least
    // raw 6328, and 43 leaves -40 between raw 6741 and 6742. Types 44 and -1 convert to 0. A
    // tolerance of 0 demands the exact value.
    const Case cases[] = {
        {0, 1000, 1.0, 0}, {29, -2, -62.0, 0}, {26, 32767, 32767.0, 0}, {2, 2000, 1.0, 0}, {28, 8000, 1000.0, 0},
        {42, 8000, -0.000236, 5e-7}, {42, 6328, -50.0, 0}, {42, 6000, -50.0, 0}, {42, 0, -50.0, 0},
        {42, -32768, -50.0, 0}, {42, 10000, 52.99758, 5e-6}, {42, 10696, 69.79172, 5e-6},
        {42, 11000, 69.7917175292969, 5e-14}, {42, 20000, 69.7917175292969, 5e-14}, {42, 32767, 69.7917175292969, 5e-14},
        {43, 6741, -40.0, 0}, {43, 6742, -39.98571, 5e-6}, {43, 8000, 0.001256, 5e-7},
        {43, 20000, 119.675742658989, 5e-13}, {44, 1, 0.0, 0}, {-1, 1, 0.0, 0},
    };
    for (const Case& c : cases) {
        // 16 and -1 lie outside the 16 slots and must give the same result, as the conversion
        // depends only on type and raw count.
        for (int32_t index : {0, 15, 16, -1}) {
            EXPECT_NEAR(diagFunc0(index, c.type, c.raw), c.expected, c.tolerance) << c.type << " " << c.raw;
        }
    }
}

}  // namespace
