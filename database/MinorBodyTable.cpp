/*
 * Declares the minor-body table's fields and indexes through MinorBodyFieldNames, and turns a
 * row's stored values into TOrbitalElements. RecordElements reads the current record and
 * RowElements reads a fetched row. Both collect the seven ElementFields in order and pass them
 * positionally to RowToElements, so that array and the function's arguments must stay in the same
 * order. IsDrawableEllipse then checks the result.
 */
#include "MinorBodyTable.h"

#include <cmath>

// The size is 0 for numeric fields; text fields carry their maximum length in characters.
std::vector<TFieldDef> MinorBodyFields(bool WithReferenceAndComputer) {
    const auto n = [](TMinorBodyField F) { return std::string(MinorBodyFieldNames[F]); };
    std::vector<TFieldDef> fields = {
        {n(mbNO), TFieldType::Integer, 0},   {n(mbNAME), TFieldType::String, 32},
        {n(mbM), TFieldType::Float, 0},      {n(mbNW), TFieldType::Float, 0},
        {n(mbOHM), TFieldType::Float, 0},    {n(mbI), TFieldType::Float, 0},
        {n(mbE), TFieldType::Float, 0},      {n(mbA), TFieldType::Float, 0},
        {n(mbDATE), TFieldType::Float, 0},   {n(mbCLASS), TFieldType::String, 20},
        {n(mbISNEA), TFieldType::String, 1}, {n(mbISPHA), TFieldType::String, 1},
    };
    if (WithReferenceAndComputer) {
        fields.push_back({n(mbReference), TFieldType::String, 16});
        fields.push_back({n(mbComputer), TFieldType::String, 16});
    }
    return fields;
}

std::vector<TIndexDef> MinorBodyIndexes() {
    const auto n = [](TMinorBodyField F) { return std::string(MinorBodyFieldNames[F]); };
    // The unnamed entry is the primary index on NO. In each named index the second field orders
    // rows whose first field is equal.
    return {
        {"", {n(mbNO)}},
        {"IDXNAME", {n(mbNAME), n(mbA)}},
        {"IDXA", {n(mbA), n(mbNAME)}},
        {"IDXE", {n(mbE), n(mbNAME)}},
        {"IDXINCL", {n(mbI), n(mbNAME)}},
        {"IDXCL", {n(mbCLASS), n(mbNO)}},
        {"IDXNEA", {n(mbISNEA), n(mbNO)}},
        {"IDXPHA", {n(mbISPHA), n(mbNO)}},
    };
}

TOrbitalElements RowToElements(double M, double NW, double OHM, double I, double E, double A, double Date) {
    TOrbitalElements e;
    e.Epoch = Date;
    e.Incl = I;
    e.Node = OHM;
    e.Peri = NW;
    e.A = A;
    // Mean motion from Kepler's third law: for A = 1 it gives 0.9856262 degrees per day, and for A
    // = 4 it gives 0.9856262 / 8 ≈ 0.1232. A = 0 gives an infinite N, which IsDrawableEllipse
    // rejects.
    e.N = 0.9856262L / (Extended(A) * std::sqrt(Extended(A)));
    e.Ecc = E;
    // For M = 350 and NW = 20 this gives L = 370.
    e.L = Extended(M) + Extended(NW);
    return e;
}

TOrbitalElements RecordElements(const TTable& Table) {
    // v[i] holds the value of ElementFields[i], so v[0] is M and v[6] is DATE.
    double v[ElementFields.size()];
    for (size_t i = 0; i < ElementFields.size(); ++i)
        v[i] = Table.FieldAsFloat(MinorBodyFieldNames[ElementFields[i]]);
    return RowToElements(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

namespace {

const TFieldValue& RowField(const TTable& Table, const TTableRow& Row, TMinorBodyField F) {
    // Being static, the empty value outlives the call, so the returned reference stays valid when
    // the field is absent or the row is short.
    static const TFieldValue none;
    const int i = Table.FieldIndex(MinorBodyFieldNames[F]);
    return i >= 0 && static_cast<size_t>(i) < Row.Values.size() ? Row.Values[static_cast<size_t>(i)] : none;
}

} // namespace

TOrbitalElements RowElements(const TTable& Table, const TTableRow& Row) {
    double v[ElementFields.size()];
    for (size_t i = 0; i < ElementFields.size(); ++i)
        v[i] = ValueAsFloat(RowField(Table, Row, ElementFields[i]));
    return RowToElements(v[0], v[1], v[2], v[3], v[4], v[5], v[6]);
}

std::string RowName(const TTable& Table, const TTableRow& Row) {
    return ValueAsString(RowField(Table, Row, mbNAME));
}

bool IsDrawableEllipse(const TOrbitalElements& E) {
    // Finite as doubles too: the dots of "Show all objects" are computed in double precision.
    for (Extended v : {E.Epoch, E.Incl, E.Node, E.Peri, E.A, E.N, E.Ecc, E.L})
        if (!std::isfinite(static_cast<double>(v))) return false;
    // Ecc = 1 (a parabola) and anything above it are rejected. A value that is NaN also fails,
    // already in the finiteness loop.
    return E.Ecc >= 0 && E.Ecc < 1 && E.A > 0;
}
