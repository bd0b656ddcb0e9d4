// Satellites of Jupiter, Saturn and Uranus: each theory against published reference vectors,
// the reduction to the ecliptic of J2000 against ERFA, and the tables.
#include "satellites.h"

#include "Obliquity.h"

#include <erfa.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

namespace {

// One reference row holds a satellite number, a Julian day and a planetocentric vector. The units
// follow the table: AU in the first two tables and km in UranusExample.
struct TReference {
    int32_t Number;
    Extended JD;
    Extended X, Y, Z;
};

// Planetocentric B1950-ecliptic vectors (AU) of the Explanatory Supplement's theories (Jupiter:
// abridged Lieske theory with its longitude correction in radians; Saturn: Telesto, Calypso and
// Helene on their primaries' theories at +60, -60, +60 degrees; Phoebe retrograde), computed with
// the book's fixed equator of Saturn (node 168.8387, inclination 28.0653 degrees).
const TReference JupiterSaturnReference[] = {
    {140, 2415020.5, -0.0011958609419283287, -0.0025635621866107192, -0.00010883881673287651},
    {141, 2415020.5, -0.0038767721260116808, 0.0022547201470065666, 4.699100861594674e-07},
    {142, 2415020.5, -0.0069612370858559555, -0.0017026465191174098, -0.00017006687978817818},
    {143, 2415020.5, -0.0052096043593247605, -0.011368374803579993, -0.00042594387888026416},
    {156, 2415020.5, 0.00034637865316248655, -0.0010963843317299987, 0.00052405940117923589},
    {157, 2415020.5, 0.0012483168962381063, -0.00092476926670892619, 0.00035524262674253501},
    {158, 2415020.5, -8.8601370229329508e-05, 0.0017584908836416726, -0.00088472019063869176},
    {159, 2415020.5, -0.0017393829392112945, 0.00089263563027667256, -0.0002443836770759967},
    {160, 2415020.5, 0.0016509877906308208, 0.0008654297623154829, -0.00064014476831011772},
    {161, 2415020.5, -0.00043841623576179053, -0.002185298200084995, 0.0011883488409503793},
    {162, 2415020.5, 0.0019234163900356729, -0.0015269730846421976, 0.00060147969402027423},
    {163, 2415020.5, -0.0028152767288329695, 0.0019947977612482168, -0.00072957163709638589},
    {164, 2415020.5, 0.0020656573687074841, -0.0068893883060939095, 0.0033418623364747423},
    {165, 2415020.5, -0.0097256946232215473, -0.0031617601767987072, 0.0024524709117307092},
    {166, 2415020.5, 0.0061260306090606103, 0.021734247073349235, -0.0069360308060946521},
    {167, 2415020.5, 0.079506291941376317, -1.2849138828374861e-05, -0.0070154834090721489},
    {140, 2448972.50068, 0.0026945489170492813, -0.00086718381781254739, 1.1784661406648296e-05},
    {141, 2448972.50068, 0.0017732810307825582, 0.0041230933236619544, 0.00018220348001364106},
    {142, 2448972.50068, 0.0068334894522446574, 0.0021364541085093806, 0.00014925043635602138},
    {143, 2448972.50068, 0.01110004745398018, 0.0057690296960528561, 0.00033614202688964339},
    {156, 2448972.50068, -3.4167077092258101e-05, 0.0011299649633033449, -0.00054883268969886775},
    {157, 2448972.50068, -0.0014255257115068335, 0.00065493604287276356, -0.00019536901337593223},
    {158, 2448972.50068, 0.00078562259902618817, 0.0015487059570686809, -0.00093086712076787318},
    {159, 2448972.50068, -0.0011648477177914241, 0.0014419547629139851, -0.00066898581761352504},
    {160, 2448972.50068, 0.0019500149851170243, 0.00010608888694150641, -0.00026147077117821507},
    {161, 2448972.50068, 0.0022517481938426121, -0.0010972923617103066, 0.00034250634038637655},
    {162, 2448972.50068, 0.0021016593528355005, 0.0011397774200779891, -0.00081168654606617009},
    {163, 2448972.50068, 0.0032995135459661326, 0.00091530766200836856, -0.00082335223693401913},
    {164, 2448972.50068, 0.0074528686789023689, 0.0022275253733674083, -0.0019274442990314831},
    {165, 2448972.50068, -0.0010691117659967521, 0.0082226353954328694, -0.004029497307169185},
    {166, 2448972.50068, 0.0089894910011273071, 0.020585212924257159, -0.0067244378091596219},
    {167, 2448972.50068, -0.0067613491380958957, 0.10008945865627024, 0.0086909353639671102},
    {140, 2451545.0, 0.0026823640654397274, 0.0008315451387932107, 7.0754070168984156e-05},
    {141, 2451545.0, -0.003780810158784655, -0.0023337867668585264, -0.00011804240155453476},
    {142, 2451545.0, -0.0055454120843832283, -0.0045142193854126288, -0.00022873367730032453},
    {143, 2451545.0, 0.0023231665510167073, 0.012354293250161894, 0.00042895573034742204},
    {156, 2451545.0, 0.00098340489361747191, -0.000680221319760121, 0.00026734919343681795},
    {157, 2451545.0, 0.0010702659971019821, -0.0010726994621591487, 0.00045107332313134625},
    {158, 2451545.0, 0.0014355768684631478, -0.0012653199392063568, 0.00047203700236150787},
    {159, 2451545.0, 0.0018749176539863501, 0.00043077402807147693, -0.0004293525777668453},
    {160, 2451545.0, -0.00043872149730742993, -0.0016964523214551596, 0.00090149908996066982},
    {161, 2451545.0, 0.0015051259931323007, -0.0018520333557703373, 0.00081235341188250633},
    {162, 2451545.0, 0.0024905347557626079, 0.0001671747576570594, -0.0003458504842700772},
    {163, 2451545.0, -0.0035088514416672413, 3.7123581802755424e-05, 0.000364006984460052},
    {164, 2451545.0, -0.0062646600097849324, 0.005203175376354151, -0.0020263936071445452},
    {165, 2451545.0, 0.0013249355871513011, 0.0084508621419453391, -0.0043851571220388363},
    {166, 2451545.0, -0.019219690183456182, -0.013293601201140802, 0.0070244476580912383},
    {167, 2451545.0, -0.078104655447045479, -0.020813546699782703, 0.005059190319473118},
    {140, 2460000.5, -0.00281815140118613, 0.00010682940538325037, -3.9735399009793479e-05},
    {141, 2460000.5, -0.003088039182130129, -0.0032881034440136311, -0.00018525997308432743},
    {142, 2460000.5, -0.0067278679265588082, 0.0024802820057402992, -2.5245075984137188e-06},
    {143, 2460000.5, 0.008388037135816229, -0.0093093831982247344, -0.00017455963623242701},
    {156, 2460000.5, 0.00033101088982597567, -0.0010892308105080874, 0.00055416011295799587},
    {157, 2460000.5, 0.0003360758143080906, -0.001382386840214042, 0.00068942547803116892},
    {158, 2460000.5, 0.0016424596132849781, -0.001022666133378322, 0.00037434590711137218},
    {159, 2460000.5, 0.0017488719895661067, 0.00069924756350348851, -0.00057854187586200544},
    {160, 2460000.5, -0.00010650727318338053, -0.0017220734378345245, 0.00095298573216924466},
    {161, 2460000.5, -0.00046568442943343657, 0.0022194891911780346, -0.001112640418435417},
    {162, 2460000.5, -0.0023734851067007687, 0.00084884948438790266, -0.00019769389541091534},
    {163, 2460000.5, 0.00051847443708354373, 0.0030644858384351031, -0.0016628645746816859},
    {164, 2460000.5, -0.0048042535229729866, -0.0057436452395963865, 0.0034645439770254376},
    {165, 2460000.5, -0.0098367221011214177, -0.0017240706059778606, 0.0018530281079328843},
    {166, 2460000.5, 0.0072664618795010927, 0.021373172117330905, -0.0063786423899560721},
    {167, 2460000.5, 0.01327377911510022, 0.099336068311323231, 0.0096110203554484307},
};

// GUST86, Uranus-centred, B1950 equator (AU of 149597870 km), from the IMCCE distribution.
const TReference UranusReference[] = {
    {170, 2433282.5, 4.6613166576485790e-04, 6.2234023320918223e-05, -7.2966375109403264e-04},
    {171, 2433282.5, 8.9490090632494642e-04, 3.6275885813640742e-05, -9.0752376281119900e-04},
    {172, 2433282.5, -1.4281314965685029e-03, 5.8728934710028163e-04, -8.8878215073974281e-04},
    {173, 2433282.5, -2.7119726929877588e-03, 3.6276701592647157e-04, 1.0267884471569040e-03},
    {174, 2433282.5, 3.8024015571744866e-03, -8.4891426266671117e-04, -1.8490636549473027e-04},
    {170, 2444239.5, 8.1762880006857437e-04, -2.2142899874007848e-04, 1.8677434884039896e-04},
    {171, 2444239.5, -1.2354713713142551e-03, 3.0972158966859775e-04, -5.1870468276322256e-05},
    {172, 2444239.5, -1.0534793494124920e-03, 6.1058093365647776e-04, -1.2880112213469630e-03},
    {173, 2444239.5, 1.9848220760943619e-03, 1.1065467753550383e-04, -2.1238719397551186e-03},
    {174, 2444239.5, 2.1251140231180478e-03, -1.3245634171691293e-03, 2.9847425278790238e-03},
    {170, 2451545.0, -6.9684143564136024e-04, 2.4062973632454186e-04, -4.5722748900092405e-04},
    {171, 2451545.0, 1.1704947858962320e-03, -1.4164432997420442e-04, -4.9319457397924008e-04},
    {172, 2451545.0, 6.6209150960185666e-04, 2.9478057338916999e-04, -1.6235708599904000e-03},
    {173, 2451545.0, -4.2736728873127262e-04, 8.6151565246460414e-04, -2.7511521133402141e-03},
    {174, 2451545.0, -3.7388275213860347e-03, 1.0109912672024660e-03, -4.6662478073459656e-04},
    {170, 3912515.5, 6.2925173386642341e-04, 1.4252902505226221e-05, -5.9745343871647337e-04},
    {171, 3912515.5, 1.1495128140479936e-03, -1.2357311725563793e-04, -5.4123750222335998e-04},
    {172, 3912515.5, 1.7120143171807140e-03, -4.6060172451773985e-04, 1.9189082240594172e-04},
    {173, 3912515.5, 1.8894123606008517e-06, -7.7642914653217520e-04, 2.8131233680041834e-03},
    {174, 3912515.5, 3.6952426692355086e-03, -5.7504353008261053e-04, -1.1060776155513302e-03},
};

// The example printout shipped with the GUST86 distribution (km, B1950 equator); its times were
// stepped by adding 1/24 day, and the figures are rounded to 0.001 km.
const TReference UranusExample[] = {
    {170, 2449909.0833333335, 123566.483, -19000.705, -34625.500},
    {170, 2449909.1250000000, 116776.465, -9655.903, -55704.358},
    {170, 2449909.1666666665, 105982.316, 19.985, -74873.280},
    {170, 2449909.2083333335, 91555.784, 9695.167, -91476.172},
    {170, 2449909.2500000000, 73992.936, 19038.200, -104945.647},
    {170, 2449909.2916666665, 53896.826, 27729.395, -114822.372},
    {170, 2449909.3333333335, 31956.557, 35471.760, -120770.577},
    {170, 2449909.3750000000, 8923.476, 42001.117, -122589.263},
    {170, 2449909.4166666665, -14414.641, 47095.049, -120218.736},
    {170, 2449909.4583333335, -37260.517, 50580.373, -113742.309},
    {171, 2449909.0833333335, 184904.768, -47229.606, 12098.220},
    {171, 2449909.1250000000, 186368.403, -42290.739, -7012.500},
    {171, 2449909.1666666665, 185832.508, -36898.147, -26047.954},
    {171, 2449909.2083333335, 183303.072, -31109.736, -44803.937},
    {171, 2449909.2500000000, 178807.365, -24987.628, -63079.270},
    {171, 2449909.2916666665, 172393.643, -18597.499, -80677.916},
    {171, 2449909.3333333335, 164130.639, -12007.891, -97411.061},
    {171, 2449909.3750000000, 154106.838, -5289.483, -113099.105},
    {171, 2449909.4166666665, 142429.547, 1485.656, -127573.569},
    {171, 2449909.4583333335, 129223.772, 8244.825, -140678.879},
    {172, 2449909.0833333335, -239231.405, 79673.496, -81304.484},
    {172, 2449909.1250000000, -244947.486, 76695.011, -65719.487},
    {172, 2449909.1666666665, -249675.017, 73407.039, -49869.392},
    {172, 2449909.2083333335, -253395.200, 69822.932, -33818.222},
    {172, 2449909.2500000000, -256093.358, 65957.242, -17630.780},
    {172, 2449909.2916666665, -257758.991, 61825.657, -1372.376},
    {172, 2449909.3333333335, -258385.813, 57444.937, 14891.444},
    {172, 2449909.3750000000, -257971.768, 52832.839, 31095.170},
    {172, 2449909.4166666665, -256519.031, 48008.041, 47173.604},
    {172, 2449909.4583333335, -254033.994, 42990.068, 63062.120},
    {173, 2449909.0833333335, -280128.779, 149463.486, -299251.829},
    {173, 2449909.1250000000, -289642.933, 149245.644, -290221.835},
    {173, 2449909.1666666665, -298895.308, 148892.894, -280929.464},
    {173, 2449909.2083333335, -307877.610, 148405.587, -271383.178},
    {173, 2449909.2500000000, -316581.792, 147784.198, -261591.664},
    {173, 2449909.2916666665, -325000.060, 147029.321, -251563.827},
    {173, 2449909.3333333335, -333124.885, 146141.670, -241308.778},
    {173, 2449909.3750000000, -340949.002, 145122.080, -230835.833},
    {173, 2449909.4166666665, -348465.423, 143971.502, -220154.495},
    {173, 2449909.4583333335, -355667.440, 142691.006, -209274.456},
    {174, 2449909.0833333335, 551394.040, -158776.220, 104088.772},
    {174, 2449909.1250000000, 554001.114, -156422.593, 93294.441},
    {174, 2449909.1666666665, 556398.400, -154009.751, 82464.851},
    {174, 2449909.2083333335, 558585.001, -151538.611, 71604.106},
    {174, 2449909.2500000000, 560560.102, -149010.114, 60716.321},
    {174, 2449909.2916666665, 562322.966, -146425.219, 49805.621},
    {174, 2449909.3333333335, 563872.939, -143784.908, 38876.137},
    {174, 2449909.3750000000, 565209.447, -141090.185, 27932.008},
    {174, 2449909.4166666665, 566331.998, -138342.073, 16977.378},
    {174, 2449909.4583333335, 567240.179, -135541.615, 6016.392},
};

// Dispatches on number ranges, testing the highest group first because each test is only a lower
// bound. Any number below SaturnFirstSatellite therefore reaches the Jupiter theory, which must
// reject numbers it has no theory for. The result is the theory's raw B1950 vector.
TVector Theory(int32_t Number, Extended JD) {
    if (Number >= UranusFirstSatellite) return UranusSatelliteB1950(Number, JD);
    if (Number >= SaturnFirstSatellite) return SaturnSatelliteB1950(Number, JD);
    return JupiterSatelliteB1950(Number, JD);
}

// Uses the same highest-first dispatch as Theory, but calls the functions that return the reduced
// vector. The tests compare that vector with ErfaFromB1950, and after each call Obliquity.JD must
// read 2451544.5.
TVector Position(int32_t Number, Extended JD) {
    if (Number >= UranusFirstSatellite) return UranusSatellitePosition(Number, JD);
    if (Number >= SaturnFirstSatellite) return SaturnSatellitePosition(Number, JD);
    return JupiterSatellitePosition(Number, JD);
}

// Euclidean distance between a computed vector and a row, in that row's units.
Extended Distance(const TVector& A, const TReference& R) {
    return VecLength(VecSub(A, TVector{R.X, R.Y, R.Z}));
}

// Text attached to failed expectations so that a miss names the satellite and the date.
std::string Label(const TReference& R) {
    return "satellite " + std::to_string(R.Number) + " at JD " + std::to_string(static_cast<double>(R.JD));
}

// A B1950 vector (ecliptic or equator) on the ecliptic and equinox of JD 2451544.5, through the
// IAU 1976 precession and 1980 obliquity of ERFA.
TVector ErfaFromB1950(TVector V, bool Ecliptic) {
    // Both dates go to ERFA in its two-part form, with a zero second part.
    const double b1950 = 2433282.5, target = 2451544.5;
    double v[3] = {double(V.X), double(V.Y), double(V.Z)};
    // An ecliptic input is first turned about X by minus the B1950 obliquity, which puts it on the
    // B1950 equator that the precession matrices act on.
    if (Ecliptic) {
        double r[3][3];
        eraIr(r);
        eraRx(-eraObl80(b1950, 0), r);
        eraRxp(r, v, v);
    }
    double pb[3][3], pt[3][3], back[3][3];
    // eraPmat76 gives the matrix from the J2000 mean equator to the mean equator of the date. Its
    // transpose for B1950 therefore carries the vector back to J2000, and the target matrix then
    // carries it forward.
    eraPmat76(b1950, 0, pb);
    eraPmat76(target, 0, pt);
    eraTrxp(pb, v, v); // to J2000
    eraRxp(pt, v, v);
    // The final turn by the target date's obliquity puts the vector on that date's ecliptic,
    // matching the frame the reduced positions use.
    eraIr(back);
    eraRx(eraObl80(target, 0), back);
    eraRxp(back, v, v);
    return {v[0], v[1], v[2]};
}

} // namespace

