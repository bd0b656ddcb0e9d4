// Evaluation of the VSOP87A series. Each term A cos(B + C T) is split into
// (A cos B) cos(C T) - (A sin B) sin(C T), so that cos(C T) and sin(C T) are computed once per
// distinct frequency of a body (about a quarter of the terms) and shared by all its series and
// coordinates. The argument C T is formed and reduced in long double; the reduced angle then goes
// to the double sincos, whose error (1e-16) is far below the series' own precision and which is
// an order of magnitude faster than the long double one. The sums are kept in long double.

#include "plan404_core.h"
#include "Vsop87Tables.h"

#include <cmath>
#include <unordered_map>
#include <vector>

namespace plan404 {

namespace {

constexpr Extended DaysPerMillennium = 365250.0L;
constexpr Extended InvTwoPi = 0.159154943091895335768883763372514362L;
constexpr Extended TwoPiL = 6.28318530717958647692528676655900577L;

struct TPreparedTerm {
    Extended ACosB, ASinB;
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
                if (added)
                    Freqs.push_back(term[2]);
                Terms.push_back({term[0] * std::cos(term[1]), term[0] * std::sin(term[1]), it->second});
            }
        }
    }
};

const TPreparedBody& Prepared(TVsopBody Body) {
    // Built on first use of each body; static initialisation is thread-safe.
    switch (Body) {
    case TVsopBody::Mercury: { static const TPreparedBody b(Vsop87aMercury); return b; }
    case TVsopBody::Venus: { static const TPreparedBody b(Vsop87aVenus); return b; }
    case TVsopBody::Earth: { static const TPreparedBody b(Vsop87aEarth); return b; }
    case TVsopBody::EarthMoonBarycentre: { static const TPreparedBody b(Vsop87aEmb); return b; }
    case TVsopBody::Mars: { static const TPreparedBody b(Vsop87aMars); return b; }
    case TVsopBody::Jupiter: { static const TPreparedBody b(Vsop87aJupiter); return b; }
    case TVsopBody::Saturn: { static const TPreparedBody b(Vsop87aSaturn); return b; }
    case TVsopBody::Uranus: { static const TPreparedBody b(Vsop87aUranus); return b; }
    case TVsopBody::Neptune: break;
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
    return {m[0][0] * E.X + m[0][1] * E.Y + m[0][2] * E.Z,
            m[1][0] * E.X + m[1][1] * E.Y + m[1][2] * E.Z,
            m[2][0] * E.X + m[2][1] * E.Y + m[2][2] * E.Z};
}

bool Vsop87aEcliptic(TVsopBody Body, Extended JD, TVector& Position, TVector* Velocity) {
    if (static_cast<int32_t>(Body) < 0 || static_cast<int32_t>(Body) > static_cast<int32_t>(TVsopBody::Neptune)) {
        Position = {};
        if (Velocity)
            *Velocity = {};
        return false;
    }
    const TPreparedBody& body = Prepared(Body);
    const Extended T = (JD - J2000) / DaysPerMillennium;

    thread_local std::vector<double> cosines, sines;
    const size_t n = body.Freqs.size();
    cosines.resize(n);
    sines.resize(n);
    for (size_t f = 0; f < n; ++f) {
        Extended arg = body.Freqs[f] * T;
        arg -= static_cast<Extended>(static_cast<int64_t>(arg * InvTwoPi)) * TwoPiL;
        sincos(static_cast<double>(arg), &sines[f], &cosines[f]);
    }

    // Value and T-derivative of each coordinate's polynomial in T (coefficients are the sums).
    Extended value[3][6] = {}, rate[3][6] = {};
    const bool wantRate = Velocity != nullptr;
    for (const TPreparedSeries& s : body.Series) {
        const TPreparedTerm* term = body.Terms.data() + s.First;
        Extended sum = 0, dsum = 0;
        if (wantRate) {
            for (int32_t i = 0; i < s.Count; ++i, ++term) {
                const Extended c = cosines[term->Freq], sn = sines[term->Freq];
                sum += term->ACosB * c - term->ASinB * sn;
                dsum -= body.Freqs[term->Freq] * (term->ASinB * c + term->ACosB * sn);
            }
        } else {
            for (int32_t i = 0; i < s.Count; ++i, ++term)
                sum += term->ACosB * cosines[term->Freq] - term->ASinB * sines[term->Freq];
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
    if (Velocity)
        *Velocity = {vel[0], vel[1], vel[2]};
    return true;
}

} // namespace plan404
