// pelmora.hpp - C++20 interface over pelmora.h, header-only.
//
// pelmora::Board holds one board slot: its constructor attaches the board
// (SetBoardAttr), its destructor puts the empty placeholder back (an
// unlisted type code, 0), so a slot is never left holding a board nobody
// owns.  Boards move, they do not copy.  It links against whichever library
// the program links: libpelmora.so.1 / Pelmora.dll, or the simulated
// library, exactly as a C program does.
//
// Faults: every operation returns a Result, the value with the board's
// fault word after the call, and the caller checks it (OnFault::Status,
// the default).  With OnFault::Throw (only where exceptions are enabled)
// a nonzero fault word throws pelmora::Error instead, from the constructor
// too.  The library itself never throws.
#ifndef PELMORA_HPP
#define PELMORA_HPP

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>

#include "pelmora.h"
#include "pelmora_info.h"

#if defined(__cpp_exceptions) || defined(__EXCEPTIONS) || defined(_CPPUNWIND)
#define PELMORA_HPP_EXCEPTIONS 1
#include <stdexcept>
#include <string>
#else
#define PELMORA_HPP_EXCEPTIONS 0
#endif

namespace pelmora {

// The most channels a board has (type 211): the capacity of Readings.
inline constexpr std::size_t MaxChannels = 32;

// One bit of the fault word (GetFaultFlags).
enum class Fault : std::uint32_t {
    Reply = PELMORA_REPLY_FAULT,
    Command = PELMORA_COMMAND_FAULT,
    Reset = PELMORA_RESET_FAULT,
    Open = PELMORA_OPEN_FAULT,
    Attach = PELMORA_ATTACH_FAULT,
    NoBoard = PELMORA_NO_BOARD,
    Net = PELMORA_NET_FAULT,
};

// The fault word as a set of Fault flags.
class FaultSet {
public:
    constexpr FaultSet() noexcept = default;
    constexpr explicit FaultSet(std::uint32_t word) noexcept : word_(word) {}
    constexpr FaultSet(Fault fault) noexcept : word_(static_cast<std::uint32_t>(fault)) {}

    constexpr bool Has(Fault fault) const noexcept { return (word_ & static_cast<std::uint32_t>(fault)) != 0; }
    constexpr bool Any() const noexcept { return word_ != 0; }
    constexpr bool None() const noexcept { return word_ == 0; }
    constexpr std::uint32_t Word() const noexcept { return word_; }

