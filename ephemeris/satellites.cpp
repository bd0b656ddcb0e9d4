#include "satellites.h"

#include "Elements.h"
#include "Obliquity.h"
#include "generated/satellite_tables.h"
#include "precess404.h"

#include <cmath>

using namespace SatelliteTables;

namespace {

constexpr Extended B1950 = 2433282.5L;         // equinox of the theories' output
constexpr Extended ResultEquinox = 2451544.5L; // equinox of every result

// Trigonometry of the theories. Every angle is reduced to one turn in extended precision first;
// the sine and cosine of the reduced angle in double precision then keep 1e-16, far below the
// theories' own accuracy, at a twentieth of the cost of the extended functions (the satellite
// objects call each theory 361 times per date change).
Extended Reduce(Extended X) {
    return std::remainder(X, TwoPi);
}
void SinCosR(Extended X, Extended& S, Extended& C) {
    const double x = static_cast<double>(Reduce(X));
    S = std::sin(x);
    C = std::cos(x);
}
Extended SinR(Extended X) {
    return std::sin(static_cast<double>(Reduce(X)));
}
Extended CosR(Extended X) {
    return std::cos(static_cast<double>(Reduce(X)));
}
Extended SinDeg(Extended X) {
    return SinR(DegToRad(X));
}
Extended CosDeg(Extended X) {
    return CosR(DegToRad(X));
}
Extended TanDeg(Extended X) {
    return std::tan(static_cast<double>(Reduce(DegToRad(X))));
}
Extended ArcTan2R(Extended Y, Extended X) {
    return std::atan2(static_cast<double>(Y), static_cast<double>(X));
}
Extended ArcTan2Deg(Extended Y, Extended X) {
    return RadToDeg(ArcTan2R(Y, X));
}

// Active right-handed turns of V about X and about Z.
TVector TurnX(TVector V, Extended Angle) {
    Extended s, c;
    SinCosR(Angle, s, c);
    return {V.X, c * V.Y - s * V.Z, s * V.Y + c * V.Z};
}
TVector TurnZ(TVector V, Extended Angle) {
    Extended s, c;
    SinCosR(Angle, s, c);
    return {c * V.X - s * V.Y, s * V.X + c * V.Y, V.Z};
}

// Argument of a term (radians or degrees alike) from its sparse multipliers.
template <typename TTerm> Extended TermArgument(const TTerm& Term, const Extended* Angles) {
    Extended arg = 0;
    for (int k = 0; k < Term.Count; ++k)
        arg += Term.Args[k].Multiplier * Angles[Term.Args[k].Angle];
    return arg;
}

// Eccentric anomaly by four Newton steps from E = M + e sin M: below 1e-15 rad for e <= 0.2,
// which covers Hyperion and Phoebe.
Extended Kepler(Extended M, Extended Ecc) {
    M = Reduce(M);
    Extended E = M + Ecc * SinR(M);
    for (int k = 0; k < 4; ++k) {
        Extended s, c;
        SinCosR(E, s, c);
        E += (M + Ecc * s - E) / (1 - Ecc * c);
    }
    return E;
}

// A fixed change of frame, as the rows of a rotation matrix.
struct TFrame {
    TVector Row[3];
    TVector Apply(TVector V) const {
        return {Row[0].X * V.X + Row[0].Y * V.Y + Row[0].Z * V.Z,
                Row[1].X * V.X + Row[1].Y * V.Y + Row[1].Z * V.Z,
                Row[2].X * V.X + Row[2].Y * V.Y + Row[2].Z * V.Z};
    }
};

// The frame change that Map performs on vectors (a rotation, hence linear), built once from the
// images of the axes. Map may move the obliquity state; it is put back afterwards.
template <typename TMap> TFrame FrameOf(TMap Map) {
    const Extended stateJD = Obliquity.JD;
    const TVector x = Map(TVector{1, 0, 0}), y = Map(TVector{0, 1, 0}), z = Map(TVector{0, 0, 1});
    UpdateObliquity(stateJD);
    return {{{x.X, y.X, z.X}, {x.Y, y.Y, z.Y}, {x.Z, y.Z, z.Z}}};
}

// B1950 equator to the ecliptic and equinox of JD 2451544.5.
TVector PrecessB1950Equator(TVector V) {
    TSpherical sph;
    PrecessBetween(V, B1950, ResultEquinox, V, sph);
    return EquatorialToEcliptic(V); // the state holds JD 2451544.5 here
}

// The B1950 vector (ecliptic or equator) on the ecliptic and equinox of JD 2451544.5; leaves the
// obliquity state there. The ecliptic of B1950 goes to its own equator with the obliquity of
// B1950, whatever date the state held before. The reduction is the same rotation for every call,
// so it is built once.
TVector ReduceFromB1950(TVector V, bool Ecliptic) {
    static const TFrame fromEcliptic = FrameOf([](TVector E) {
        UpdateObliquity(B1950);
        return PrecessB1950Equator(EclipticToEquatorial(E));
    });
    static const TFrame fromEquator = FrameOf(PrecessB1950Equator);
    V = Ecliptic ? fromEcliptic.Apply(V) : fromEquator.Apply(V);
    UpdateObliquity(ResultEquinox);
    return V;
}

// ---- Jupiter ---------------------------------------------------------------------------------

// Jupiter's equator on its orbit, and that orbit on the B1950 ecliptic (degrees).
constexpr Extended JupiterEquatorIncl = 3.10401L;
constexpr Extended JupiterOrbitNode = 99.99754L;
constexpr Extended JupiterOrbitIncl = 1.30691L;

Extended JupiterSum(TTermRange Range, const Extended* Angles, bool Cos) {
    Extended sum = 0;
    for (int k = Range.First; k < Range.First + Range.Count; ++k) {
        const Extended arg = TermArgument(JupiterTerms[k], Angles);
        sum += JupiterTerms[k].Coef * (Cos ? CosR(arg) : SinR(arg));
    }
    return sum * 1e-7L;
}

// ---- Saturn ----------------------------------------------------------------------------------

// Time arguments of the Supplement's formulas (days, Julian years, Julian centuries).
void SaturnTimeArguments(Extended JD, Extended* T) {
    T[st_d1] = JD - 2411093.0L;
    T[st_y1] = T[st_d1] / 365.25L;
    T[st_d2] = JD - 2411368.0L;
    T[st_y2] = T[st_d2] / 365.25L;
    T[st_d0] = JD - 2415020.0L;
    T[st_T0] = T[st_d0] / 36525.0L;
    T[st_tb] = (JD - 2433282.42345905L) / 365.2422L + 50.0L; // tropical years, Hyperion only
    T[st_d3] = JD - 2409786.0L;
    T[st_c3] = T[st_d3] / 36525.0L;
    T[st_d4] = JD - 2433282.5L;
    T[st_y4] = T[st_d4] / 365.25L;
    T[st_Tin] = (JD - 2433282.423L) / 365.25L + 1950.0L - 1866.06L;
}

Extended SaturnLinearAngle(int Index, const Extended* T) {
    const TSaturnLinear& a = SaturnLinear[Index];
    const Extended x = T[a.Arg];
    return a.Value + x * (a.Rate + x * (a.C2 + x * a.C3));
}

// Sum of the periodic terms of one element; arguments and results in degrees (or AU, or none).
Extended SaturnSum(int Theory, int Target, const Extended* Angles) {
    const TTermRange r = SaturnTermRanges[Theory][Target];
    Extended sum = 0;
    for (int k = r.First; k < r.First + r.Count; ++k) {
        const TSaturnTerm& term = SaturnTerms[k];
        const Extended arg = DegToRad(TermArgument(term, Angles));
        sum += term.Coef * (term.Cos ? CosR(arg) : SinR(arg));
    }
    return sum;
}

// Orbit on the B1950 ecliptic, degrees and AU; Retrograde counts the longitudes the other way
// round (Phoebe: the mean longitude decreases).
struct TSaturnOrbit {
    Extended A, Ecc, Incl, Peri, Node, Lam;
    bool Retrograde = false;
};

TVector SaturnOrbitPosition(const TSaturnOrbit& O) {
    const Extended sign = O.Retrograde ? -1 : 1;
    const Extended M = DegToRad(sign * (O.Lam - O.Peri));
    const Extended E = Kepler(M, O.Ecc);
    Extended sE, cE;
    SinCosR(E, sE, cE);
    const Extended r = O.A * (1 - O.Ecc * cE);
    const Extended f = ArcTan2R(std::sqrt(1 - O.Ecc * O.Ecc) * sE, cE - O.Ecc);
    const Extended u = f + DegToRad(sign * (O.Peri - O.Node));
    Extended su, cu, sn, cn, si, ci;
    SinCosR(u, su, cu);
    SinCosR(DegToRad(O.Node), sn, cn);
    SinCosR(DegToRad(O.Incl), si, ci);
    return {r * (cn * cu - sn * su * ci), r * (sn * cu + cn * su * ci), r * su * si};
}

// Node and inclination (degrees) of Saturn's equator on the B1950 ecliptic, from the pole of
// PoleDirection (equatorial J2000.0) taken to the equator and ecliptic of B1950.
void SaturnEquatorB1950(Extended JD, Extended& Node, Extended& Incl) {
    static const TFrame toB1950Ecliptic = FrameOf([](TVector V) {
        TSpherical sph;
        PrecessBetween(V, 2451545.0L, B1950, V, sph);
        return EquatorialToEcliptic(V); // the state holds B1950 here
    });
    const TVector pole = toB1950Ecliptic.Apply(PoleDirection(5, JD));
    Node = ArcTan2Deg(pole.Y, pole.X) + 90;
    Incl = 90 - ArcTan2Deg(pole.Z, std::hypot(pole.X, pole.Y));
}

TVector SaturnInnerB1950(int32_t Number, Extended JD, const Extended* T, const Extended* Angles) {
    const TSaturnInner& s = SaturnInner[Number - SaturnFirstWithTheory];
    Extended oe, ie;
    SaturnEquatorB1950(JD, oe, ie);
    const Extended theta = s.Theta0 + s.ThetaRate * T[st_y1];
    const Extended P = s.P0 + s.PRate * T[st_y1];
    const Extended L = s.L0 + s.N * T[st_d1] + s.DL + SaturnSum(s.Theory, stg_L, Angles);
    // P, L and theta are broken longitudes: along the ecliptic to Saturn's equator node, then on.
    const Extended E = Kepler(DegToRad(L - P), s.Ecc);
    Extended sE, cE;
    SinCosR(E, sE, cE);
    const Extended r = s.A * (1 - s.Ecc * cE);
    const Extended f = ArcTan2R(std::sqrt(1 - s.Ecc * s.Ecc) * sE, cE - s.Ecc);
    const Extended u = f + DegToRad(P - theta);
    Extended su, cu, sN, cN, sg, cg;
    SinCosR(u, su, cu);
    SinCosR(DegToRad(theta - oe), sN, cN);
    SinCosR(DegToRad(s.Gamma), sg, cg);
    TVector v{r * (cN * cu - sN * su * cg), r * (sN * cu + cN * su * cg), r * su * sg};
    return TurnZ(TurnX(v, DegToRad(ie)), DegToRad(oe));
}

TSaturnOrbit RheaOrbit(const Extended* A) {
    const TSaturnConstants& C = SaturnConstants;
    const Extended esw = C.rhea_e_free * SinDeg(A[sa_rhea_p]) + C.rhea_e_forced * SinDeg(A[sa_rhea_wT]);
    const Extended ecw = C.rhea_e_free * CosDeg(A[sa_rhea_p]) + C.rhea_e_forced * CosDeg(A[sa_rhea_wT]);
    const Extended k = SaturnKappa * SinDeg(C.rhea_gamma0); // proper inclination, as an angle
    const Extended th0 = A[sa_rhea_th0], NT = A[sa_rhea_NT];
    TSaturnOrbit o;
    o.A = C.rhea_a;
    o.Ecc = std::sqrt(esw * esw + ecw * ecw);
    o.Peri = ArcTan2Deg(esw, ecw);
    o.Lam = A[sa_rhea_lam] + k * TanDeg(C.ie / 2) * SinDeg(th0);
    o.Incl = C.ie + C.rhea_di + k * CosDeg(th0) + C.rhea_c_NT * CosDeg(NT);
    o.Node = C.oe + C.rhea_dnode + (k * SinDeg(th0) + C.rhea_c_NT * SinDeg(NT)) / SinDeg(C.ie);
    return o;
}

TSaturnOrbit TitanOrbit(Extended* A) {
    const TSaturnConstants& C = SaturnConstants;
    const Extended k = SaturnKappa * SinDeg(C.titan_gamma0);
    const Extended th0 = A[sa_titan_th0];
    // Titan's Laplace plane, then the angles of Saturn's orbit on it.
    const Extended ia = C.ie + C.titan_di + k * CosDeg(th0);
    const Extended oa = C.oe + C.titan_dnode + k * SinDeg(th0) / SinDeg(C.ie);
    const Extended is = A[sa_titan_i_s], os = A[sa_titan_o_s];
    const Extended sis = SinDeg(is), cis = CosDeg(is), sia = SinDeg(ia), cia = CosDeg(ia);
    const Extended sdo = SinDeg(oa - os), cdo = CosDeg(oa - os);
    const Extended psi = ArcTan2Deg(sis * sdo, cis * sia - sis * cia * cdo);
    const Extended Theta = os + ArcTan2Deg(sia * sdo, cis * sia * cdo - sis * cia);
    A[sa_titan_Ls] = A[sa_titan_lam_s] - Theta;
    A[sa_titan_psi] = psi;
    A[sa_titan_g] = A[sa_titan_w_a] - oa - psi;
    TSaturnOrbit o;
    o.A = C.titan_a;
    o.Lam = A[sa_titan_lam] + k * TanDeg(C.ie / 2) * SinDeg(th0) + SaturnSum(sth_titan, stg_lam, A);
    o.Ecc = C.titan_e0 + SaturnSum(sth_titan, stg_e, A);
    o.Peri = A[sa_titan_w_a] + SaturnSum(sth_titan, stg_peri, A);
    o.Incl = ia + SaturnSum(sth_titan, stg_inc, A);
    o.Node = oa + SaturnSum(sth_titan, stg_node, A);
    return o;
}

TSaturnOrbit HyperionOrbit(const Extended* A) {
    const TSaturnConstants& C = SaturnConstants;
    TSaturnOrbit o;
    o.A = C.hyperion_a0 + SaturnSum(sth_hyperion, stg_a, A);
    o.Ecc = C.hyperion_e0 + SaturnSum(sth_hyperion, stg_e, A);
    o.Incl = C.ie + C.hyperion_di + SaturnSum(sth_hyperion, stg_inc, A);
    o.Node =
        C.oe + (C.hyperion_dnode + SaturnSum(sth_hyperion, stg_node_sin_i, A)) / SinDeg(C.ie + C.hyperion_di);
    o.Peri = A[sa_hyperion_peri] + SaturnSum(sth_hyperion, stg_peri, A);
    o.Lam = A[sa_hyperion_lam] + SaturnSum(sth_hyperion, stg_lam, A);
    return o;
}

TSaturnOrbit IapetusOrbit(Extended* A) {
    const Extended e0 = A[sa_iapetus_e0], i0 = A[sa_iapetus_i0], o0 = A[sa_iapetus_o0];
    const Extended w0 = A[sa_iapetus_w0], lam0 = A[sa_iapetus_lam0];
    A[sa_iapetus_l] = lam0 - w0;
    A[sa_iapetus_ls] = A[sa_iapetus_lam_s] - A[sa_iapetus_w_s];
    A[sa_iapetus_lt] = A[sa_iapetus_lam_t] - A[sa_iapetus_w_t];
    A[sa_iapetus_g] = w0 - o0 - A[sa_iapetus_theta];
    A[sa_iapetus_g1] = w0 - o0 - A[sa_iapetus_phi];
    A[sa_iapetus_gs] = A[sa_iapetus_w_s] - A[sa_iapetus_Th_s];
    A[sa_iapetus_gt] = A[sa_iapetus_w_t] - A[sa_iapetus_Ph_t];
    TSaturnOrbit o;
    // The divisors are the secular eccentricity and inclination.
    o.Peri = w0 + SaturnSum(sth_iapetus, stg_peri_e, A) / e0;
    o.Node = o0 + SaturnSum(sth_iapetus, stg_node_sin_i, A) / SinDeg(i0);
    o.A = SaturnConstants.iapetus_a0 * (1 + SaturnSum(sth_iapetus, stg_a_rel, A));
    o.Ecc = e0 + SaturnSum(sth_iapetus, stg_e, A);
    o.Incl = i0 + SaturnSum(sth_iapetus, stg_inc, A);
    o.Lam = lam0 + SaturnSum(sth_iapetus, stg_lam, A);
    return o;
}

TSaturnOrbit PhoebeOrbit(const Extended* A) {
    TSaturnOrbit o;
    o.A = SaturnConstants.phoebe_a;
    o.Ecc = SaturnConstants.phoebe_e;
    o.Lam = A[sa_phoebe_lam];
    o.Peri = A[sa_phoebe_peri];
    o.Incl = A[sa_phoebe_inc];
    o.Node = A[sa_phoebe_node];
    o.Retrograde = true;
    return o;
}

// ---- Uranus ----------------------------------------------------------------------------------

Extended UranusSum(TTermRange Range, const Extended* Args, bool Cos) {
    Extended sum = 0;
    for (int k = Range.First; k < Range.First + Range.Count; ++k) {
        const Extended arg = TermArgument(UranusTerms[k], Args);
        sum += UranusTerms[k].Amplitude * (Cos ? CosR(arg) : SinR(arg));
    }
    return sum;
}

void UranusComplexSum(TTermRange Range, const Extended* Args, Extended& Re, Extended& Im) {
    Re = 0;
    Im = 0;
    for (int k = Range.First; k < Range.First + Range.Count; ++k) {
        Extended s, c;
        SinCosR(TermArgument(UranusTerms[k], Args), s, c);
        Re += UranusTerms[k].Amplitude * c;
        Im += UranusTerms[k].Amplitude * s;
    }
}

// ---- Tables ----------------------------------------------------------------------------------

constexpr std::string_view JupiterNames[] = {"Io", "Europa", "Ganymede", "Callisto"};
constexpr std::string_view JupiterDesignations[] = {"J I", "J II", "J III", "J IV"};
constexpr std::string_view SaturnNames[] = {
    "Pan",     "Atlas",   "Prometheus", "Pandora", "Epimetheus", "Janus", "Mimas",    "Enceladus", "Tethys",
    "Telesto", "Calypso", "Dione",      "Helene",  "Rhea",       "Titan", "Hyperion", "Iapetus",   "Phoebe"};
constexpr std::string_view SaturnDesignations[] = {"S XVIII", "S XV", "S XVI", "S XVII", "S XI",   "S X",
                                                   "S I",     "S II", "S III", "S XIII", "S XIV",  "S IV",
                                                   "S XII",   "S V",  "S VI",  "S VII",  "S VIII", "S IX"};
constexpr std::string_view UranusNames[] = {"Miranda", "Ariel", "Umbriel", "Titania", "Oberon"};
constexpr std::string_view UranusDesignations[] = {"U V", "U I", "U II", "U III", "U IV"};

// Period (days), mass ratio, size (km), e, a (km), i (degrees).
constexpr TSatellitePhysicalData JupiterData[] = {
    {1.769137786L, 4.68e-5L, 3630, 0.004L, 422000, 0.04L},
    {3.551181041L, 2.52e-5L, 3138, 0.009L, 671000, 0.47L},
    {7.15455296L, 7.8e-5L, 5262, 0.002L, 1070000, 0.21L},
    {16.6890184L, 5.66e-5L, 4800, 0.007L, 1883000, 0.51L},
};
constexpr TSatellitePhysicalData SaturnData[] = {
    {0.575L, 0, 20, 0, 133583, 0},                        // Pan
    {0.602L, 0, 40, 0, 137670, 0.3L},                     // Atlas
    {0.613L, 0, 140, 0.003L, 139353, 0},                  // Prometheus
    {0.629L, 0, 110, 0.004L, 141700, 0},                  // Pandora
    {0.694L, 0, 140, 0.009L, 151422, 0.34L},              // Epimetheus
    {0.695L, 0, 220, 0.007L, 151472, 0.14L},              // Janus
    {0.942L, 8e-8L, 392, 0.202L, 185520, 1.53L},          // Mimas
    {1.371L, 1.3e-7L, 500, 0.00452L, 238020, 0},          // Enceladus
    {1.888L, 1.3e-6L, 1060, 0, 294660, 1.86L},            // Tethys
    {1.888L, 0, 34, 0, 294660, 1.86L},                    // Telesto
    {1.888L, 0, 34, 0, 294660, 1.86L},                    // Calypso
    {2.737L, 1.85e-6L, 1120, 0.00223L, 377400, 0.02L},    // Dione
    {2.737L, 0, 36, 0.00223L, 377400, 0.02L},             // Helene
    {4.517L, 4.4e-6L, 1530, 0.001L, 527040, 0.35L},       // Rhea
    {15.95L, 0.000238L, 5150, 0.029192L, 1221830, 0.33L}, // Titan
    {21.28L, 3e-8L, 410, 0.104L, 1481100, 0.43L},         // Hyperion
    {79.33L, 3.3e-6L, 1460, 0.02828L, 3561300, 14.72L},   // Iapetus
    {550.5L, 7e-10L, 220, 0.16326L, 12952000, 177},       // Phoebe
};
constexpr TSatellitePhysicalData UranusData[] = {
    {1.41347925L, 8e-7L, 240, 0.0027L, 129390, 4.2L},    {2.52037935L, 1.56e-5L, 579, 0.0034L, 191020, 0.3L},
    {4.1441772L, 1.35e-5L, 586, 0.005L, 266300, 0.36L},  {8.7058717L, 4.06e-5L, 790, 0.0022L, 435910, 0.14L},
    {13.4632389L, 3.47e-5L, 762, 0.0008L, 583520, 0.1L},
};

} // namespace

