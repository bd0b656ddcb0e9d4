#include "Elements.h"

#include "DatesAndTimes.h"
#include "ExtendedTrig.h"
#include "Obliquity.h"
#include "precess404.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>
#include <string>

namespace {

// Each element as C0 + C1 T + C2 T^2 + C3 T^3, T in Julian centuries from J2000.0 (Meeus,
// Astronomical Algorithms, tables 31.A and 31.B; Pluto fixed). Degrees and AU.
struct TElementPolynomials {
    Extended L[4], A[4], Ecc[4], Incl[4], Node[4], Peri[4];
};

constexpr TElementPolynomials MeanElementsOfDateTable[PlanetCount] = {
    {{100.466449L, 36000.7698231L, 0.00030368L, 2.1e-8L},
     {1.000001018L, 0L, 0L, 0L},
     {0.01670862L, -0.000042037L, -1.236e-7L, 4e-11L},
     {0L, 0L, 0L, 0L},
     {0L, 0L, 0L, 0L},
     {102.937348L, 1.7195269L, 0.00045962L, 4.99e-7L}}, // Earth
    {{252.250906L, 149474.0722491L, 0.00030397L, -1.8e-8L},
     {0.38709831L, 0L, 0L, 0L},
     {0.20563175L, 0.000020406L, -2.84e-8L, -1.7e-10L},
     {7.004986L, 0.0018215L, -0.00001809L, 5.3e-8L},
     {48.330893L, 1.186189L, 0.00017587L, 2.11e-7L},
     {77.456119L, 1.5564775L, 0.00029589L, 5.6e-8L}}, // Mercury
    {{181.979801L, 58519.2130302L, 0.0003106L, 1.5e-8L},
     {0.72332982L, 0L, 0L, 0L},
     {0.00677188L, -0.000047766L, 9.75e-8L, 4.4e-10L},
     {3.394662L, 0.0010037L, -8.8e-7L, -7e-9L},
     {76.67992L, 0.901119L, 0.00040665L, -8e-8L},
     {131.563707L, 1.4022188L, -0.001007337L, -0.000005315L}}, // Venus
    {{355.433275L, 19141.6964746L, 0.00031097L, 1.5e-8L},
     {1.523679342L, 0L, 0L, 0L},
     {0.09340062L, 0.000090483L, -8.06e-8L, -3.5e-10L},
     {1.849726L, -0.000601L, 0.00001276L, -6e-9L},
     {49.558093L, 0.7720923L, 0.00001605L, 0.000002325L},
     {336.060234L, 1.8410331L, 0.00013515L, 3.18e-7L}}, // Mars
    {{34.351484L, 3036.3027889L, 0.00022374L, 2.5e-8L},
     {5.202603191L, 1.913e-7L, 0L, 0L},
     {0.04849485L, 0.000163244L, -4.719e-7L, -1.97e-9L},
     {1.30327L, -0.0054966L, 0.00000465L, -4e-9L},
     {100.464441L, 1.020955L, 0.00040117L, 5.69e-7L},
     {14.331309L, 1.6126668L, 0.00103127L, -0.000004569L}}, // Jupiter
    {{50.077471L, 1223.5110141L, 0.00051952L, -3e-9L},
     {9.554909596L, -0.0000021389L, 0L, 0L},
     {0.05550862L, -0.000346818L, -6.456e-7L, 3.38e-9L},
     {2.488878L, -0.0037363L, -0.00001516L, 8.9e-8L},
     {113.665524L, 0.8770979L, -0.00012067L, -0.00000238L},
     {93.056787L, 1.9637694L, 0.00083757L, 0.000004899L}}, // Saturn
    {{314.055005L, 429.8640561L, 0.00030434L, 2.6e-8L},
     {19.218446062L, -3.72e-8L, 9.8e-10L, 0L},
     {0.0462959L, -0.000027337L, 7.9e-8L, 2.5e-10L},
     {0.773196L, 0.0007744L, 0.00003749L, -9.2e-8L},
     {74.005947L, 0.5211258L, 0.00133982L, 0.000018516L},
     {173.005159L, 1.4863784L, 0.0002145L, 4.33e-7L}}, // Uranus
    {{304.348665L, 219.8833092L, 0.00030926L, 1.8e-8L},
     {30.110386869L, -1.663e-7L, 6.9e-10L, 0L},
     {0.00898809L, 0.000006408L, -8e-10L, -5e-11L},
     {1.769952L, -0.0093082L, -0.00000708L, 2.8e-8L},
     {131.784057L, 1.1022057L, 0.00026006L, -6.36e-7L},
     {48.123691L, 1.4262677L, 0.00037918L, -3e-9L}}, // Neptune
    {{224.38521L, 0L, 0L, 0L},
     {39.543L, 0L, 0L, 0L},
     {0.249L, 0L, 0L, 0L},
     {17.14L, 0L, 0L, 0L},
     {110.307L, 0L, 0L, 0L},
     {224.075L, 0L, 0L, 0L}}, // Pluto
};
constexpr TElementPolynomials MeanElementsJ2000Table[PlanetCount] = {
    {{100.466449L, 35999.3728519L, -0.00000568L, 0L},
     {1.000001018L, 0L, 0L, 0L},
     {0.01670862L, -0.000042037L, -1.236e-7L, 4e-11L},
     {0L, 0.0130546L, -0.00000931L, -3.4e-8L},
     {174.873174L, -0.2410908L, 0.00004067L, -0.000001327L},
     {102.937348L, 0.3225557L, 0.00015026L, 4.78e-7L}}, // Earth
    {{252.250906L, 149472.6746358L, -0.00000535L, 2e-9L},
     {0.38709831L, 0L, 0L, 0L},
     {0.20563175L, 0.000020406L, -2.84e-8L, -1.7e-10L},
     {7.004986L, -0.0059516L, 8.1e-7L, 4.1e-8L},
     {48.330893L, -0.1254229L, -0.00008833L, -1.96e-7L},
     {77.456119L, 0.1588643L, -0.00001343L, 3.9e-8L}}, // Mercury
    {{181.979801L, 58517.815676L, 0.00000165L, -2e-9L},
     {0.72332982L, 0L, 0L, 0L},
     {0.00677188L, -0.000047766L, 9.75e-8L, 4.4e-10L},
     {3.394662L, -0.0008568L, -0.00003244L, 1e-8L},
     {76.67992L, -0.278008L, -0.00014256L, -1.98e-7L},
     {131.563707L, 0.0048646L, -0.00138232L, -0.000005332L}}, // Venus
    {{355.433275L, 19140.2993313L, 0.00000261L, -3e-9L},
     {1.523679342L, 0L, 0L, 0L},
     {0.09340062L, 0.000090483L, -8.06e-8L, -3.5e-10L},
     {1.849726L, -0.0081479L, 0.00002255L, -2.7e-8L},
     {49.558093L, -0.2949846L, -0.00063993L, -0.000002143L},
     {336.060234L, 0.4438898L, -0.00017321L, 3e-7L}}, // Mars
    {{34.351484L, 3034.9056746L, -0.00008501L, 4e-9L},
     {5.202603191L, 1.913e-7L, 0L, 0L},
     {0.04849485L, 0.000163244L, -4.719e-7L, -1.97e-9L},
     {1.30327L, -0.0019872L, 0.00003318L, 9.2e-8L},
     {100.464441L, 0.1766828L, 0.00090387L, -0.000007032L},
     {14.331309L, 0.2155525L, 0.00072252L, -0.00000459L}}, // Jupiter
    {{50.077471L, 1222.1137943L, 0.00021004L, -1.9e-8L},
     {9.554909596L, -0.0000021389L, 0L, 0L},
     {0.05550862L, -0.000346818L, -6.456e-7L, 3.38e-9L},
     {2.488878L, 0.0025515L, -0.00004903L, 1.8e-8L},
     {113.665524L, -0.2566649L, -0.00018345L, 3.57e-7L},
     {93.056787L, 0.5665496L, 0.00052809L, 0.000004882L}}, // Saturn
    {{314.055005L, 428.4669983L, -0.00000486L, 6e-9L},
     {19.218446062L, -3.72e-8L, 9.8e-10L, 0L},
     {0.0462959L, -0.000027337L, 7.9e-8L, 2.5e-10L},
     {0.773196L, -0.0016869L, 0.00000349L, 1.6e-8L},
     {74.005947L, 0.0741461L, 0.0004054L, 1.04e-7L},
     {173.005159L, 0.0893206L, -0.0000947L, 4.13e-7L}}, // Uranus
    {{304.348665L, 218.4862002L, 5.9e-7L, -2e-9L},
     {30.110386869L, -1.663e-7L, 6.9e-10L, 0L},
     {0.00898809L, 0.000006408L, -8e-10L, -5e-11L},
     {1.769952L, 0.0002257L, 2.3e-7L, 0L},
     {131.784057L, -0.0061651L, -0.00000219L, -7.8e-8L},
     {48.123691L, 0.0291587L, 0.00007051L, -2.3e-8L}}, // Neptune
    {{224.38521L, 0L, 0L, 0L},
     {39.543L, 0L, 0L, 0L},
     {0.249L, 0L, 0L, 0L},
     {17.14L, 0L, 0L, 0L},
     {110.307L, 0L, 0L, 0L},
     {224.075L, 0L, 0L, 0L}}, // Pluto
};
constexpr int32_t UranusAphelionPassages[77] = {
    643781,  674429,  705082,  735722,  766368,  797007,  827696,  858450,  889328,  920158,  950930,
    981594,  1012220, 1042802, 1073432, 1104113, 1134832, 1165586, 1196350, 1227123, 1257863, 1288648,
    1319405, 1350117, 1380748, 1411360, 1441932, 1472544, 1503233, 1534027, 1564850, 1595660, 1626399,
    1657062, 1687715, 1718373, 1749033, 1779643, 1810251, 1840829, 1871449, 1902119, 1932949, 1963776,
    1994585, 2025289, 2055937, 2086529, 2117147, 2147785, 2178419, 2209053, 2239700, 2270370, 2301094,
    2331916, 2362755, 2393544, 2424241, 2454889, 2485474, 2516082, 2546717, 2577419, 2608131, 2638908,
    2669683, 2700458, 2731225, 2761998, 2792738, 2823393, 2854019, 2884605, 2915253, 2946035, 2976874,
};
constexpr int32_t NeptuneAphelionPassages[40] = {
    634055,  694421,  755201,  812010,  872751,  933081,  993681,  1054354, 1114685, 1175467,
    1235996, 1296464, 1357331, 1414378, 1475198, 1535561, 1596203, 1656868, 1717209, 1777955,
    1838413, 1898838, 1955999, 2016498, 2077244, 2137574, 2198262, 2258855, 2319195, 2379948,
    2436778, 2497534, 2557879, 2618472, 2679182, 2739555, 2800336, 2860926, 2921397, 2982239,
};
constexpr int32_t UranusPerihelionPassages[78] = {
    628254,  658964,  689697,  720488,  751297,  782015,  812671,  843296,  873912,  904519,
    935195,  965942,  996673,  1027449, 1058200, 1088986, 1119683, 1150456, 1181152, 1211830,
    1242437, 1273089, 1303714, 1334424, 1365217, 1396056, 1426832, 1457562, 1488255, 1518893,
    1549537, 1580198, 1610854, 1641471, 1672120, 1702778, 1733473, 1764243, 1795082, 1825834,
    1856525, 1887158, 1917769, 1948343, 1978975, 2009641, 2040296, 2070982, 2101677, 2132414,
    2163134, 2193944, 2224690, 2255383, 2286007, 2316624, 2347203, 2377827, 2408527, 2439266,
    2470034, 2500795, 2531581, 2562276, 2593022, 2623736, 2654444, 2685070, 2715728, 2746353,
    2777024, 2807757, 2838596, 2869409, 2900210, 2930986, 2961802, 2992620,
};
constexpr int32_t NeptunePerihelionPassages[39] = {
    664135,  724764,  781700,  842350,  902942,  963309,  1024059, 1084490, 1145077, 1205859,
    1266183, 1326948, 1384054, 1444778, 1505397, 1565816, 1626575, 1686984, 1747555, 1808271,
    1868540, 1929249, 1986218, 2046930, 2107436, 2167877, 2228614, 2288907, 2349502, 2406501,
    2467138, 2527757, 2588129, 2648898, 2709375, 2769954, 2830754, 2891120, 2951824,
};

constexpr Extended PlutoEpoch = 2447920.5L;

Extended Poly(const Extended (&C)[4], Extended T) {
    return Poly3(C[0], C[1], C[2], C[3], T);
}

// X less the nearest whole number of turns, so within [-pi, pi]. Adding and taking away
// 1.5 * 2^63 rounds to an integer without touching the x87 rounding mode as a cast or
// nearbyint would.
Extended NearestTurnRemoved(Extended X) {
    constexpr Extended RoundingMagic = 0x1.8p63L;
    const Extended turns = (X * (1 / TwoPi) + RoundingMagic) - RoundingMagic;
    return X - turns * TwoPi;
}

// Four Newton steps that also carry sin E and cos E along. The correction d shrinks
// quadratically, so after the first step or two it is tiny and the new sine and cosine follow
// from the old ones by the addition theorem with short series for sin d and cos d - 1
// (truncation below 1e-23 for |d| < 0.01), which costs far less than a fresh sine and cosine.
struct TKeplerSolution {
    Extended E, SinE, CosE;
};

TKeplerSolution SolveKeplerWithSinCos(Extended M, Extended Ecc) {
    TKeplerSolution k{M, 0, 1};
    FastSinCos(k.E, k.SinE, k.CosE);
    for (int i = 0; i < 4; ++i) {
        const Extended d = (M + Ecc * k.SinE - k.E) / (1 - Ecc * k.CosE);
        k.E += d;
        if (std::fabs(d) < 0.01L) {
            const Extended d2 = d * d;
            const Extended sd = d + d * d2 * (-1.0L / 6 + d2 * (1.0L / 120 + d2 * (-1.0L / 5040)));
            const Extended cm1 =
                d2 * (-1.0L / 2 + d2 * (1.0L / 24 + d2 * (-1.0L / 720 + d2 * (1.0L / 40320))));
            const Extended s = k.SinE + (k.SinE * cm1 + k.CosE * sd);
            k.CosE = k.CosE + (k.CosE * cm1 - k.SinE * sd);
            k.SinE = s;
        } else {
            FastSinCos(k.E, k.SinE, k.CosE);
        }
    }
    return k;
}

// Orientation of the orbital plane. Orbits are drawn point by point from one set of elements,
// so the last orientation is kept (per thread) and its six sines and cosines reused.
struct TOrbitPlane {
    Extended Incl = 0, Node = 0, Peri = 0;
    bool Valid = false;
    Extended SinW = 0, CosW = 1; // argument of perihelion
    Extended SinNode = 0, CosNode = 1, SinIncl = 0, CosIncl = 1;
};

const TOrbitPlane& PlaneOf(const TOrbitalElements& El) {
    thread_local TOrbitPlane last;
    if (!(last.Valid && last.Incl == El.Incl && last.Node == El.Node && last.Peri == El.Peri)) {
        last.Incl = El.Incl;
        last.Node = El.Node;
        last.Peri = El.Peri;
        last.Valid = true;
        const Extended node = El.Node * DegFactor;
        FastSinCos(El.Peri * DegFactor - node, last.SinW, last.CosW);
        FastSinCos(node, last.SinNode, last.CosNode);
        FastSinCos(El.Incl * DegFactor, last.SinIncl, last.CosIncl);
    }
    return last;
}

// Where a body stands on its orbit: distance, and the argument of latitude u as sine and cosine.
// The true anomaly v is formed from the eccentric anomaly E by
//   cos v = (cos E - e) / (1 - e cos E),  sin v = sqrt(1 - e^2) sin E / (1 - e cos E),
// which equals v = 2 atan(sqrt((1 + e) / (1 - e)) tan(E / 2)) without its tangent and arctangent,
// and r = a (1 - e cos E) equals a (1 - e^2) / (1 + e cos v).
struct TOrbitState {
    Extended e, A, n;
    Extended SinE, CosE; // eccentric anomaly
    Extended r;          // AU
    Extended SinU, CosU; // argument of latitude
    Extended SinNode, CosNode, SinIncl, CosIncl;
};

TOrbitState Anomalies(const TOrbitalElements& El, Extended JD) {
    if (!(El.Ecc >= 0 && El.Ecc < 1))
        throw std::domain_error("Eccentricity " + std::to_string(static_cast<double>(El.Ecc)) +
                                " is not elliptic");
    TOrbitState s;
    s.e = El.Ecc;
    s.A = El.A;
    s.n = El.N * DegFactor;
    // Reducing M first moves every Newton iterate by the same whole turns and keeps the sines
    // and cosines in the range where they are fast and exact.
    const Extended M = NearestTurnRemoved(s.n * (JD - El.Epoch) + El.L * DegFactor - El.Peri * DegFactor);
    const TKeplerSolution k = SolveKeplerWithSinCos(M, s.e);
    s.SinE = k.SinE;
    s.CosE = k.CosE;
    const Extended q = 1 - s.e * s.CosE;
    const Extended invQ = 1 / q;
    const Extended cosV = (s.CosE - s.e) * invQ;
    const Extended sinV = std::sqrt(1 - s.e * s.e) * s.SinE * invQ;
    s.r = s.A * q;
    const TOrbitPlane& plane = PlaneOf(El);
    s.SinU = sinV * plane.CosW + cosV * plane.SinW;
    s.CosU = cosV * plane.CosW - sinV * plane.SinW;
    s.SinNode = plane.SinNode;
    s.CosNode = plane.CosNode;
    s.SinIncl = plane.SinIncl;
    s.CosIncl = plane.CosIncl;
    return s;
}

struct TPoleRow {
    Extended Ra0, RaRate, Dec0, DecRate;
};

// North poles, equatorial J2000.0, degrees and degrees per Julian century; Neptune adds a
// periodic term of its own.
constexpr TPoleRow PoleTable[10] = {
    {0, -0.641L, 90, -0.557L},             // Earth
    {281.01L, -0.003L, 61.45L, -0.005L},   // Mercury
    {272.72L, 0, 67.15L, 0},               // Venus
    {317.681L, -0.108L, 52.886L, -0.061L}, // Mars
    {268.05L, -0.009L, 64.49L, 0.003L},    // Jupiter
    {40.58L, -0.036L, 83.54L, -0.004L},    // Saturn
    {257.43L, 0, -15.10L, 0},              // Uranus
    {299.36L, 0, 43.46L, 0},               // Neptune
    {313.02L, 0, 9.09L, 0},                // Pluto
    {286.13L, 0, 63.87L, 0},               // Sun
};

// Meeus, Astronomical Algorithms ch. 38: k = (Y - Y0) f and the passage as a polynomial in K.
struct TApsidesRow {
    Extended Y0, f, C0, C1, C2;
};
constexpr TApsidesRow ApsidesTable[6] = {
    {2000.01L, 0.99997L, 2451547.507L, 365.2596358L, 1.56e-8L},   // Earth
    {2000.12L, 4.15201L, 2451590.257L, 87.96934963L, 0},          // Mercury
    {2000.53L, 1.62549L, 2451738.233L, 224.7008188L, -3.27e-8L},  // Venus
    {2001.78L, 0.53166L, 2452195.026L, 686.9957857L, -1.187e-7L}, // Mars
    {2011.2L, 0.0843L, 2455636.936L, 4332.897065L, 1.367e-4L},    // Jupiter
    {2003.52L, 0.03393L, 2452830.12L, 10764.21676L, 8.27e-4L},    // Saturn
};

// The Earth's passages are shifted by the Moon and the planets.
Extended EarthApsidesCorrection(Extended K, bool Aphelion) {
    Extended A = DegToRad(328.41L + 132.788585L * K);
    Extended B = DegToRad(316.13L + 584.903153L * K);
    Extended C = DegToRad(346.20L + 450.380738L * K);
    Extended D = DegToRad(136.95L + 659.306737L * K);
    Extended E = DegToRad(249.52L + 329.653368L * K);
    if (Aphelion)
        return -1.352L * std::sin(A) + 0.061L * std::sin(B) + 0.062L * std::sin(C) + 0.029L * std::sin(D) +
               0.031L * std::sin(E);
    return 1.278L * std::sin(A) - 0.055L * std::sin(B) - 0.091L * std::sin(C) - 0.056L * std::sin(D) -
           0.045L * std::sin(E);
}

Extended Apsis(int32_t Body, Extended JD, bool Aphelion) {
    if (Body == 6 || Body == 7) {
        std::span<const int32_t> passages =
            Body == 6
                ? (Aphelion ? std::span<const int32_t>(UranusAphelionPassages) : UranusPerihelionPassages)
                : (Aphelion ? std::span<const int32_t>(NeptuneAphelionPassages) : NeptunePerihelionPassages);
        auto next = std::upper_bound(passages.begin(), passages.end(), JD,
                                     [](Extended jd, int32_t entry) { return jd < entry; });
        return next == passages.end() ? -1 : *next;
    }
    if (Body < 0 || Body > 5) return -1;
    const TApsidesRow& row = ApsidesTable[Body];
    Extended k = (JulianDayToDecimalYear(JD) - row.Y0) * row.f;
    Extended K;
    if (Aphelion) {
        Extended whole = std::floor(k);
        K = k - whole < 0.5L ? whole + 0.5L : whole + 1.5L;
    } else {
        K = Int(k);
    }
    Extended jd = row.C0 + row.C1 * K + row.C2 * K * K;
    if (Body == 0) jd += EarthApsidesCorrection(K, Aphelion);
    return jd;
}

} // namespace

