#pragma once
// The bodies of the solar-system model with their cached positions and 360-point orbits, the
// satellites, the owning lists and the user-defined direction lines.
//
// Positions are heliocentric AU in the mean ecliptic and equinox of the date: planets' mean
// elements are of the date, minor bodies' elements (J2000.0) are turned to it in TAsteroid; plain
// TOEObjects (the all-objects dots) stay in the frame of their elements and the view turns them.
// Satellites hold planetocentric positions. Positions
// change only in Update; everything else reads them.

#include "Compact.h"
#include "Elements.h"
#include "Matrices.h"
#include "ValueStream.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// $00BBGGRR, red in the low byte.
using TColor = uint32_t;

// Body numbers.
constexpr int32_t SunBodyNumber = 9;       // only as a centre or a line end
constexpr int32_t MinorBodyNumber = 11;    // every asteroid and comet
constexpr int32_t NewSatelliteNumber = 12; // a satellite before its class numbers it
constexpr int32_t MoonBodyNumber = 13;
constexpr int OrbitPointCount = 360;

// One orbit point in doubles: the points serve the drawing only, where 1e-16 of an orbit's size
// is far below a pixel at any scale; positions keep the extended format.
struct TOrbitPoint {
    double X = 0, Y = 0, Z = 0;

    TOrbitPoint() = default;
    TOrbitPoint(double X, double Y, double Z) : X(X), Y(Y), Z(Z) {}
    TOrbitPoint(const TVector& V) : X(double(V.X)), Y(double(V.Y)), Z(double(V.Z)) {}
    operator TVector() const { return {X, Y, Z}; }
};

// Points 1..360 of an orbit; element k - 1 holds point k. The storage (8.6 KB) is taken on the
// first write and can be given back, so a body whose orbit is not drawn carries none; reading a
// store that holds nothing gives zero points. The store also remembers for which instant and
// elements its writer computed it (any write through it forgets that).
class TOrbitPoints {
  public:
    using TArray = std::array<TOrbitPoint, OrbitPointCount>;

    TOrbitPoints() = default;
    TOrbitPoints(const TOrbitPoints& Other)
        : FStore(Other.FStore ? std::make_unique<TStore>(*Other.FStore) : nullptr) {}
    TOrbitPoints& operator=(const TOrbitPoints& Other) {
        if (this != &Other) FStore = Other.FStore ? std::make_unique<TStore>(*Other.FStore) : nullptr;
        return *this;
    }

    bool Held() const { return FStore != nullptr; }
    void Release() { FStore.reset(); }
    static constexpr size_t size() { return OrbitPointCount; }
    const TOrbitPoint& operator[](size_t I) const { return FStore ? FStore->Points[I] : Zero()[I]; }
    TOrbitPoint& operator[](size_t I) { return Points()[I]; }
    void fill(const TOrbitPoint& P) { Points().fill(P); }
    TArray::iterator begin() { return Points().begin(); }
    TArray::iterator end() { return Points().end(); }
    TArray::const_iterator begin() const { return FStore ? FStore->Points.cbegin() : Zero().cbegin(); }
    TArray::const_iterator end() const { return FStore ? FStore->Points.cend() : Zero().cend(); }

    // True when the points held were computed for JD and these elements.
    bool HeldFor(Extended JD, const TOrbitalElements& E) const {
        if (!FStore || !FStore->Keyed || FStore->JD != JD) return false;
        const TOrbitalElements& k = FStore->Elements;
        return k.Epoch == E.Epoch && k.Incl == E.Incl && k.Node == E.Node && k.Peri == E.Peri && k.A == E.A &&
               k.N == E.N && k.Ecc == E.Ecc && k.L == E.L;
    }
    void SetKey(Extended JD, const TOrbitalElements& E) {
        TStore& store = Store();
        store.Keyed = true;
        store.JD = JD;
        store.Elements = E;
    }

  private:
    struct TStore {
        TArray Points{};
        bool Keyed = false;
        Extended JD = 0;
        TOrbitalElements Elements;
    };
    TStore& Store() {
        if (!FStore) FStore = std::make_unique<TStore>();
        return *FStore;
    }
    TArray& Points() {
        TStore& store = Store();
        store.Keyed = false;
        return store.Points;
    }
    static const TArray& Zero() {
        static const TArray zero{};
        return zero;
    }
    std::unique_ptr<TStore> FStore;
};

// A picture's window for orbit points: the point p (in the frame of the positions) lands at
// (U p + U[3], V p + V[3]); only the points that may land within X1..X2, Y1..Y2 are wanted.
struct TPointWindow {
    double U[4], V[4], X1, X2, Y1, Y2;
};

class TAstronomialObject {
  public:
    TAstronomialObject(std::string Name, TColor Color, int32_t BodyNumber);
    virtual ~TAstronomialObject();
    TAstronomialObject(const TAstronomialObject&) = delete;
    TAstronomialObject& operator=(const TAstronomialObject&) = delete;

    virtual void Update(Extended JD) = 0;

