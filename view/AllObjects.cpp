#include "AllObjects.h"

#include "AllObjectsKernel.h"
#include "TableScan.h"
#include "TableStore.h"

#include "Threads.h"
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <future>

#include <thread>

namespace {

// Rows per batch: large enough that a batch costs nothing per row, small enough that progress and
// Cancel answer within a few hundredths of a second.
constexpr size_t BatchRows = 32768;

constexpr double J2000 = 2451545.0;
constexpr double DoublePi = 3.14159265358979323846;

// Lists shorter than this are not worth a thread.
constexpr int32_t BodiesPerThread = 20000;

int BandOf(Extended Ecc) {
    return Ecc < 0.3L ? 0 : Ecc < 0.7L ? 1 : 2;
}

// A body's columns in the groups solved in floats.
struct TPrepared {
    double M0, N;
    float Ecc, Px, Py, Pz, Qx, Qy, Qz;
    bool operator==(const TPrepared&) const = default;
};

TPrepared Prepare(const TOrbitalElements& E) {
    // The orientation as ElementsToPosition takes it, worked out once in doubles.
    const double node = double(DegToRad(E.Node)), peri = double(DegToRad(E.Peri));
    const double incl = double(DegToRad(E.Incl));
    const double sw = std::sin(peri - node), cw = std::cos(peri - node);
    const double sO = std::sin(node), cO = std::cos(node);
    const double si = std::sin(incl), ci = std::cos(incl);
    const double a = double(E.A), ecc = double(E.Ecc);
    const double semiMinor = a * std::sqrt(1 - ecc * ecc);
    const double n = double(DegToRad(E.N));
    const double atEpoch = double(DegToRad(E.L) - DegToRad(E.Peri));
    return {std::remainder(atEpoch + n * (J2000 - double(E.Epoch)), 2 * DoublePi),
            n,
            float(ecc),
            float(a * (cw * cO - sw * sO * ci)),
            float(a * (cw * sO + sw * cO * ci)),
            float(a * sw * si),
            float(semiMinor * (-sw * cO - cw * sO * ci)),
            float(semiMinor * (-sw * sO + cw * cO * ci)),
            float(semiMinor * cw * si)};
}

TPrepared Stored(const TAllObjectsList::TBand& B, size_t I) {
    return {B.M0[I], B.N[I], B.Ecc[I], B.Px[I], B.Py[I], B.Pz[I], B.Qx[I], B.Qy[I], B.Qz[I]};
}

bool SameElements(const TOrbitalElements& A, const TOrbitalElements& B) {
    return A.Epoch == B.Epoch && A.Incl == B.Incl && A.Node == B.Node && A.Peri == B.Peri && A.A == B.A &&
           A.N == B.N && A.Ecc == B.Ecc && A.L == B.L;
}

void SolveExact(TAllObjectsList::TBand& B, size_t From, size_t To, Extended JD, const TMatrix& Frame) {
    for (size_t i = From; i < To; ++i) {
        const TVector p = MatTransform(ElementsToPosition(B.Exact[i], JD), Frame);
        B.X[i] = float(p.X), B.Y[i] = float(p.Y), B.Z[i] = float(p.Z);
    }
}

template <class F> void Parallel(int32_t Count, unsigned Threads, F&& Work) {
    const unsigned threads =
        std::max(1u, std::min({Threads, 16u, unsigned(std::max(1, Count / BodiesPerThread))}));
    if (threads == 1) {
        Work(0, Count);
        return;
    }
    RunSlices(size_t(Count), threads, [&](size_t From, size_t To) { Work(int32_t(From), int32_t(To)); });
}

} // namespace

// ---- The list ----

bool TAllObjectsList::Add(const TOrbitalElements& E, uint32_t Row) {
    if (!IsDrawableEllipse(E)) return false;
    const int band = BandOf(E.Ecc);
    TBand& b = FBands[size_t(band)];
    // No position until the first Update.
    b.X.push_back(NAN);
    b.Y.push_back(NAN);
    b.Z.push_back(NAN);
    b.Row.push_back(Row);
    if (band == BandCount - 1) {
        b.Exact.emplace_back(E);
        return true;
    }
    const TPrepared p = Prepare(E);
    b.M0.push_back(p.M0);
    b.N.push_back(p.N);
    b.Ecc.push_back(p.Ecc);
    b.Px.push_back(p.Px);
    b.Py.push_back(p.Py);
    b.Pz.push_back(p.Pz);
    b.Qx.push_back(p.Qx);
    b.Qy.push_back(p.Qy);
    b.Qz.push_back(p.Qz);
    return true;
}