    friend constexpr FaultSet operator|(FaultSet a, FaultSet b) noexcept { return FaultSet(a.word_ | b.word_); }
    friend constexpr FaultSet operator&(FaultSet a, FaultSet b) noexcept { return FaultSet(a.word_ & b.word_); }
    friend constexpr bool operator==(FaultSet, FaultSet) noexcept = default;

private:
    std::uint32_t word_ = 0;
};

constexpr FaultSet operator|(Fault a, Fault b) noexcept { return FaultSet(a) | FaultSet(b); }

// What a placeholder slot carries: no board was ever attached there, or
// the type code is not one of the family's.
inline constexpr FaultSet Placeholder = Fault::Open | Fault::Attach | Fault::NoBoard;

// How a Board reports a fault word that is not zero after a call.
enum class OnFault {
    Status,  // in the Result only
#if PELMORA_HPP_EXCEPTIONS
    Throw,  // as pelmora::Error
#endif
};

// A value and the fault word after the call that produced it.
template <class T>
struct Result {
    T value{};
    FaultSet faults;
    constexpr bool Ok() const noexcept { return faults.None(); }
    constexpr explicit operator bool() const noexcept { return Ok(); }
};
template <>
struct Result<void> {
    FaultSet faults;
    constexpr bool Ok() const noexcept { return faults.None(); }
    constexpr explicit operator bool() const noexcept { return Ok(); }
};

// Every channel of a board, in engineering units: room for the largest
// board, Count() of them filled.
class Readings {
public:
    std::size_t Count() const noexcept { return count_; }
    double operator[](std::size_t channel) const noexcept { return values_[channel]; }
    std::span<const double> Values() const noexcept { return {values_.data(), count_}; }
    const double* begin() const noexcept { return values_.data(); }
    const double* end() const noexcept { return values_.data() + count_; }

private:
    friend class Board;
    std::array<double, MaxChannels> values_{};
    std::size_t count_ = 0;
};

#if PELMORA_HPP_EXCEPTIONS
// A call that left a nonzero fault word, on a Board made with OnFault::Throw.
class Error : public std::runtime_error {
public:
    Error(const char* call, std::int32_t slot, FaultSet faults)
        : std::runtime_error(std::string(call) + " on slot " + std::to_string(slot) + ": fault word 0x" +
                             Hex(faults.Word())),
          slot_(slot),
          faults_(faults) {}
    std::int32_t Slot() const noexcept { return slot_; }
    FaultSet Faults() const noexcept { return faults_; }

private:
    static std::string Hex(std::uint32_t word) {
        const char digits[] = "0123456789ABCDEF";
        std::string text{digits[(word >> 4) & 0xF], digits[word & 0xF]};
        for (word >>= 8; word != 0; word >>= 4) text.insert(text.begin(), digits[word & 0xF]);
        return text;
    }
    std::int32_t slot_;
    FaultSet faults_;
};
#endif

// The channel count of a board type (0 for a code the family does not
// have), from the table of pelmora_info.h.
inline std::size_t ChannelCount(std::int32_t type) noexcept {
    return static_cast<std::size_t>(pelmora_board_channels(type));
}

// A raw count in engineering units for a sensor type, without a board
// (DiagFunc0).
inline double Convert(std::int32_t sensorType, std::int16_t raw) noexcept { return DiagFunc0(0, sensorType, raw); }

// The network unit's time-out is counted in ticks of 10 µs (10000, the
// default, is 100 ms); it goes out as 24 bits.
using UnitTicks = std::chrono::duration<std::int32_t, std::ratio<1, 100000>>;
inline constexpr std::int32_t MaxUnitTicks = 0xFFFFFF;

class Board {
public:
    // Attaches a board of `type` at `address` to `slot` (0 .. 15).  Whether
    // it attached: Attached(), and Faults() why not.
    Board(std::int32_t slot, std::int32_t type, std::uint32_t address, OnFault onFault = OnFault::Status)
        : slot_(slot), onFault_(onFault) {
        if (slot < 0 || slot >= PELMORA_SLOT_COUNT) {
            slot_ = NoSlot;
#if PELMORA_HPP_EXCEPTIONS
            if (onFault_ == OnFault::Throw) throw std::out_of_range("pelmora::Board: no slot " + std::to_string(slot));
#endif
            return;
        }
        attached_ = SetBoardAttr(static_cast<std::uint32_t>(slot), type, address) == 1;
        if (attached_) channels_ = ChannelCount(type);
        Report(Result<void>{Faults()}, "SetBoardAttr");
    }
    ~Board() { Release(); }

    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    Board(Board&& other) noexcept
        : slot_(std::exchange(other.slot_, NoSlot)),
          channels_(std::exchange(other.channels_, 0)),
          attached_(std::exchange(other.attached_, false)),
          onFault_(other.onFault_) {}
    Board& operator=(Board&& other) noexcept {
        if (this != &other) {
            Release();
            slot_ = std::exchange(other.slot_, NoSlot);
            channels_ = std::exchange(other.channels_, 0);
            attached_ = std::exchange(other.attached_, false);
            onFault_ = other.onFault_;
        }
        return *this;
    }

    bool Attached() const noexcept { return attached_; }
    std::int32_t Slot() const noexcept { return slot_; }
    std::size_t Channels() const noexcept { return channels_; }
    FaultSet Faults() const noexcept { return slot_ == NoSlot ? Placeholder : FaultSet(GetFaultFlags(slot_)); }
    std::uint32_t Address() const noexcept { return slot_ == NoSlot ? 0 : GetBoardAdrs(slot_); }

    // Up to about 1 s on a dead board, 2.2 s on a silent network unit.
    Result<void> Reset() { return Call("ResetBoard", [this] { ResetBoard(slot_); }); }

