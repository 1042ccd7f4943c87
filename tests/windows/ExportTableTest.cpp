// The export table of the loaded module: 34 undecorated names, ordinals 1 to
// 34 in ASCII order of the names, each name and its ordinal the same code,
// and nothing else reachable.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "tests/windows/LoadedModule.h"

namespace pelmora::wintest {
namespace {

// The names in ordinal order, as the library's own list has them.
constexpr std::array<const char*, ExportCount> LibraryNames = {
#define PELMORA_EXPORT_NAME(name) #name,
#include "src/api/ExportNames.inc"
#undef PELMORA_EXPORT_NAME
};

// The names in the order of the typed signature table of these tests.
constexpr std::array<const char*, ExportCount> SignatureNames = {
#define PELMORA_SIGNATURE_NAME(name, result, params) #name,
    PELMORA_WINDOWS_EXPORTS(PELMORA_SIGNATURE_NAME)
#undef PELMORA_SIGNATURE_NAME
};

// Bytes of arguments a stdcall function of this type pops: each argument
// takes a whole number of 32-bit slots.
template <class Fn>
struct ArgumentBytes;
template <class R, class... P>
struct ArgumentBytes<R(__stdcall*)(P...) noexcept> {
    static constexpr int value = (0 + ... + static_cast<int>((sizeof(P) + 3) / 4 * 4));
};

struct Decoration {
    const char* name;
    int argumentBytes;
};
constexpr std::array<Decoration, ExportCount> Decorations = {{
#define PELMORA_DECORATION(name, result, params) {#name, ArgumentBytes<name##Fn>::value},
    PELMORA_WINDOWS_EXPORTS(PELMORA_DECORATION)
#undef PELMORA_DECORATION
}};

using ExportTable = LoadedModule;

TEST_F(ExportTable, NamesAreInAsciiOrderAndMatchTheSignatureTable) {
    for (int i = 0; i < ExportCount; ++i) {
        EXPECT_STREQ(LibraryNames[static_cast<std::size_t>(i)], SignatureNames[static_cast<std::size_t>(i)])
            << "ordinal " << i + 1;
    }
    EXPECT_TRUE(std::is_sorted(LibraryNames.begin(), LibraryNames.end(),
                               [](const char* a, const char* b) { return std::strcmp(a, b) < 0; }));
}

TEST_F(ExportTable, EveryNameAndItsOrdinalResolveToTheSameFunction) {
    std::vector<FARPROC> seen;
    for (int ordinal = 1; ordinal <= ExportCount; ++ordinal) {
        const char* name = LibraryNames[static_cast<std::size_t>(ordinal - 1)];
        const FARPROC byName = ExportByName(dll->Handle(), name);
        const FARPROC byOrdinal = ExportByOrdinal(dll->Handle(), ordinal);
        ASSERT_NE(byName, nullptr) << name;
        EXPECT_EQ(byName, byOrdinal) << name << " is not ordinal " << ordinal;
        EXPECT_EQ(std::find(seen.begin(), seen.end(), byName), seen.end()) << name << " shares its code";
        seen.push_back(byName);
    }
}

TEST_F(ExportTable, NoOrdinalOutsideOneToThirtyFour) {
    for (int ordinal : {35, 36, 64, 100, 0xFFFF}) {
        EXPECT_EQ(ExportByOrdinal(dll->Handle(), ordinal), nullptr) << "ordinal " << ordinal;
    }
}

TEST_F(ExportTable, NoDecoratedAliasesNorOtherNames) {
    for (const Decoration& d : Decorations) {
        const std::string plain = d.name;
        // Appended: GCC 12 at -O3 warns falsely (-Wrestrict) on "@" + std::to_string(n).
        const std::string suffix = std::string("@").append(std::to_string(d.argumentBytes));
        for (const std::string& alias : {plain + suffix, "_" + plain + suffix, "_" + plain}) {
            EXPECT_EQ(ExportByName(dll->Handle(), alias.c_str()), nullptr) << alias;
        }
        std::string lower = plain;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
        EXPECT_EQ(ExportByName(dll->Handle(), lower.c_str()), nullptr) << lower;
    }
    for (const char* internal : {"DllMain", "DllMain@12", "_DllMain@12", "DllEntryPoint", "LibraryLoad"}) {
        EXPECT_EQ(ExportByName(dll->Handle(), internal), nullptr) << internal;
    }
}

// The export directory as the loader reads it from the mapped image.
TEST_F(ExportTable, ExportDirectoryHoldsExactlyTheThirtyFourNames) {
    const auto* base = reinterpret_cast<const BYTE*>(dll->Handle());
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    ASSERT_EQ(nt->Signature, IMAGE_NT_SIGNATURE);
    EXPECT_NE(nt->FileHeader.Characteristics & IMAGE_FILE_DLL, 0);
    const IMAGE_DATA_DIRECTORY& entry = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    ASSERT_NE(entry.VirtualAddress, 0u);
    const auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + entry.VirtualAddress);

    EXPECT_STREQ(reinterpret_cast<const char*>(base + exports->Name), ModuleName);
    EXPECT_EQ(exports->Base, 1u);
    EXPECT_EQ(exports->NumberOfFunctions, static_cast<DWORD>(ExportCount));
    ASSERT_EQ(exports->NumberOfNames, static_cast<DWORD>(ExportCount));

    const auto* names = reinterpret_cast<const DWORD*>(base + exports->AddressOfNames);
    const auto* ordinals = reinterpret_cast<const WORD*>(base + exports->AddressOfNameOrdinals);
    for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
        const std::string_view name = reinterpret_cast<const char*>(base + names[i]);
        EXPECT_EQ(name, LibraryNames[i]);
        EXPECT_EQ(ordinals[i] + exports->Base, i + 1) << name;
    }
}

}  // namespace
}  // namespace pelmora::wintest