TVector JupiterSatelliteB1950(int32_t Number, Extended JD) {
    const int32_t i = Number - JupiterFirstSatellite;
    if (i < 0 || i > 3) return {};
    const Extended t = JD - 2443000.5L;
    Extended angles[JupiterAngleCount]; // radians
    for (int k = 0; k < JupiterAngleCount; ++k)
        angles[k] = DegToRad(std::fmod(JupiterAngles[k].Value + JupiterAngles[k].Rate * t, 360.0L));
    const TJupiterSeries& series = JupiterSeries[i];
    const Extended xi = JupiterSum(series.Xi, angles, true);
    const Extended nu = JupiterSum(series.Nu, angles, false); // radians
    // The latitude terms take the corrected longitude in place of the mean one.
    const Extended lambda = angles[ja_l1 + i] + nu;
    angles[ja_l1 + i] = lambda;
    const Extended zeta = JupiterSum(series.Zeta, angles, false);

    const Extended a = JupiterSemiMajorAxis[i];
    const Extended psi = angles[ja_psi];
    Extended s, c;
    SinCosR(lambda - psi, s, c);
    // X toward the node of Jupiter's equator on its orbit, Z toward Jupiter's north pole.
    TVector v{a * (1 + xi) * c, a * (1 + xi) * s, a * zeta};
    v = TurnX(v, DegToRad(JupiterEquatorIncl));
    v = TurnZ(v, psi - DegToRad(JupiterOrbitNode));
    v = TurnX(v, DegToRad(JupiterOrbitIncl));
    return TurnZ(v, DegToRad(JupiterOrbitNode));
}

