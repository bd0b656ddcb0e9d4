#pragma once
// "Show all objects": every body of an element table as an unnamed dot of the view. The table is
// read in key order in batches straight from the store's file, so a catalogue of 1.5 million rows
// loads in about a second; rows that cannot be an ellipse are skipped and counted. Qt-free, so the
// window runs it on a worker thread and solvista-render calls it as it stands.

#include "MinorBodyTable.h" // RowToElements, IsDrawableEllipse
#include "SSClasses.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

struct TAllObjectsReport {
    int64_t Rows = 0;    // rows read
    int64_t Skipped = 0; // of them no ellipse
    bool Cancelled = false;
};

// Done rows of Total so far; false cancels the reading after the current batch.
using TAllObjectsProgress = std::function<bool(int64_t Done, int64_t Total)>;

using TBodyVector = std::vector<std::unique_ptr<TOEObject>>;

// Reads the table TableName of Location (a directory or an alias, as the store resolves it) and
// appends one body per ellipse to Bodies (a TCatalogueBody: empty name, the elements, Color, body
// number 11).
// A cancelled reading leaves Bodies empty. Throws ETableError when the table cannot be read.
TAllObjectsReport ReadAllObjects(const std::string& Location, const std::string& TableName, TColor Color,
                                 TBodyVector& Bodies, const TAllObjectsProgress& Progress = {});

// Moves the bodies to the end of List.
void AppendBodies(TOEObjectList& List, TBodyVector&& Bodies);

// "[LOCATION:]TABLE" split at its last colon; without one, Location is DefaultLocation. A colon
// that only ends a Windows drive letter ("C:") belongs to the location.
void SplitTableSpec(const std::string& Spec, const std::string& DefaultLocation, std::string& Location,
                    std::string& TableName);