TEST(Satellites, TheoriesReproduceReferenceVectors) {
    for (const TReference& r : JupiterSaturnReference) {
        // Saturn's inner group takes its equator from the program's pole of Saturn, a few hundredths
        // of a degree from the book's; everything else must agree to rounding.
        const bool inner = r.Number >= 156 && r.Number <= 162;
        // Numbers 156 to 162 get 1e-6 AU of slack because their equator comes from the program's
        // own pole of Saturn; every other row must agree to 1e-9 AU.
        EXPECT_LT(Distance(Theory(r.Number, r.JD), r), inner ? 1e-6L : 1e-9L) << Label(r);
    }
    for (const TReference& r : UranusReference)
        EXPECT_LT(Distance(Theory(r.Number, r.JD), r), 1e-9L) << Label(r);
}

TEST(Satellites, UranusReproducesTheDistributionsExample) {
    for (const TReference& r : UranusExample) {
        // Scaling by 149597870 km per AU matches the distribution's unit. Each coordinate is
        // rounded to 0.001 km, so rounding alone moves a point by at most √3 × 0.0005 ≈ 0.00087
        // km, and the 0.002 km bound covers that.
        const TVector km = VecScale(UranusSatelliteB1950(r.Number, r.JD), 149597870.0L);
        EXPECT_LT(Distance(km, r), 0.002L) << Label(r);
    }
}