int32_t TAllObjectsList::Count() const {
    size_t n = 0;
    for (const TBand& b : FBands)
        n += b.Size();
    return int32_t(n);
}

void TAllObjectsList::Clear() {
    for (TBand& b : FBands)
        b = TBand();
    SetSource({}, {});
}

void TAllObjectsList::Reserve(size_t Count) {
    // Nearly all of a catalogue lies in the first group.
    TBand& b = FBands[0];
    for (auto* v : {&b.M0, &b.N})
        v->reserve(Count);
    for (auto* v : {&b.Ecc, &b.Px, &b.Py, &b.Pz, &b.Qx, &b.Qy, &b.Qz, &b.X, &b.Y, &b.Z})
        v->reserve(Count);
    b.Row.reserve(Count);
}

void TAllObjectsList::Append(TAllObjectsList&& Other) {
    if (FTableName.empty())
        SetSource(Other.FLocation, Other.FTableName);
    else if (FLocation != Other.FLocation || FTableName != Other.FTableName)
        SetSource({}, {}); // one source for all rows: mixed tables cannot tell their rows apart
    Other.SetSource({}, {});
    for (int k = 0; k < BandCount; ++k) {
        TBand &to = FBands[size_t(k)], &from = Other.FBands[size_t(k)];
        if (to.Size() == 0) {
            to = std::move(from);
        } else {
            auto move = [](auto& To, auto& From) { To.insert(To.end(), From.begin(), From.end()); };
            move(to.M0, from.M0), move(to.N, from.N), move(to.Ecc, from.Ecc);
            move(to.Px, from.Px), move(to.Py, from.Py), move(to.Pz, from.Pz);
            move(to.Qx, from.Qx), move(to.Qy, from.Qy), move(to.Qz, from.Qz);
            move(to.X, from.X), move(to.Y, from.Y), move(to.Z, from.Z), move(to.Exact, from.Exact);
            move(to.Row, from.Row);
        }
        from = TBand();
    }
}

template <class F> void TAllObjectsList::ForRange(int32_t From, int32_t To, F&& Visit) const {
    size_t base = 0;
    for (int k = 0; k < BandCount; ++k) {
        const size_t size = FBands[size_t(k)].Size();
        const size_t from = std::max<size_t>(size_t(From), base),
                     to = std::min<size_t>(size_t(To), base + size);
        if (from < to) Visit(k, from - base, to - base, from - size_t(From));
        base += size;
    }
}

void TAllObjectsList::Update(Extended JD, const TMatrix& Frame, unsigned Threads) {
    const double dt = double(JD - J2000);
    TFloatRotation r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.R[3 * i + j] = float(Frame[size_t(i)][size_t(j)]);
    Parallel(Count(), Threads, [&](int32_t From, int32_t To) {
        ForRange(From, To, [&](int Band, size_t F, size_t T, size_t) {
            TBand& b = const_cast<TBand&>(FBands[size_t(Band)]);
            switch (Band) {
            case 0:
                SolveKeplerLow(b, F, T, dt, r);
                break;
            case 1:
                SolveKeplerMid(b, F, T, dt, r);
                break;
            default:
                SolveExact(b, F, T, JD, Frame);
            }
        });
    });
}

TVector TAllObjectsList::Position(int32_t I) const {
    TVector p;
    ForRange(I, I + 1, [&](int Band, size_t F, size_t, size_t) {
        const TBand& b = FBands[size_t(Band)];
        p = TVector{b.X[F], b.Y[F], b.Z[F]};
    });
    return p;
}

void TAllObjectsList::SetSource(std::string Location, std::string TableName) {
    FLocation = std::move(Location);
    FTableName = std::move(TableName);
}

