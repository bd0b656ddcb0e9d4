// The catalogue module: what a minor-body row means, read from a real table.
#include "MinorBodyTable.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(MinorBodyTable, RowsBecomeElementsAndOnlyEllipsesCanBeDrawn) {
    // The layout's names are the ones the field and index definitions use.
    const auto fields = MinorBodyFields(true);
    // Field list and name list match in length and order, so `MinorBodyFieldNames[mbX]` names the
    // field the row setter needs.
    ASSERT_EQ(fields.size(), MinorBodyFieldNames.size());
    for (size_t i = 0; i < fields.size(); ++i)
        EXPECT_EQ(fields[i].Name, MinorBodyFieldNames[i]);

    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct TCase {
        double M, NW, A, E, Date;
        bool Drawable;
        double N, L;
    };
    // Expected N is 0.9856262 / (A·√A), e.g. A = 2.7675 gives A^1.5 ≈ 4.604 and N ≈ 0.21408;
    // expected L is M + NW, e.g. 60 + 150 = 210. Only the first three cases are drawable; E of 1
    // or below 0, A of 0 or below, a NaN M, an infinite date and an overflowing L all are not.
    const TCase cases[] = {
        {60, 150, 2.7675, 0.08, 2460600.5, true, 0.2140823, 210},
        {20, 350, 2.36, 0.09, 2460600.5, true, 0.9856262 / (2.36 * std::sqrt(2.36)), 370}, // L not reduced
        {0, 0, 1, 0, 2451545, true, 0.9856262, 0},                                         // a circle
        {0, 0, 1, 1, 2451545, false, 0.9856262, 0},                                        // a parabola
        {0, 0, 1, -0.1, 2451545, false, 0.9856262, 0},
        {0, 0, 0, 0.5, 2451545, false, inf, 0},
        {0, 0, -2, 0.5, 2451545, false, nan, 0},
        {nan, 0, 2, 0.5, 2451545, false, 0.9856262 / (2 * std::sqrt(2.0)), nan},
        {0, 0, 2, 0.5, inf, false, 0.9856262 / (2 * std::sqrt(2.0)), 0},
        {1.7e308, 1.7e308, 2, 0.5, 2451545, false, 0.9856262 / (2 * std::sqrt(2.0)),
         inf}, // L beyond a double
    };

    TTempDir dir;
    TTable t;
    t.SetLocation(dir.Path.string());
    t.SetTableName("rows");
    t.CreateTable(MinorBodyFields(false), MinorBodyIndexes());
    t.Open(TOpenMode::Exclusive);
    // Posted rows follow the order of `cases`; the NaN case is cancelled, so it has no row.
    for (const TCase& c : cases) {
        t.Append();
        t.SetField(MinorBodyFieldNames[mbM], c.M);
        t.SetField(MinorBodyFieldNames[mbNW], c.NW);
        t.SetField(MinorBodyFieldNames[mbOHM], 80.0);
        t.SetField(MinorBodyFieldNames[mbI], 10.5);
        t.SetField(MinorBodyFieldNames[mbE], c.E);
        t.SetField(MinorBodyFieldNames[mbA], c.A);
        t.SetField(MinorBodyFieldNames[mbDATE], c.Date);
        // SQLite keeps no NaN: that case is one of the elements alone.
        if (std::isnan(c.M))
            t.Cancel();
        else
            t.Post();
    }
    // Records are read back in key order, the same order as `cases`; the NaN case skips `Next`
    // below, so each later case still meets its own row.
    t.First();
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "M " << c.M << " NW " << c.NW << " A " << c.A << " E " << c.E);
        // Elements computed straight from the case's values; `RecordElements` must later give the
        // same from the stored row.
        const TOrbitalElements e = RowToElements(c.M, c.NW, 80, 10.5, c.E, c.A, c.Date);
        EXPECT_EQ(IsDrawableEllipse(e), c.Drawable);
        // A of 0 gives an infinite N and a negative A a NaN, so for those only non-finiteness is
        // checked.
        if (std::isfinite(c.N))
            EXPECT_NEAR(static_cast<double>(e.N), c.N, 5e-8);
        else
            EXPECT_FALSE(std::isfinite(static_cast<double>(e.N)));
        // No exact L is checked when M + NW overflows a double.
        if (std::isfinite(c.L)) EXPECT_DOUBLE_EQ(static_cast<double>(e.L), c.L);
        EXPECT_EQ(e.Epoch, c.Date);
        EXPECT_EQ(e.Node, 80);
        EXPECT_EQ(e.Incl, 10.5);
        EXPECT_EQ(e.Peri, c.NW);
        if (std::isnan(c.M)) continue;
        // The same from the table's current record.
        const TOrbitalElements r = RecordElements(t);
        EXPECT_EQ(r.L, e.L);
        // NaN never equals itself, so two NaN values of N also count as the same.
        EXPECT_TRUE(r.N == e.N ||
                    (std::isnan(static_cast<double>(r.N)) && std::isnan(static_cast<double>(e.N))));
        EXPECT_EQ(r.A, e.A);
        EXPECT_EQ(r.Ecc, e.Ecc);
        t.Next();
    }
}