// Each row pairs a function with a number outside the range its theory covers, including numbers
// from another planet's group and numbers past either end.
TEST(Satellites, NumbersWithoutTheoryGiveTheZeroVector) {
    const struct {
        TVector (*Function)(int32_t, Extended);
        int32_t Number;
    } cases[] = {
        {SaturnSatellitePosition, 150},  {SaturnSatellitePosition, 155},  {SaturnSatellitePosition, 999},
        {SaturnSatellitePosition, 168},  {SaturnSatellitePosition, 149},  {SaturnSatelliteB1950, 150},
        {JupiterSatellitePosition, 139}, {JupiterSatellitePosition, 144}, {JupiterSatelliteB1950, 160},
        {UranusSatellitePosition, 169},  {UranusSatellitePosition, 175},  {UranusSatelliteB1950, 0},
    };
    for (const auto& c : cases) {
        // The state is reset to a far date before each call, so finding 2451544.5 afterwards shows
        // that the call itself set it.
        UpdateObliquity(2400000.5L);
        const TVector v = c.Function(c.Number, 2451545.0L);
        // Only an exact zero in all three components passes.
        EXPECT_TRUE(v.X == 0 && v.Y == 0 && v.Z == 0) << c.Number;
        // Callers rely on the state a position call leaves, with or without a theory.
        if (c.Function != SaturnSatelliteB1950 && c.Function != JupiterSatelliteB1950 &&
            c.Function != UranusSatelliteB1950) {
            EXPECT_EQ(Obliquity.JD, 2451544.5L) << c.Number;
        }
    }
}