std::string TAllObjectsList::Name(int32_t I) const {
    if (FTableName.empty() || I < 0 || I >= Count()) return {};
    int band = 0;
    size_t at = 0;
    ForRange(I, I + 1, [&](int Band, size_t F, size_t, size_t) { band = Band, at = F; });
    const TBand& b = FBands[size_t(band)];
    const uint32_t place = b.Row[at];
    if (place == NoRow) return {};
    try {
        TTable table;
        // A pick runs on the window's thread: a table that another connection writes to is
        // passed over at once rather than waited for.
        table.SetLockWait(0);
        table.SetLocation(FLocation);
        table.SetTableName(FTableName);
        table.SetIndexName("");
        table.Open(TOpenMode::Shared);
        if (!table.HasRecord()) return {};
        // The current row must give this body's orbit exactly as it was read; else the table
        // has a gap before it, or was replaced or edited, and the row may be another body.
        auto isBody = [&] {
            const TOrbitalElements e = RecordElements(table);
            if (!IsDrawableEllipse(e) || BandOf(e.Ecc) != band) return false;
            if (band == BandCount - 1) return SameElements(e, b.Exact[at]);
            return Prepare(e) == Stored(b, at);
        };
        // Keys without gaps put the row at the first key plus its place: one seek. Else the
        // rows before it are counted (by the primary key, so in the order they were read).
        const int64_t first = table.Bookmark();
        const bool found =
            (first <= INT64_MAX - int64_t(place) && table.GotoBookmark(first + int64_t(place)) && isBody()) ||
            (table.GotoPosition(int64_t(place)) && isBody());
        return found ? table.FieldAsString(MinorBodyFieldNames[mbNAME]) : std::string();
    } catch (const std::exception&) {
        return {};
    }
}

void TAllObjectsList::Project(const TDotProjection& P, int32_t From, int32_t To, TPixel* Out) const {
    ForRange(From, To, [&](int Band, size_t F, size_t T, size_t At) {
        ProjectDots(P, FBands[size_t(Band)], F, T, Out + At);
    });
}

// ---- Reading a table ----

TAllObjectsReport ReadAllObjects(const std::string& Location, const std::string& TableName,
                                 TAllObjectsList& Bodies, const TAllObjectsProgress& Progress) {
    // The store resolves the location, checks the table and holds its shared lock while it is read.
    TTable table;
    table.SetLocation(Location);
    table.SetTableName(TableName);
    table.Open(TOpenMode::Shared);
    std::vector<std::string> fields;
    for (TMinorBodyField f : ElementFields)
        fields.push_back(MinorBodyFieldNames[f]);
    TTableScan scan(table, fields);
    const int64_t total = table.RecordCount();

    TAllObjectsList read;
    read.Color = Bodies.Color;
    read.SetSource(Location, TableName);
    read.Reserve(size_t(total));
    TAllObjectsReport report;
    // While one batch is read, a second thread turns the one before into bodies (in order).
    std::vector<std::vector<double>> batches[2];
    std::future<int64_t> converting; // its rows that are no ellipse
    // A body keeps its row's place in the scan (primary-key order), not its key: a key would be
    // one more column to read for every row.
    auto convert = [&read](const std::vector<std::vector<double>>* C, size_t Rows, uint32_t First) {
        const auto& c = *C;
        int64_t skipped = 0;
        for (size_t r = 0; r < Rows; ++r)
            skipped += !read.Add(RowToElements(c[0][r], c[1][r], c[2][r], c[3][r], c[4][r], c[5][r], c[6][r]),
                                 First + uint32_t(r));
        return skipped;
    };
    for (int b = 0;; b ^= 1) {
        const size_t rows = scan.Read(BatchRows, batches[b]);
        if (converting.valid()) report.Skipped += converting.get();
        if (rows == 0) break;
        converting = std::async(std::launch::async, convert, &batches[b], rows, uint32_t(report.Rows));
        report.Rows += int64_t(rows);
        if (rows < BatchRows) {
            report.Skipped += converting.get();
            break;
        }
        if (Progress && !Progress(report.Rows, total)) {
            converting.get();
            report.Cancelled = true;
            return report;
        }
    }
    if (Progress) Progress(report.Rows, std::max(total, report.Rows));
    Bodies.Append(std::move(read));
    return report;
}

void SplitTableSpec(const std::string& Spec, const std::string& DefaultLocation, std::string& Location,
                    std::string& TableName) {
    const size_t colon = Spec.rfind(':');
    const bool driveOnly = colon == 1 && Spec.size() > 2 && (Spec[2] == '/' || Spec[2] == '\\');
    if (colon == std::string::npos || driveOnly) {
        Location = DefaultLocation;
        TableName = Spec;
        return;
    }
    Location = Spec.substr(0, colon);
    TableName = Spec.substr(colon + 1);
}