Extended SolveKepler(Extended M, Extended Ecc) {
    return SolveKeplerWithSinCos(M, Ecc).E;
}

TVector ElementsToPosition(const TOrbitalElements& E, Extended JD) {
    const TOrbitState s = Anomalies(E, JD);
    return {
        s.r * (s.CosU * s.CosNode - s.SinNode * s.SinU * s.CosIncl),
        s.r * (s.CosU * s.SinNode + s.CosNode * s.SinU * s.CosIncl),
        s.r * s.SinIncl * s.SinU,
    };
}

void ElementsToSpherical(const TOrbitalElements& E, Extended JD, TVector& V, TSpherical& S) {
    V = ElementsToPosition(E, JD);
    S = RectToSpherical(V);
}

TVector ElementsToVelocity(const TOrbitalElements& E, Extended JD) {
    const TOrbitState s = Anomalies(E, JD);
    // dE/dt = n / (1 - e cos E); dv/dt = sqrt(1 - e^2) / (1 - e cos E) dE/dt (the same as
    // dE/dt k / (1 + (k tan(E/2))^2) / cos^2(E/2) with k = sqrt((1 + e) / (1 - e)), but finite at
    // aphelion); dr/dt = a e sin E dE/dt.
    const Extended q = 1 - s.e * s.CosE;
    const Extended dE = s.n / q;
    const Extended dv = std::sqrt(1 - s.e * s.e) / q * dE;
    const Extended dr = s.A * s.e * s.SinE * dE;
    const Extended rdv = s.r * dv;
    return {
        dr * (s.CosU * s.CosNode - s.SinNode * s.SinU * s.CosIncl) -
            rdv * (s.SinU * s.CosNode + s.SinNode * s.CosU * s.CosIncl),
        dr * (s.CosU * s.SinNode + s.CosNode * s.SinU * s.CosIncl) -
            rdv * (s.SinU * s.SinNode - s.CosNode * s.CosU * s.CosIncl),
        s.SinIncl * (dr * s.SinU + rdv * s.CosU),
    };
}