TEST(Satellites, ReductionToJ2000EclipticMatchesErfaWhateverTheObliquityState) {
    // One satellite per theory group, the farthest ones, where a frame error shows most.
    const int32_t numbers[] = {143, 161, 164, 167, 174};
    const Extended dates[] = {2415020.5L, 2451545.0L, 2469807.5L};
    for (int32_t n : numbers) {
        for (Extended jd : dates) {
            // The Jupiter and Saturn theories give B1950 ecliptic vectors and GUST86 gives B1950
            // equatorial ones, as the reference tables state, so only the first kind needs the
            // ecliptic-to-equator turn.
            const bool ecliptic = n < UranusFirstSatellite;
            UpdateObliquity(2400000.5L);
            const TVector expected = ErfaFromB1950(Theory(n, jd), ecliptic);
            // The expected value is computed before any state change, so the raw theory call must
            // leave the obliquity state untouched.
            EXPECT_EQ(Obliquity.JD, 2400000.5L) << "the theory's own vector moved the obliquity state";
            // The caller may leave the obliquity of any date behind; the B1950 vector must not care.
            for (Extended state : {jd, 990924.5L, 2451544.5L}) {
                UpdateObliquity(state);
                const TVector v = Position(n, jd);
                // IAU 1976 and the program's precession part by about 0.33"/century: 8e-7 rad here.
                EXPECT_LT(VecLength(VecSub(v, expected)), 1.5e-6L * VecLength(expected))
                    << n << " at " << double(jd) << ", state " << double(state);
                // Whatever state was set before the call, it must read 2451544.5 afterwards.
                EXPECT_EQ(Obliquity.JD, 2451544.5L);
            }
        }
    }
}

