/*
 * Checks the minor-body list TOEObjectList and the direction list TDirectionList: removal by name,
 * the bounds of Items, writing and reading through TValueWriter and TValueReader, the older stream
 * layouts, broken streams and a threaded update. The helpers build elements that differ only in
 * size. They also write records by hand in the layouts of versions 10, 15 and 16, so each reader
 * gets bytes it did not write itself. Names and SameElements compare whole lists and exact element
 * values.
 */
#include "SSClasses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// All angles and the eccentricity are fixed; only A changes, and N follows it as 0.9856076686 over
// A to the power 1.5.
TOrbitalElements SomeElements(Extended A) {
    TOrbitalElements e;
    e.Epoch = 2460000.5L, e.Incl = 3.5L, e.Node = 120, e.Peri = 200.25L, e.A = A, e.Ecc = 0.125L, e.L = 17;
    e.N = 0.9856076686L / (A * std::sqrt(A));
    return e;
}

// Keeps the list order, so a comparison checks both which items remain and their sequence.
std::vector<std::string> Names(const TOEObjectList& List) {
    std::vector<std::string> names;
    for (const auto& item : List)
        names.push_back(item->Name);
    return names;
}

// Uses exact equality, so a read-back must reproduce every element value bit for bit.
bool SameElements(const TOrbitalElements& A, const TOrbitalElements& B) {
    return A.Epoch == B.Epoch && A.Incl == B.Incl && A.Node == B.Node && A.Peri == B.Peri && A.A == B.A &&
           A.N == B.N && A.Ecc == B.Ecc && A.L == B.L;
}

// One minor-body record of the given version.
void WriteRecord(TValueWriter& W, int Version, const std::string& Name, TColor Color, int32_t Body,
                 const TOrbitalElements& E) {
    // A record holds the name, the colour as int32, a boolean, the body number from version 15 on,
    // then the eight elements from Epoch to L.
    W.WriteString(Name);
    W.WriteInteger(static_cast<int32_t>(Color));
    W.WriteBoolean(false);
    if (Version >= 15) W.WriteInteger(Body);
    for (Extended v : {E.Epoch, E.Incl, E.Node, E.Peri, E.A, E.N, E.Ecc, E.L})
        W.WriteReal(v);
    // Only version 16 appends three more reals. The reader has to consume them, or AtEnd fails and
    // the next record is misread.
    if (Version == 16)
        for (Extended v : {1.5L, -2.5L, 0.25L})
            W.WriteReal(v);
}

} // namespace

// Both "Ceres" entries go, "ceres" stays, and neither a case change nor a prefix matches.
TEST(ObjectList, RemoveByNameIsExactAndCaseSensitive) {
    TOEObjectList list;
    for (const char* name : {"Ceres", "Vesta", "ceres", "Ceres", "Pallas"})
        list.Add(std::make_unique<TAsteroid>(name, SomeElements(2.7L), 0));
    list.RemoveByName("Ceres");
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Vesta", "ceres", "Pallas"}));
    list.RemoveByName("VESTA");
    list.RemoveByName("Vest");
    EXPECT_EQ(list.Count(), 3);
    // Valid indices run from 0 to Count minus 1; both sides outside that range throw out_of_range.
    EXPECT_THROW(list.Items(3), std::out_of_range);
    EXPECT_THROW(list.Items(-1), std::out_of_range);
    EXPECT_EQ(list.Items(2)->Name, "Pallas");
}