    // Position as longitude (-pi, pi], latitude and distance; all zero for the zero vector.
    // Derived on request rather than stored: the "all objects" bodies never need it, and storing
    // it would cost 30 bytes per body.
    TSpherical SphericalPos() const;

    std::string Name;
    TCompactVector Position; // AU; NaN when the elements give no position (see TOEObject)
    int32_t BodyNumber;
    TColor Color;
    bool Visible = true;
};

// A body on a fixed Keplerian orbit. Plain instances are the "all objects" dots of the view.
// Elements outside 0 <= Ecc < 1 give no position: Update sets it to NaN (and orbit points
// likewise), so one bad record neither stops a recomputation nor lands on the Sun.
class TOEObject : public TAstronomialObject {
  public:
    TOEObject(std::string Name, const TOrbitalElements& Elements, TColor Color, int32_t BodyNumber);
    void Update(Extended JD) override;
    // Update without the orbit points of the bodies that have them (orbits not drawn).
    virtual void UpdatePosition(Extended JD) { TOEObject::Update(JD); }
    // True when Update reads and writes nothing but this object, so it may run on any thread.
    virtual bool IndependentUpdate() const { return true; }

    TCompactElements Elements;
};

class TOrbitalObject : public TOEObject {
  public:
    using TOEObject::TOEObject;
    // Position, then point k at JD + k * Step with Step = (360 / N) / 359 days: points 1 and 360
    // are one period apart. Elements with N <= 0 have no period; their points are NaN.
    void Update(Extended JD) override;
    // The position alone; the orbit points are given back (a body whose orbit is not drawn).
    void UpdatePosition(Extended JD) override;
    TVector GetOrbitPoint(int Index) const; // Index 1..360; anything else throws std::out_of_range
    // The points Update would store for JD (point k in Points[k - 1]; NaN where it stores NaN),
    // without storing them: the drawing of many chosen bodies takes them a body at a time. With a
    // Window, the points that cannot land in it are left NaN and cost nothing.
    void ComputeOrbitPoints(Extended JD, TOrbitPoints::TArray& Points,
                            const TPointWindow* Window = nullptr) const;

    TOrbitPoints OrbitPoints;

  protected:
    // Minor bodies' elements are given in the J2000 ecliptic; their position and points are turned
    // to the ecliptic of each date, where the planets are.
    virtual bool ElementsInJ2000() const { return false; }
};

class TPlanet;
class TSatellite;

// Owning, ordered list; items are freed when cleared (last to first) or destroyed.
template <typename T> class TOwningList {
  public:
    TOwningList() = default;
    TOwningList(const TOwningList&) = delete;
    TOwningList& operator=(const TOwningList&) = delete;
    ~TOwningList() { Clear(); }

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // 0-based; an index outside 0..Count-1 throws std::out_of_range.
    T* Items(int32_t Index) const {
        if (Index < 0 || Index >= Count())
            throw std::out_of_range("List index " + std::to_string(Index) + " out of bounds (" +
                                    std::to_string(Count()) + " items)");
        return FItems[static_cast<size_t>(Index)].get();
    }
    // Appends and takes ownership; returns the item.
    template <typename U> U* Add(std::unique_ptr<U> Item) {
        U* raw = Item.get();
        FItems.push_back(std::move(Item));
        return raw;
    }
    void Clear() {
        while (!FItems.empty())
            FItems.pop_back();
    }
    // Frees and removes item Index; an index outside 0..Count-1 throws std::out_of_range.
    void Delete(int32_t Index) {
        Items(Index);
        FItems.erase(FItems.begin() + Index);
    }
    void Reserve(size_t Count) { FItems.reserve(Count); }
    // Frees the items from Count on, last first (nothing when Count >= the number of items).
    void Truncate(int32_t Count) {
        while (int32_t(FItems.size()) > std::max(Count, 0))
            FItems.pop_back();
    }

    auto begin() const { return FItems.begin(); }
    auto end() const { return FItems.end(); }

  protected:
    std::vector<std::unique_ptr<T>> FItems;
};

class TSatelliteList : public TOwningList<TSatellite> {};

class TOEObjectList : public TOwningList<TOEObject> {
  public:
    // Frees and removes every item whose Name equals Name exactly (case-sensitive).
    void RemoveByName(std::string_view Name);
    // Update(JD) on every item, first to last (UpdatePosition without OrbitPoints). With
    // Threads > 1 a long list whose items all update independently is shared out over that many
    // threads.
    void UpdateAll(Extended JD, unsigned Threads = 1, bool OrbitPoints = true);

    // Count, then one version-1.6 record per item.
    void WriteList(TValueWriter& W) const;
    // Replace the contents from a count and records of version 1.6, 1.5 or 1.0. Records with
    // body number 0..8 become planets, 11 minor bodies; others are skipped. A stream error ends
    // the reading with the items read so far kept.
    void ReadList(TValueReader& R);
    void ReadListV15(TValueReader& R);
    void ReadListV10(TValueReader& R);

  private:
    void ReadRecords(TValueReader& R, int Version);
};