TEST(Satellites, GalileanDistancesStayNearTheirSemiMajorAxes) {
    // The four Galilean rows are the first four entries of Jupiter's table, and each A is in km,
    // so dividing by KmPerAU gives AU.
    const std::span<const TSatellitePhysicalData> data = SatellitePhysicalData(4);
    for (int32_t i = 0; i < 4; ++i) {
        const Extended a = data[i].A / KmPerAU;
        // low and high start at 1 so that both extremes always include the mean distance; the
        // sampled ratios can only widen them.
        Extended low = 1, high = 1;
        // A 17.3-day step over 73049 days gives about 4200 samples for each moon.
        for (Extended jd = 2415020.5L; jd < 2488069.5L; jd += 17.3L) {
            const Extended r = VecLength(JupiterSatellitePosition(JupiterFirstSatellite + i, jd)) / a;
            low = std::min(low, r);
            high = std::max(high, r);
        }
        // Each distance must stay within 3 percent of the semi-major axis over the whole span.
        EXPECT_GT(low, 0.97L) << i;
        EXPECT_LT(high, 1.03L) << i;
    }
}

TEST(Satellites, EveryTheoryStaysOnItsOrbitAtTheEndsOfTheDateRange) {
    // No validity range is checked: far outside the theories' fits the arithmetic must still give a
    // point near the orbit.
    const struct {
        // Base is the number of the first row in a planet's table, and First and Count pick the
        // numbers that have a theory. For Saturn that is 156 to 167, found at rows 6 to 17.
        int32_t Planet, Base, First, Count;
    } planets[] = {{4, 140, 140, 4}, {5, 150, 156, 12}, {6, 170, 170, 5}};
    for (const auto& p : planets) {
        for (int32_t k = 0; k < p.Count; ++k) {
            const int32_t n = p.First + k;
            // n - p.Base turns a satellite number into its row, for example Titan's 164 - 150 =
            // 14.
            const Extended a = SatellitePhysicalData(p.Planet)[n - p.Base].A / KmPerAU;
            // The same two far dates bound the range in the other tests: 990924.5 is a state date
            // above, and 3912515.5 is the latest GUST86 reference date.
            for (Extended jd : {990924.5L, 3912515.5L}) {
                const Extended r = VecLength(Position(n, jd)) / a;
                // Far outside the fits, the points only need to lie within 25 percent of the
                // orbit's size.
                EXPECT_TRUE(r > 0.75L && r < 1.25L) << n << " at " << double(jd) << ": " << double(r);
            }
        }
    }
}