TVector SaturnSatelliteB1950(int32_t Number, Extended JD) {
    if (Number < SaturnFirstWithTheory || Number > 167) return {};
    Extended T[SaturnTimeArgCount];
    SaturnTimeArguments(JD, T);
    Extended A[SaturnAngleCount] = {};
    for (int k = 0; k < SaturnLinearCount; ++k)
        A[k] = SaturnLinearAngle(k, T);
    switch (Number) {
    case 163:
        return SaturnOrbitPosition(RheaOrbit(A));
    case 164:
        return SaturnOrbitPosition(TitanOrbit(A));
    case 165:
        return SaturnOrbitPosition(HyperionOrbit(A));
    case 166:
        return SaturnOrbitPosition(IapetusOrbit(A));
    case 167:
        return SaturnOrbitPosition(PhoebeOrbit(A));
    default:
        return SaturnInnerB1950(Number, JD, T, A);
    }
}

TVector UranusSatelliteB1950(int32_t Number, Extended JD) {
    const int32_t i = Number - UranusFirstSatellite;
    if (i < 0 || i > 4) return {};
    const TUranusConstants& C = UranusConstants;
    const TUranusSatellite& s = UranusSatellites[i];
    const Extended t = JD - C.T0;
    // Fundamental arguments AN, AE, AI; the mode frequencies are in degrees per Julian year.
    Extended args[15];
    const Extended perYear = DegToRad(1) / C.DaysPerYear;
    for (int j = 0; j < 5; ++j) {
        args[j] = std::fmod(C.FQN[j] * t + C.PHN[j], TwoPi);
        args[5 + j] = std::fmod(C.FQE[j] * perYear * t + C.PHE[j], TwoPi);
        args[10 + j] = std::fmod(C.FQI[j] * perYear * t + C.PHI[j], TwoPi);
    }
    const Extended n = s.N0 + UranusSum(s.N, args, true); // rad/day
    const Extended L = std::fmod(s.L0 + s.L1 * t, TwoPi) + UranusSum(s.L, args, false);
    Extended k, h, q, p;
    UranusComplexSum(s.Z, args, k, h);    // e exp(i varpi)
    UranusComplexSum(s.Zeta, args, q, p); // sin(I/2) exp(i Omega)
    // Semi-major axis from the theory's own mean motion of the date (Kepler's third law).
    const Extended a = Power(s.RMU * C.SecondsPerDay * C.SecondsPerDay / (n * n), 1.0L / 3);

    // Eccentric longitude F from L = F - k sin F + h cos F; e < 0.006.
    Extended F = L;
    for (int it = 0; it < 4; ++it) {
        Extended sF, cF;
        SinCosR(F, sF, cF);
        F -= (F - k * sF + h * cF - L) / (1 - k * cF - h * sF);
    }
    Extended sF, cF;
    SinCosR(F, sF, cF);
    const Extended phi = std::sqrt(1 - k * k - h * h);
    const Extended psi = 1 / (1 + phi);
    const Extended rs = h * cF - k * sF;
    const Extended X1 = a * (cF - k - psi * h * rs);
    const Extended Y1 = a * (sF - h + psi * k * rs);
    const Extended c = std::sqrt(1 - q * q - p * p); // cos(I/2)
    const Extended x = (1 - 2 * p * p) * X1 + 2 * p * q * Y1;
    const Extended y = 2 * p * q * X1 + (1 - 2 * q * q) * Y1;
    const Extended z = 2 * c * (q * Y1 - p * X1);

    // Uranian frame to the B1950 equator: z toward the pole (Alf, Del), x along the B1950 equator
    // at right ascension Alf - 90 degrees.
    Extended sa, ca, sd, cd;
    SinCosR(DegToRad(C.Alf), sa, ca);
    SinCosR(DegToRad(C.Del), sd, cd);
    const TVector v{sa * x + ca * sd * y + ca * cd * z, -ca * x + sa * sd * y + sa * cd * z,
                    -cd * y + sd * z};
    return VecScale(v, 1 / C.KmPerAU);
}

