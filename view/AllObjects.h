#pragma once
// "Show all objects": every body of an element table as a dot of the view. A catalogue has a
// million and more bodies, so they are not objects: each is a few numbers in columns (structure of
// arrays), its orbit prepared once in floats, and one step solves Kepler's equation for all of
// them in loops the compiler vectorizes. A body keeps only its row's place in the table; its name
// is read from the table when a pick asks for it. Qt-free, so the window reads tables on a worker
// thread and solvista-render uses it as it stands.

#include "Canvas.h"
#include "Elements.h"
#include "Matrices.h"
#include "MinorBodyTable.h" // RowToElements, IsDrawableEllipse

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Where the dots of one Draw land: IsDrawable and WorldToScreen of the component in doubles, and
// the rectangle a dot must fall in (Left..Right, Top..Bottom, both ends included).
struct TDotProjection {
    double Cx = 0, Cy = 0, Cz = 0; // the centre body
    double Near2 = 0, Sun2 = 0;    // (5 Dim)^2, (0.03 Dim)^2
    double U[4]{}, V[4]{};         // the rows of the view that give screen x and y
    double XMin = 0, XRange = 1, YMin = 0, YRange = 1, W = 0, H = 0;
    int32_t Left = 0, Right = 0, Top = 0, Bottom = 0;
};

// A dot that is not drawn.
constexpr int32_t NoDot = INT32_MIN;

// A body that has no row in a table (added by hand).
constexpr uint32_t NoRow = UINT32_MAX;

// The bodies of a table, all in one colour.
class TAllObjectsList {
  public:
    // Elements that make no ellipse (IsDrawableEllipse) are refused: false, and nothing is added.
    // Bodies are kept grouped by eccentricity; within a group in the order they came. Row is the
    // body's place in the primary-key order of the table of SetSource (0 for the first row).
    bool Add(const TOrbitalElements& E, uint32_t Row = NoRow);
    int32_t Count() const;
    void Clear(); // and gives the memory back, and forgets the source
    void Reserve(size_t Count);
    // Moves the bodies of Other to this list; Other is left empty. A list without a source takes
    // Other's; bodies of two different tables keep no source, so none of them is named.
    void Append(TAllObjectsList&& Other);

    // The table the rows of the bodies are in ("" TableName: none).
    void SetSource(std::string Location, std::string TableName);
    // The NAME of body I's row, read from the table now; "" when the body has no row, the table
    // cannot be read at once (gone, locked), or the row no longer holds the body's orbit (the table
    // changed since it was read). Never waits for a lock. Where the keys run without gaps from the
    // first row (catalogues as imported) this is one open and one row read; past a gap the row is
    // counted to through the primary key.
    std::string Name(int32_t I) const;

    // Every body's position at JD in the frame of its elements, turned by the rotation in the upper
    // left 3 x 3 of Frame, on up to Threads threads (each position depends on nothing shared).
    void Update(Extended JD, const TMatrix& Frame, unsigned Threads);
    // Position of body I (0 <= I < Count) as of the last Update.
    TVector Position(int32_t I) const;

    // The pixel of every body From..To-1 (X, Y), or X = NoDot when it is not drawable or falls
    // outside the rectangle.
    void Project(const TDotProjection& P, int32_t From, int32_t To, TPixel* Out) const;

    TColor Color = 0x008080;

    // One body's columns: mean anomaly at J2000.0 and mean motion (radians, radians per day) in
    // doubles, since steps of a century and more must keep a millionth of a radian; the rest in
    // floats: eccentricity, the perihelion direction times A (P) and the direction 90 degrees
    // ahead times the semi-minor axis (Q), and the position of the last Update; and the row's
    // place. 60 bytes. The last group keeps the elements for ElementsToPosition instead (Exact).
    struct TBand {
        std::vector<double> M0, N;
        std::vector<float> Ecc, Px, Py, Pz, Qx, Qy, Qz, X, Y, Z;
        std::vector<TOrbitalElements> Exact;
        std::vector<uint32_t> Row;
        size_t Size() const { return X.size(); }
    };

  private:
    // Eccentricities below 0.3 (most of a catalogue), below 0.7, and above. Up to 0.7 the four
    // Newton steps of ElementsToPosition reach the root to well below a float's rounding, so the
    // floats may solve the equation their own way; above, those steps stop short of the root by
    // up to a hundredth of the orbit near the perihelion, and the few such bodies (a thousandth of
    // a catalogue) take ElementsToPosition itself, so that every dot stays where it always was.
    static constexpr int BandCount = 3;
    std::array<TBand, BandCount> FBands;
    std::string FLocation, FTableName;
    template <class F> void ForRange(int32_t From, int32_t To, F&& Visit) const;
};

struct TAllObjectsReport {
    int64_t Rows = 0;    // rows read
    int64_t Skipped = 0; // of them no ellipse
    bool Cancelled = false;
};

// Done rows of Total so far; false cancels the reading after the current batch.
using TAllObjectsProgress = std::function<bool(int64_t Done, int64_t Total)>;

// Reads the table TableName of Location (a directory or an alias, as the store resolves it) and
// adds one body per ellipse to Bodies, with its row and the table as the source. A cancelled reading leaves
// Bodies as it was. Throws ETableError when the table cannot be read.
TAllObjectsReport ReadAllObjects(const std::string& Location, const std::string& TableName,
                                 TAllObjectsList& Bodies, const TAllObjectsProgress& Progress = {});

// "[LOCATION:]TABLE" split at its last colon; without one, Location is DefaultLocation. A colon
// that only ends a Windows drive letter ("C:") belongs to the location.
void SplitTableSpec(const std::string& Spec, const std::string& DefaultLocation, std::string& Location,
                    std::string& TableName);