TEST(Satellites, NamesDesignationsAndPhysicalData) {
    EXPECT_EQ(SatelliteNames(4).size(), 4u);
    // Saturn's table has 18 rows, numbered 150 to 167, although only 156 to 167 have theories.
    EXPECT_EQ(SatelliteNames(5).size(), 18u);
    EXPECT_EQ(SatelliteNames(6).size(), 5u);
    for (int32_t planet : {4, 5, 6}) {
        // The three tables must stay the same length for every planet, since they share row
        // indexes.
        EXPECT_EQ(SatelliteDesignations(planet).size(), SatelliteNames(planet).size());
        EXPECT_EQ(SatellitePhysicalData(planet).size(), SatelliteNames(planet).size());
    }
    // Planets 0, 3 and 7 and the satellite number 140 all give empty spans rather than an error.
    for (int32_t planet : {0, 3, 7, 140}) {
        EXPECT_TRUE(SatelliteNames(planet).empty());
        EXPECT_TRUE(SatelliteDesignations(planet).empty());
        EXPECT_TRUE(SatellitePhysicalData(planet).empty());
    }
    // Rows in number order: first, a companion in the middle and the last of each planet.
    EXPECT_EQ(SatelliteNames(4)[143 - 140], "Callisto");
    EXPECT_EQ(SatelliteDesignations(4)[140 - 140], "J I");
    EXPECT_EQ(SatelliteNames(5)[150 - 150], "Pan");
    EXPECT_EQ(SatelliteDesignations(5)[150 - 150], "S XVIII");
    EXPECT_EQ(SatelliteNames(5)[159 - 150], "Telesto");
    EXPECT_EQ(SatelliteDesignations(5)[162 - 150], "S XII");
    EXPECT_EQ(SatelliteNames(5)[167 - 150], "Phoebe");
    EXPECT_EQ(SatelliteDesignations(5)[167 - 150], "S IX");
    EXPECT_EQ(SatelliteNames(6)[170 - 170], "Miranda");
    EXPECT_EQ(SatelliteDesignations(6)[170 - 170], "U V");
    EXPECT_EQ(SatelliteDesignations(6)[174 - 170], "U IV");

    // Exact equality works here because each test value is written the same way as the table
    // entry.
    const TSatellitePhysicalData& titan = SatellitePhysicalData(5)[164 - 150];
    EXPECT_EQ(titan.Period, 15.95L);
    EXPECT_EQ(titan.MassRatio, 0.000238L);
    EXPECT_EQ(titan.Size, 5150);
    EXPECT_EQ(titan.Ecc, 0.029192L);
    EXPECT_EQ(titan.A, 1221830);
    EXPECT_EQ(titan.Incl, 0.33L);
    EXPECT_EQ(SatellitePhysicalData(4)[0].Period, 1.769137786L);
    EXPECT_EQ(SatellitePhysicalData(6)[4].A, 583520);
    // Row 17 is Phoebe, whose 177-degree inclination marks its retrograde orbit.
    EXPECT_EQ(SatellitePhysicalData(5)[17].Incl, 177);
}