// A number without a theory gives the zero vector from the theory, which the reduction keeps;
// the obliquity state ends at JD 2451544.5 either way.
TVector JupiterSatellitePosition(int32_t Number, Extended JD) {
    return ReduceFromB1950(JupiterSatelliteB1950(Number, JD), true);
}

TVector SaturnSatellitePosition(int32_t Number, Extended JD) {
    return ReduceFromB1950(SaturnSatelliteB1950(Number, JD), true);
}

TVector UranusSatellitePosition(int32_t Number, Extended JD) {
    return ReduceFromB1950(UranusSatelliteB1950(Number, JD), false);
}

std::span<const std::string_view> SatelliteNames(int32_t Planet) {
    switch (Planet) {
    case 4:
        return JupiterNames;
    case 5:
        return SaturnNames;
    case 6:
        return UranusNames;
    default:
        return {};
    }
}

std::span<const std::string_view> SatelliteDesignations(int32_t Planet) {
    switch (Planet) {
    case 4:
        return JupiterDesignations;
    case 5:
        return SaturnDesignations;
    case 6:
        return UranusDesignations;
    default:
        return {};
    }
}

std::span<const TSatellitePhysicalData> SatellitePhysicalData(int32_t Planet) {
    switch (Planet) {
    case 4:
        return JupiterData;
    case 5:
        return SaturnData;
    case 6:
        return UranusData;
    default:
        return {};
    }
}
