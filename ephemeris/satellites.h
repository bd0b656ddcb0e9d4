#pragma once
// Planetocentric positions of the satellites of Jupiter (140..143), Saturn (150..167; theories for
// 156..167) and Uranus (170..174), with their names, designations and physical data.
//
// The ...Position functions return AU referred to the ecliptic and equinox of JD 2451544.5 and
// leave the obliquity state at that day. A number without a theory gives the zero vector. The
// ...B1950 functions return each theory's own vector before that reduction: Jupiter and Saturn
// on the B1950 ecliptic, Uranus on the B1950 equator (AU); they leave the obliquity state alone.

#include "Matrices.h"

#include <cstdint>
#include <span>
#include <string_view>

constexpr int32_t JupiterFirstSatellite = 140; // Io .. Callisto: 140..143
constexpr int32_t SaturnFirstSatellite = 150;  // Pan .. Phoebe: 150..167
constexpr int32_t SaturnFirstWithTheory = 156; // Mimas
constexpr int32_t UranusFirstSatellite = 170;  // Miranda .. Oberon: 170..174

TVector JupiterSatellitePosition(int32_t Number, Extended JD);
TVector SaturnSatellitePosition(int32_t Number, Extended JD);
TVector UranusSatellitePosition(int32_t Number, Extended JD);

TVector JupiterSatelliteB1950(int32_t Number, Extended JD);
// The inner group (156..162) takes Saturn's equator from PoleDirection; the outer group and the
// other planets' theories have their frames built in.
TVector SaturnSatelliteB1950(int32_t Number, Extended JD);
TVector UranusSatelliteB1950(int32_t Number, Extended JD);

struct TSatellitePhysicalData {
    Extended Period;    // days
    Extended MassRatio; // in units of the planet's mass
    Extended Size;      // km, the body size of the satellite objects
    Extended Ecc;
    Extended A;    // semi-major axis, km
    Extended Incl; // degrees
};

// Tables of planet Planet (body number 4 Jupiter, 5 Saturn, 6 Uranus), row k for satellite
// number k + JupiterFirstSatellite, SaturnFirstSatellite or UranusFirstSatellite; empty for any
// other planet.
std::span<const std::string_view> SatelliteNames(int32_t Planet);
std::span<const std::string_view> SatelliteDesignations(int32_t Planet);
std::span<const TSatellitePhysicalData> SatellitePhysicalData(int32_t Planet);