TOrbitalElements PlanetMeanElements(int32_t Body, int32_t Set, Extended JD) {
    if (Body < 0 || Body >= PlanetCount)
        throw std::out_of_range("Body " + std::to_string(Body) + " has no mean elements");
    if (Set != MeanElementsOfDate && Set != MeanElementsJ2000)
        throw std::out_of_range("Mean-element set " + std::to_string(Set) + " does not exist");
    const TElementPolynomials& p =
        (Set == MeanElementsOfDate ? MeanElementsOfDateTable : MeanElementsJ2000Table)[Body];
    Extended T = (JD - 2451545.0L) / 36525.0L;
    TOrbitalElements e;
    e.Epoch = Body == 8 ? PlutoEpoch : JD;
    e.L = Poly(p.L, T);
    e.A = Poly(p.A, T);
    e.Ecc = Poly(p.Ecc, T);
    e.Incl = Poly(p.Incl, T);
    e.Node = Poly(p.Node, T);
    e.Peri = Poly(p.Peri, T);
    e.N = 0.9856076686L / (e.A * std::sqrt(e.A));
    return e;
}

TMoonMeanElements MoonMeanElements(Extended JD) {
    Extended T = (JD - 2451545.0L) / 36525.0L;
    auto angle = [](Extended Degrees) { return NormalizeRadians2Pi(DegToRad(Degrees)); };
    TMoonMeanElements m;
    m.Node = angle(Poly4(125.0445479L, -1934.1362891L, 0.0020754L, 1.0L / 467441.0L, -1.0L / 60616000.0L, T));
    m.Peri = angle(Poly4(83.3532465L, 4069.0137287L, -0.01032L, -1.0L / 80053.0L, 1.0L / 18999000.0L, T));
    m.L = angle(Poly4(218.3164477L, 481267.88123421L, -0.0015786L, 1.0L / 538841.0L, -1.0L / 65194000.0L, T));
    m.A = 0.00257L;
    m.Ecc = 0.0549L;
    m.Incl = DegToRad(5.145396L);
    return m;
}