// Reading replaces the list's earlier content. A hidden object comes back visible, and the
// position is zero because the read objects have not been updated.
TEST(ObjectList, WrittenMinorBodiesReadBackAsVisibleAsteroidsWithoutPosition) {
    TOEObjectList list;
    auto* a = list.Add(std::make_unique<TAsteroid>("Hygiea", SomeElements(3.14L), 0x0000FF));
    list.Add(std::make_unique<TAsteroid>("Ünïcode name", SomeElements(2.36L), 0x00FF00));
    a->Visible = false;
    list.UpdateAll(2460000.5L);
    TValueWriter w;
    list.WriteList(w);

    TOEObjectList read;
    read.Add(std::make_unique<TAsteroid>("old", SomeElements(1.5L), 0)); // replaced by the reading
    TValueReader r(w.Bytes());
    read.ReadList(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(read.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        const TOEObject* in = list.Items(i);
        const TOEObject* out = read.Items(i);
        EXPECT_NE(dynamic_cast<const TAsteroid*>(out), nullptr);
        EXPECT_EQ(out->Name, in->Name);
        EXPECT_EQ(out->Color, in->Color);
        EXPECT_TRUE(SameElements(out->Elements, in->Elements));
        EXPECT_TRUE(out->Visible);
        EXPECT_EQ(VecLength(out->Position), 0);
    }
}

// Four records go through each reader. From version 15 on, body number 5 becomes a TPlanet named
// "Saturn" regardless of the record's name. Numbers 12 and 9 are dropped, and 11 stays a minor
// body, which leaves two items.
TEST(ObjectList, EveryVersionReadsItsOwnLayoutAndPicksTheObjectByBodyNumber) {
    const TOrbitalElements e = SomeElements(2.5L);
    struct TCase {
        int Version;
        void (TOEObjectList::*Read)(TValueReader&);
    };
    for (const TCase& c : {TCase{16, &TOEObjectList::ReadList}, TCase{15, &TOEObjectList::ReadListV15},
                           TCase{10, &TOEObjectList::ReadListV10}}) {
        TValueWriter w;
        // The record count comes before the records.
        w.WriteInteger(4);
        WriteRecord(w, c.Version, "Saturn record", 0x111111, 5, e); // a planet record
        WriteRecord(w, c.Version, "Satellite record", 0x222222, 12, e);
        WriteRecord(w, c.Version, "Juno", 0x333333, 11, e);
        WriteRecord(w, c.Version, "Sun record", 0x444444, 9, e);
        TOEObjectList list;
        TValueReader r(w.Bytes());
        (list.*c.Read)(r);
        EXPECT_TRUE(r.AtEnd()) << c.Version;
        if (c.Version == 10) { // no body numbers: everything is a minor body
            EXPECT_EQ(Names(list),
                      (std::vector<std::string>{"Saturn record", "Satellite record", "Juno", "Sun record"}));
            continue;
        }
        ASSERT_EQ(list.Count(), 2) << c.Version;
        const auto* saturn = dynamic_cast<const TPlanet*>(list.Items(0));
        ASSERT_NE(saturn, nullptr);
        EXPECT_EQ(saturn->BodyNumber, 5);
        EXPECT_EQ(saturn->Name, "Saturn");
        EXPECT_EQ(saturn->Color, 0x111111u);
        EXPECT_EQ(list.Items(1)->Name, "Juno");
        EXPECT_EQ(list.Items(1)->BodyNumber, MinorBodyNumber);
        EXPECT_TRUE(SameElements(list.Items(1)->Elements, e));
    }
}

// A count of 0 empties the list. In a cut stream, the records read before the end are kept and the
// reader then throws EStreamEnd. A string where the count belongs throws EMalformedValue.
TEST(ObjectList, CountZeroEmptiesAndABrokenStreamKeepsWhatWasRead) {
    TOEObjectList list;
    list.Add(std::make_unique<TAsteroid>("old", SomeElements(1.5L), 0));
    TValueWriter empty;
    empty.WriteInteger(0);
    TValueReader r0(empty.Bytes());
    list.ReadList(r0);
    EXPECT_EQ(list.Count(), 0);

    TValueWriter w;
    w.WriteInteger(2);
    WriteRecord(w, 16, "Complete", 1, 11, SomeElements(2.2L));
    WriteRecord(w, 16, "Cut short", 2, 11, SomeElements(2.3L));
    std::vector<uint8_t> bytes = w.Bytes();
    // Dropping the last 4 bytes cuts into the second record's trailing reals, so only "Complete"
    // is read in full.
    bytes.resize(bytes.size() - 4);
    TValueReader r(bytes);
    EXPECT_THROW(list.ReadList(r), EStreamEnd);
    EXPECT_EQ(Names(list), std::vector<std::string>{"Complete"});

    TValueWriter bad; // a string where the count belongs
    bad.WriteString("2");
    TValueReader rb(bad.Bytes());
    EXPECT_THROW(list.ReadList(rb), EMalformedValue);
}

// 20000 objects updated with 4 workers and with 1 must give bit-identical positions. A nonzero X
// shows that each object was actually updated.
TEST(ObjectList, ParallelUpdateGivesTheSequentialResults) {
    TOEObjectList parallel, sequential;
    for (int i = 0; i < 20000; ++i) {
        const TOrbitalElements e = SomeElements(2.0L + i * 0.00005L);
        parallel.Add(std::make_unique<TOEObject>("", e, 0, MinorBodyNumber));
        sequential.Add(std::make_unique<TOEObject>("", e, 0, MinorBodyNumber));
    }
    parallel.UpdateAll(2461000.5L, 4);
    sequential.UpdateAll(2461000.5L, 1);
    for (int i = 0; i < 20000; ++i) {
        const TVector p = parallel.Items(i)->Position, s = sequential.Items(i)->Position;
        ASSERT_TRUE(p.X == s.X && p.Y == s.Y && p.Z == s.Z) << i;
        ASSERT_NE(p.X, 0) << i;
    }
}

// Assign makes new objects with the same fields but always sets them visible. Assigning an empty
// list clears the target.
TEST(Directions, AssignMakesVisibleCopiesAndKeepsAListAssignedToItself) {
    TDirectionList source;
    source.Add(std::make_unique<TDirection>(3, 9, 0xFF))->Visible = false;
    source.Add(std::make_unique<TDirection>(0, 5, 0xFF00));
    TDirectionList copy;
    copy.Add(std::make_unique<TDirection>(1, 2, 3));
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy.Items(0)->FromBody, 3);
    EXPECT_EQ(copy.Items(0)->ToBody, 9);
    EXPECT_EQ(copy.Items(0)->Color, 0xFFu);
    EXPECT_TRUE(copy.Items(0)->Visible);
    EXPECT_NE(copy.Items(0), source.Items(0));

    // A list assigned to itself keeps its two entries, and they come out visible.
    source.Assign(source);
    EXPECT_EQ(source.Count(), 2);
    EXPECT_TRUE(source.Items(0)->Visible);

    copy.Assign(TDirectionList{});
    EXPECT_EQ(copy.Count(), 0);

    TDirection line(1, 2, 3);
    line.Visible = false;
    TDirection target(9, 0, 0);
    // Unlike the list, a single direction's Assign copies Visible as well.
    target.Assign(line);
    EXPECT_FALSE(target.Visible); // a single line copies its visibility
    EXPECT_EQ(target.ToBody, 2);
}

// Every field, Visible included, survives a write and read, and the entry that was there before
// the read is replaced.
TEST(Directions, ListRoundTripKeepsEveryField) {
    TDirectionList list;
    list.Add(std::make_unique<TDirection>(9, 4, 0x00FFFF));
    list.Add(std::make_unique<TDirection>(8, 0, 0x123456))->Visible = false;
    TValueWriter w;
    list.WriteList(w);
    TDirectionList read;
    read.Add(std::make_unique<TDirection>(1, 1, 1));
    TValueReader r(w.Bytes());
    read.ReadList(r);
    EXPECT_TRUE(r.AtEnd());
    ASSERT_EQ(read.Count(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read.Items(i)->FromBody, list.Items(i)->FromBody);
        EXPECT_EQ(read.Items(i)->ToBody, list.Items(i)->ToBody);
        EXPECT_EQ(read.Items(i)->Color, list.Items(i)->Color);
        EXPECT_EQ(read.Items(i)->Visible, list.Items(i)->Visible);
    }
}