    Result<double> Read(std::int32_t channel) {
        return Call("GetSensorData", [&] { return GetSensorData(slot_, channel); });
    }
    Result<Readings> ReadAll() {
        Readings readings;
        readings.count_ = channels_;
        return Call("GetAllSensors", [&] {
            GetAllSensors(slot_, readings.values_.data());
            return readings;
        });
    }
    // Every channel into `values`, which must hold Channels() doubles; the
    // count written (0, and nothing sent, when `values` is too short).
    Result<std::size_t> ReadAll(std::span<double> values) {
        if (values.size() < channels_) {
#if PELMORA_HPP_EXCEPTIONS
            if (onFault_ == OnFault::Throw) throw std::length_error("pelmora::Board::ReadAll: span shorter than the channels");
#endif
            return {0, Faults()};
        }
        return Call("GetAllSensors", [&] {
            if (channels_ != 0) GetAllSensors(slot_, values.data());
            return channels_;
        });
    }
    Result<std::int16_t> Raw(std::int32_t channel) {
        return Call("DiagFunc2", [&] { return DiagFunc2(slot_, channel); });
    }
    // Degrees, of the group of eight channels 8g .. 8g + 7.
    Result<double> Ambient(std::int32_t group) {
        return Call("GetAmbientTemp", [&] { return GetAmbientTemp(slot_, group); });
    }

    Result<void> SetSensorType(std::int32_t channel, std::int32_t sensorType) {
        return Call("SetSensorType", [&] { ::SetSensorType(slot_, channel, sensorType); });
    }
    Result<void> SetFilter(std::int32_t channel, std::uint8_t filter) {
        return Call("SetFilter", [&] { ::SetFilter(slot_, channel, filter); });
    }
    Result<void> SetFailMode(std::int32_t channel, bool on) {
        return Call("SetFailMode", [&] { ::SetFailMode(slot_, channel, on ? 1 : 0); });
    }
    Result<void> SetHiSpeedMode() { return Call("SetHiSpeedMode", [this] { ::SetHiSpeedMode(slot_); }); }
    Result<void> SetReject50Hz() { return Call("SetReject50Hz", [this] { ::SetReject50Hz(slot_); }); }
    Result<void> SetLowPowerStandby(bool on) {
        return Call("SetLoPwrStandby", [&] { SetLoPwrStandby(slot_, on ? 1 : 0); });
    }

    Result<std::int32_t> FirmwareVersion() { return Call("GetFWVersion", [this] { return GetFWVersion(slot_); }); }
    Result<std::int32_t> ProductId() { return Call("GetProductID", [this] { return GetProductID(slot_); }); }
    Result<std::int32_t> Status() { return Call("GetStatusFlags", [this] { return GetStatusFlags(slot_); }); }

    // The network unit's time-out for a module (network boards), rounded
    // up to the unit's 10 µs ticks and limited to 0 .. 0xFFFFFF ticks.
    template <class Rep, class Period>
    Result<void> SetNetworkTimeout(std::chrono::duration<Rep, Period> timeout) {
        const auto ticks = std::chrono::ceil<std::chrono::duration<std::int64_t, UnitTicks::period>>(timeout).count();
        const std::int32_t sent = static_cast<std::int32_t>(ticks < 0 ? 0 : ticks > MaxUnitTicks ? MaxUnitTicks : ticks);
        return Call("SetIoNetTimeout", [&] { SetIoNetTimeout(slot_, sent); });
    }
    // 1 once after the unit restarted: its set-up is back at the defaults.
    Result<bool> UnitRestarted() { return Call("ChkIoNetReset", [this] { return ChkIoNetReset(slot_) == 1; }); }

private:
    static constexpr std::int32_t NoSlot = -1;

    // Runs one call of the C interface, then reports the fault word after it.
    template <class F, class T = std::invoke_result_t<F&>>
    Result<T> Call(const char* name, F&& call) {
        if constexpr (std::is_void_v<T>) {
            if (slot_ != NoSlot) call();
            return Report(Result<void>{Faults()}, name);
        } else {
            T value{};
            if (slot_ != NoSlot) value = call();
            return Report(Result<T>{value, Faults()}, name);
        }
    }
    template <class R>
    R Report(R result, [[maybe_unused]] const char* name) const {
#if PELMORA_HPP_EXCEPTIONS
        if (onFault_ == OnFault::Throw && result.faults.Any()) throw Error(name, slot_, result.faults);
#endif
        return result;
    }
    void Release() noexcept {
        if (slot_ != NoSlot) SetBoardAttr(static_cast<std::uint32_t>(slot_), 0, 0);
        slot_ = NoSlot;
    }

    std::int32_t slot_;
    std::size_t channels_ = 0;
    bool attached_ = false;
    OnFault onFault_;
};

}  // namespace pelmora

#endif  // PELMORA_HPP
