// Evaluation of the VSOP87A series. Each term A cos(B + C T) is split into
// (A cos B) cos(C T) - (A sin B) sin(C T), so that cos(C T) and sin(C T) are computed once per
// distinct frequency of a body (about a quarter of the terms) and shared by all its series and
// coordinates. The argument C T is formed and reduced to a quarter turn in long double; the small
// remainder then goes through double-precision polynomials, whose error (1e-16) is far below the
// series' own precision; the long double sine of the C library is some ten times slower and would
// dominate the whole evaluation. The per-term products and the sums are long double.

#include "Vsop87Tables.h"
#include "plan404_core.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <unordered_map>
#include <vector>

namespace plan404 {

namespace {

static_assert(std::numeric_limits<long double>::digits == 64,
              "the reduction relies on the 80-bit extended format");

constexpr Extended DaysPerMillennium = 365250.0L;
constexpr Extended TwoOverPi = 0.636619772367581343075535053490057448L;
// pi/2 in two parts (Cody and Waite): the first has 41 significant bits, so n times it is exact
// for the n < 2^23 of any argument below 1.3e7 rad (the series reach 3e6 over JD 0..4e6).
constexpr Extended HalfPiHigh = 1.5707963267950617591850459575653076171875L;
constexpr Extended HalfPiLow = -1.6513995372426592555617508891530031244709e-13L;
// Adding and removing 1.5 * 2^63 rounds an extended real to an integer, which is then the low
// bits of the significand; cheaper than a conversion that switches the x87 rounding mode.
constexpr Extended RoundingShift = 13835058055282163712.0L;

// Sine and cosine of X, reduced in long double; kernels of fdlibm (k_sin.c, k_cos.c).
inline void FastSinCos(Extended X, double& S, double& C) {
    const Extended shifted = X * TwoOverPi + RoundingShift;
    uint64_t bits;
    std::memcpy(&bits, &shifted, sizeof bits);
    const Extended n = shifted - RoundingShift;
    const double r = static_cast<double>((X - n * HalfPiHigh) - n * HalfPiLow); // |r| <= pi/4
    const double z = r * r;
    const double s =
        r + r * z *
                (-1.66666666666666324348e-01 +
                 z * (8.33333333332248946124e-03 +
                      z * (-1.98412698298579493134e-04 +
                           z * (2.75573137070700676789e-06 +
                                z * (-2.50507602534068634195e-08 + z * 1.58969099521155010221e-10)))));
    const double c =
        1.0 - 0.5 * z +
        z * z *
            (4.16666666666666019037e-02 +
             z * (-1.38888888888741095749e-03 +
                  z * (2.48015872894767294178e-05 +
                       z * (-2.75573143513906633035e-07 +
                            z * (2.08757232129817482790e-09 + z * -1.13596475577881948265e-11)))));
    switch (bits & 3) {
    case 0:
        S = s;
        C = c;
        break;
    case 1:
        S = c;
        C = -s;
        break;
    case 2:
        S = -s;
        C = -c;
        break;
    default:
        S = -c;
        C = s;
        break;
    }
}

// A cos B and A sin B are formed in long double and kept as doubles (relative error 1e-16,
// 3e-15 au on the largest term): half the memory traffic of extended reals.
struct TPreparedTerm {
    double ACosB, ASinB;
    uint32_t Freq;
};

struct TPreparedSeries {
    int32_t Coord, Alpha, First, Count;
};

struct TPreparedBody {
    std::vector<Extended> Freqs;
    std::vector<TPreparedTerm> Terms;
    std::vector<TPreparedSeries> Series;

