#pragma once
// The minor-body catalogue: the one table layout of orbital elements that the main program and the
// importer share, and what a row of it means: its orbital elements and whether they can be drawn.

#include "Elements.h"
#include "TableStore.h"

#include <array>
#include <vector>

// The fields in table order; the names are matched without regard to case.
enum TMinorBodyField : int {
    mbNO,
    mbNAME,
    mbM,
    mbNW,
    mbOHM,
    mbI,
    mbE,
    mbA,
    mbDATE,
    mbCLASS,
    mbISNEA,
    mbISPHA,
    mbReference,
    mbComputer,
    MinorBodyFieldCount
};
inline constexpr std::array<const char*, MinorBodyFieldCount> MinorBodyFieldNames = {
    "NO", "NAME", "M",     "NW",    "OHM",   "I",         "E",
    "A",  "DATE", "CLASS", "ISNEA", "ISPHA", "Reference", "Computer"};
// The fields that make the orbital elements, in the order of RowToElements' arguments.
inline constexpr std::array<TMinorBodyField, 7> ElementFields = {mbM, mbNW, mbOHM, mbI, mbE, mbA, mbDATE};

// The fourteen fields NO ... Computer; without Reference and Computer the twelve of a table made
// empty by the main program.
std::vector<TFieldDef> MinorBodyFields(bool WithReferenceAndComputer = true);
// The primary index on NO and the seven secondary indexes, in the order they are built.
std::vector<TIndexDef> MinorBodyIndexes();

// The orbital elements of a row: N from A with the constant 0.9856262 (degrees per day), L = M + NW
// without reduction to 0..360, the rest as stored.
TOrbitalElements RowToElements(double M, double NW, double OHM, double I, double E, double A, double Date);
// The same from the current record of an open table, and from a row read from it.
TOrbitalElements RecordElements(const TTable& Table);
TOrbitalElements RowElements(const TTable& Table, const TTableRow& Row);
// The name of a row read from an open table.
std::string RowName(const TTable& Table, const TTableRow& Row);

// True when the elements make an ellipse the orbit code may take: every value finite (as a double),
// 0 <= Ecc < 1 and A > 0.
bool IsDrawableEllipse(const TOrbitalElements& E);
