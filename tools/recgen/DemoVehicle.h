#pragma once

// The vehicle of the demo recordings: a drive of the Onix 1.4 LTZ (model 102) of 2017 recorded on
// its Delphi MT80 injection (system 107) of the demo catalogue, so that the viewer finds every
// title, unit, limit and fault text. Shared by the scanner simulator's demo recording and
// motrix3-recgen; header only, so the simulator needs no link to the generator.
//
// The drive: a cold start, a minute of fast idle while the engine warms, then town driving in
// 75-second cycles (pull away, cruise, lift off and coast, wait at a stop).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace recgen::demo {

inline constexpr std::uint16_t kModel = 102;
inline constexpr std::uint16_t kSystem = 107;
inline constexpr std::uint16_t kDiagModel = 1206; // codigo_modelo_diag of model 102, system 107
// Characters 3 to 12 of adapter 1's programming string ("MX0101020300", and "0A0101020300" as
// multi-adapter command), the system's adapter.
inline constexpr std::array<std::uint8_t, 5> kAdapterProgramming = {0x01, 0x01, 0x02, 0x03, 0x00};
// System 107 asks for the vehicle's year; it goes into answer slot 0 as 'C' and the year.
inline constexpr std::uint16_t kYear = 2017;
inline constexpr std::uint8_t kYearSlotCode = 0x43;

enum class Signal {
    EngineSpeed,
    CoolantTemperature,
    BatteryVoltage,
    OxygenSensor,
    ManifoldPressure,
    IgnitionAdvance,
    ThrottlePosition,
    FuelTrim,
};

struct Channel {
    std::uint16_t code; // param_vg.codigo in the system's visual-graph group, 10
    std::uint8_t format;
    Signal signal;
    double low; // the catalogue's lim_inf and lim_sup
    double high;
};

inline constexpr std::array<Channel, 8> kChannels = {{
    {1, 0x81, Signal::EngineSpeed, 0, 8000},         // rpm
    {2, 0x81, Signal::CoolantTemperature, -40, 150}, // °C
    {3, 0x12, Signal::BatteryVoltage, 0, 16},        // V
    {4, 0x81, Signal::OxygenSensor, 0, 1000},        // mV
    {5, 0x11, Signal::ManifoldPressure, 10, 105},    // kPa
    {6, 0x11, Signal::IgnitionAdvance, -20, 60},     // degrees
    {7, 0x11, Signal::ThrottlePosition, 0, 100},     // %
    {8, 0x11, Signal::FuelTrim, -25, 25},            // %
}};

// The faults the scanner logs during the drive; each fault list holds those that have shown up so
// far: batch 0 the first, batch 1 the first two, every later batch all three.
struct Kind0Fault {
    std::uint8_t group; // code = group * 128 + code byte
    std::uint8_t code;
};
inline constexpr Kind0Fault kEngineSpeedFault = {8, 0x03}; // 1027, "P0403" in fault group 15
// Reported as text "1234", found by its cod_hexa: "P1234", slow warm-up, intermittent (state 1).
inline constexpr std::array<std::uint8_t, 2> kThermostatFault = {0x12, 0x34};
inline constexpr std::uint8_t kThermostatFaultState = 1;
// Kind 2 code 0x0777, in neither of the system's fault groups (15 and the generic 900).
inline constexpr std::array<std::uint8_t, 2> kUnknownFault = {0x07, 0x77};
inline constexpr int kFaultKinds = 3;

inline int FaultsInBatch(std::uint64_t batch) {
    return static_cast<int>(std::min<std::uint64_t>(batch + 1, kFaultKinds));
}