TVector PoleDirection(int32_t Index, Extended JD) {
    if (Index < 0 || Index > PoleIndexSun)
        throw std::out_of_range("Pole index " + std::to_string(Index) + " is unknown");
    Extended T = (JD - 2451545.0L) / 36525.0L;
    const TPoleRow& p = PoleTable[Index];
    Extended ra = p.Ra0 + p.RaRate * T;
    Extended dec = p.Dec0 + p.DecRate * T;
    if (Index == 7) {
        Extended N = DegToRad(359.28L + 54.308L * T);
        ra += 0.70L * std::sin(N);
        dec -= 0.51L * std::cos(N);
    }
    TSpherical s;
    s.Lon = NormalizeRadians2Pi(DegToRad(ra));
    s.Lat = NormalizeRadians(DegToRad(dec));
    s.Dist = 1;
    return SphericalToRect(s);
}

TVector PoleDirectionOfDate(int32_t Index, Extended JD) {
    TVector v = PoleDirection(Index, JD);
    TSpherical s;
    PrecessVector(v, PrecessFromJ2000, JD, v, s);
    UpdateObliquity(JD); // precession leaves the state alone at J2000.0 exactly
    return v;
}

Extended NextAphelion(int32_t Body, Extended JD) {
    return Apsis(Body, JD, true);
}
Extended NextPerihelion(int32_t Body, Extended JD) {
    return Apsis(Body, JD, false);
}