class TSatellite : public TAstronomialObject {
  public:
    TSatellite(std::string Name, TColor Color, TPlanet* Parent);
    Extended PlanetDistance() const;        // AU
    TVector GetOrbitPoint(int Index) const; // Index 1..360

    // How far (AU) the orbit points may lie from those of the current instant before Update
    // computes them anew; 0, the default, computes them at every Update. The theories cost 361
    // evaluations per orbit, and an orbit that moved by less than a fraction of a pixel need not
    // be drawn anew.
    Extended OrbitTolerance = 0;
    // A bound (AU) on how far the points held lie from those of the last Update's instant: 0
    // when they were computed for it.
    Extended OrbitError() const { return FOrbitError; }
    // True when the points held are those of the last Update's instant.
    bool OrbitCurrent() const { return FOrbitJD == FJD && OrbitPoints.Held(); }
    // The orbit points for the instant of the last Update, whatever the tolerance.
    void RefreshOrbit();

    TOrbitPoints OrbitPoints; // planetocentric, AU
    Extended Period = 0;      // days
    TPlanet* Parent;          // not owned
    Extended Diameter = 0;    // km
    Extended Mass = 0;        // kg
    Extended SemiAxis = 0;    // km
    Extended Eccentricity = 0;
    Extended Inclination = 0; // degrees
    std::string Designation;

  protected:
    // Fixed data from the satellite tables of Planet (4, 5, 6) for this BodyNumber.
    void TakePhysicalData(int32_t Planet);
    // The planetocentric position at JD; without a theory the satellite stays at its planet.
    virtual TVector PositionAt(Extended) const { return {}; }
    // Position at JD, then the orbit points unless those held are within OrbitTolerance.
    void UpdatePositionAndOrbit(Extended JD);

  private:
    // Whether the points of FOrbitJD can stand for those of JD: the orbit drifts by about the gap
    // between points 1 and 360 (one period apart) per period, and the body at JD must lie on
    // the points' path.
    bool OrbitStillHolds(Extended JD);

    Extended FJD = 0, FOrbitJD = 0, FOrbitError = 0;
};

class TPlanet : public TOrbitalObject {
  public:
    TPlanet(int32_t BodyNumber, TColor Color); // BodyNumber 0..8, else std::out_of_range
    ~TPlanet() override;
    // Mean elements of the date, orbit cache, then the position of the planetary theory (Pluto
    // keeps its Keplerian one), then every satellite.
    void Update(Extended JD) override;
    void UpdatePosition(Extended JD) override { Update(JD); } // a planet's orbit is always drawn
    bool IndependentUpdate() const override { return false; }

    void SetSatellitesColor(TColor Color);
    // The last satellite with that number, or nullptr.
    TSatellite* FindSatellite(int32_t BodyNumber) const;

    Extended Mass;     // kg
    Extended Diameter; // AU
    TSatelliteList Satellites;
    Extended SemiAxis; // AU, A of the current elements
    Extended Period;   // days, 360 / N of the current elements
};

// A chosen minor body. Its elements refer to the ecliptic and equinox of J2000.0 (as the element
// tables give them); Update turns its position and orbit points to the mean ecliptic and equinox
// of the date, the frame of the planets beside it.
class TAsteroid : public TOrbitalObject {
  public:
    TAsteroid(std::string Name, const TOrbitalElements& Elements, TColor Color);

  protected:
    bool ElementsInJ2000() const override { return true; }
};

class TEarthMoon : public TSatellite {
  public:
    TEarthMoon(TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;

    Extended NodeLongitude = 0;    // degrees
    Extended PerigeeLongitude = 0; // degrees

  protected:
    TVector PositionAt(Extended JD) const override;
};

// Number: 140..143; outside the table throws std::out_of_range (also for the other planets).
class TJupiterMoon : public TSatellite {
  public:
    TJupiterMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;

  protected:
    TVector PositionAt(Extended JD) const override;
};

// Number: 150..167 (the theory covers 156..167; the others stay at the planet).
class TSaturnMoon : public TSatellite {
  public:
    TSaturnMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;

  protected:
    TVector PositionAt(Extended JD) const override;
};

// Number: 170..174.
class TUranusMoon : public TSatellite {
  public:
    TUranusMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;

  protected:
    TVector PositionAt(Extended JD) const override;
};

// One user-defined line between two bodies (0..8 a planet, 9 the Sun).
class TDirection {
  public:
    TDirection(int32_t FromBody, int32_t ToBody, TColor Color);
    void Assign(const TDirection& Source);
    void WriteTo(TValueWriter& W) const;
    void ReadFrom(TValueReader& R);

    bool Visible = true;
    int32_t FromBody;
    int32_t ToBody;
    TColor Color;
};

class TDirectionList : public TOwningList<TDirection> {
  public:
    // Clear, then a visible copy of each line of Source, in order.
    void Assign(const TDirectionList& Source);
    void WriteList(TValueWriter& W) const;
    void ReadList(TValueReader& R);
};