namespace detail {

inline double SmoothStep(double edge0, double edge1, double x) {
    const double u = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
    return u * u * (3 - 2 * u);
}

inline double Wave(double seconds, double period, double phase = 0) {
    return std::sin(2 * std::numbers::pi * seconds / period + phase);
}

inline constexpr double kWarmUpIdle = 60;
inline constexpr double kCycle = 75;

// Where the drive is: the throttle opening (%) and how much the car is coasting (0 to 1).
struct DriveState {
    double throttle = 0;
    double coast = 0;
};

inline DriveState Drive(double t) {
    if (t < kWarmUpIdle)
        return {};
    const double since = t - kWarmUpIdle;
    const double k = std::floor(since / kCycle);
    const double u = since - k * kCycle;
    // Each cycle pulls away a little differently; every fifth revs hard.
    const double peak = std::fmod(k, 5) == 3 ? 82 : 38 + 22 * (0.5 + 0.5 * std::sin(1.7 * k + 0.3));
    const double cruise = 12 + 10 * (0.5 + 0.5 * std::sin(0.9 * k + 1.1));
    DriveState s;
    if (u < 6)
        s.throttle = peak * SmoothStep(0, 6, u);
    else if (u < 12)
        s.throttle = peak + (cruise - peak) * SmoothStep(6, 12, u);
    else if (u < 45)
        s.throttle = cruise + 3 * Wave(u - 12, 11);
    else if (u < 50)
        s.throttle = cruise * (1 - SmoothStep(45, 50, u));
    s.coast = SmoothStep(45, 47, u) * (1 - SmoothStep(50, 56, u));
    return s;
}

// 0 before the engine fires, 1 once it runs by itself.
inline double Running(double t) {
    return SmoothStep(0, 1.5, t);
}

inline double EngineSpeed(double t, const DriveState& d) {
    const double idle = 850 + 350 * std::exp(-t / 40) + 12 * Wave(t, 2.3);
    return Running(t) * (idle + 40 * d.throttle + 700 * d.coast);
}

inline double CoolantTemperature(double t) {
    const double warming = 92 - (92 - 24) * std::exp(-t / 330);
    // Once warm, the thermostat and the fan keep it swinging around 92 °C.
    return warming + 2.5 * Wave(t, 180) * SmoothStep(85, 91, warming);
}

inline double ManifoldPressure(double t, const DriveState& d) {
    const double running = 33 + 0.62 * d.throttle - 13 * d.coast + 0.8 * Wave(t, 3.1);
    return 96 + (running - 96) * Running(t);
}

inline double ClosedLoop(double t) {
    return SmoothStep(40, 70, t); // the oxygen sensor's heater needs about a minute
}

inline double OxygenSensor(double t, const DriveState& d) {
    const double cold = 450 + 30 * Wave(t, 13);
    const double switching = 450 + 380 * std::tanh(1.2 * Wave(t, 2)) / std::tanh(1.2);
    const double loop = ClosedLoop(t);
    const double value = cold + (switching - cold) * loop;
    return value + (60 - value) * d.coast; // fuel cut while coasting: lean
}

inline double Value(Signal signal, double t) {
    const DriveState d = Drive(t);
    switch (signal) {
    case Signal::EngineSpeed:
        return EngineSpeed(t, d);
    case Signal::CoolantTemperature:
        return CoolantTemperature(t);
    case Signal::BatteryVoltage: {
        const double cranking = 12.5 - 2.3 * std::exp(-std::pow((t - 0.7) / 0.5, 2));
        const double charging = 14.1 - 0.25 * d.throttle / 100 + 0.05 * Wave(t, 7);
        return cranking + (charging - cranking) * SmoothStep(1.5, 4, t);
    }
    case Signal::OxygenSensor:
        return OxygenSensor(t, d);
    case Signal::ManifoldPressure:
        return ManifoldPressure(t, d);
    case Signal::IgnitionAdvance:
        return 10 + 0.007 * (EngineSpeed(t, d) - 850) - 0.22 * (ManifoldPressure(t, d) - 33) +
               0.8 * Wave(t, 2.3, 1);
    case Signal::ThrottlePosition:
        return 1.2 + d.throttle;
    case Signal::FuelTrim:
        return ClosedLoop(t) * (2.5 + 3.5 * Wave(t, 47) + 1.5 * Wave(t, 13));
    }
    return 0;
}

} // namespace detail

// Decimals a format byte asks for: 0x11 to 0x55 the low nibble, 0x81 to 0x89 none.
inline int Decimals(std::uint8_t format) {
    return format >= 0x11 && format <= 0x55 ? format & 0x0F : 0;
}

// The value channel `channel` sends `seconds` after the start of the recording, rounded to the
// decimals of its format and kept inside its limits.
inline float ChannelValue(const Channel& channel, double seconds) {
    const double scale = std::pow(10.0, Decimals(channel.format));
    const double v = std::round(detail::Value(channel.signal, seconds) * scale) / scale;
    return static_cast<float>(std::clamp(v, channel.low, channel.high));
}

} // namespace recgen::demo