    explicit TPreparedBody(const TVsopTable& Table) {
        std::unordered_map<long double, uint32_t> index;
        Terms.reserve(Table.TermCount);
        for (int32_t s = 0; s < Table.SeriesCount; ++s) {
            const TVsopSeries& src = Table.Series[s];
            Series.push_back({src.Coord - 1, src.Alpha, static_cast<int32_t>(Terms.size()), src.Count});
            // Smallest terms first: they are stored largest first.
            for (int32_t t = src.First + src.Count - 1; t >= src.First; --t) {
                const long double* term = Table.Terms[t];
                auto [it, added] = index.try_emplace(term[2], static_cast<uint32_t>(Freqs.size()));
                if (added) Freqs.push_back(term[2]);
                Terms.push_back({static_cast<double>(term[0] * std::cos(term[1])),
                                 static_cast<double>(term[0] * std::sin(term[1])), it->second});
            }
        }
    }
};

const TPreparedBody& Prepared(TVsopBody Body) {
    // Built on first use of each body; static initialisation is thread-safe.
    switch (Body) {
    case TVsopBody::Mercury: {
        static const TPreparedBody b(Vsop87aMercury);
        return b;
    }
    case TVsopBody::Venus: {
        static const TPreparedBody b(Vsop87aVenus);
        return b;
    }
    case TVsopBody::Earth: {
        static const TPreparedBody b(Vsop87aEarth);
        return b;
    }
    case TVsopBody::EarthMoonBarycentre: {
        static const TPreparedBody b(Vsop87aEmb);
        return b;
    }
    case TVsopBody::Mars: {
        static const TPreparedBody b(Vsop87aMars);
        return b;
    }
    case TVsopBody::Jupiter: {
        static const TPreparedBody b(Vsop87aJupiter);
        return b;
    }
    case TVsopBody::Saturn: {
        static const TPreparedBody b(Vsop87aSaturn);
        return b;
    }
    case TVsopBody::Uranus: {
        static const TPreparedBody b(Vsop87aUranus);
        return b;
    }
    case TVsopBody::Neptune:
        break;
    }
    static const TPreparedBody b(Vsop87aNeptune);
    return b;
}

} // namespace

const Extended Vsop87ToFk5[3][3] = {
    {1.000000000000L, 0.000000440360L, -0.000000190919L},
    {-0.000000479966L, 0.917482137087L, -0.397776982902L},
    {0.000000000000L, 0.397776982902L, 0.917482137087L},
};

TVector Vsop87ToEquator(TVector E) {
    const auto& m = Vsop87ToFk5;
    return {m[0][0] * E.X + m[0][1] * E.Y + m[0][2] * E.Z, m[1][0] * E.X + m[1][1] * E.Y + m[1][2] * E.Z,
            m[2][0] * E.X + m[2][1] * E.Y + m[2][2] * E.Z};
}

bool Vsop87aEcliptic(TVsopBody Body, Extended JD, TVector& Position, TVector* Velocity) {
    if (static_cast<int32_t>(Body) < 0 ||
        static_cast<int32_t>(Body) > static_cast<int32_t>(TVsopBody::Neptune)) {
        Position = {};
        if (Velocity) *Velocity = {};
        return false;
    }
    const TPreparedBody& body = Prepared(Body);
    const Extended T = (JD - J2000) / DaysPerMillennium;

    thread_local std::vector<double> cosines, sines;
    const size_t n = body.Freqs.size();
    cosines.resize(n);
    sines.resize(n);
    for (size_t f = 0; f < n; ++f)
        FastSinCos(body.Freqs[f] * T, sines[f], cosines[f]);

    // Value and T-derivative of each coordinate's polynomial in T (coefficients are the sums).
    Extended value[3][6] = {}, rate[3][6] = {};
    const bool wantRate = Velocity != nullptr;
    for (const TPreparedSeries& s : body.Series) {
        const TPreparedTerm* term = body.Terms.data() + s.First;
        Extended sum = 0, dsum = 0;
        if (wantRate) {
            for (int32_t i = 0; i < s.Count; ++i, ++term) {
                const Extended c = cosines[term->Freq], sn = sines[term->Freq];
                const Extended ac = term->ACosB, as = term->ASinB;
                sum += ac * c - as * sn;
                dsum -= body.Freqs[term->Freq] * (as * c + ac * sn);
            }
        } else {
            for (int32_t i = 0; i < s.Count; ++i, ++term)
                sum += static_cast<Extended>(term->ACosB) * cosines[term->Freq] -
                       static_cast<Extended>(term->ASinB) * sines[term->Freq];
        }
        value[s.Coord][s.Alpha] = sum;
        rate[s.Coord][s.Alpha] = dsum;
    }

    Extended pos[3], vel[3];
    for (int c = 0; c < 3; ++c) {
        Extended p = 0, v = 0;
        for (int a = 5; a >= 0; --a) {
            v = v * T + rate[c][a] + (a < 5 ? (a + 1) * value[c][a + 1] : 0);
            p = p * T + value[c][a];
        }
        pos[c] = p;
        vel[c] = v / DaysPerMillennium;
    }
    Position = {pos[0], pos[1], pos[2]};
    if (Velocity) *Velocity = {vel[0], vel[1], vel[2]};
    return true;
}

} // namespace plan404
