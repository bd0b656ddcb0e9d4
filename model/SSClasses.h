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

// Points 1..360 of an orbit; element k - 1 holds point k.
using TOrbitPoints = std::array<TVector, OrbitPointCount>;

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
    TVector GetOrbitPoint(int Index) const; // Index 1..360; anything else throws std::out_of_range

    TOrbitPoints OrbitPoints{};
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
    // Update(JD) on every item, first to last. With Threads > 1 a long list whose items all
    // update independently is shared out over that many threads. With Frame, each position is
    // then turned by it on the same thread (the all-objects dots to the frame of the date).
    void UpdateAll(Extended JD, unsigned Threads = 1, const TMatrix* Frame = nullptr);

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

    TOrbitPoints OrbitPoints{}; // planetocentric, AU
    Extended Period = 0;        // days
    TPlanet* Parent;            // not owned
    Extended Diameter = 0;      // km
    Extended Mass = 0;          // kg
    Extended SemiAxis = 0;      // km
    Extended Eccentricity = 0;
    Extended Inclination = 0; // degrees
    std::string Designation;

  protected:
    // Fixed data from the satellite tables of Planet (4, 5, 6) for this BodyNumber.
    void TakePhysicalData(int32_t Planet);
    // Position and orbit cache from a theory on the B1950-to-J2000 reduced ecliptic, brought to
    // the ecliptic of each instant through the shared obliquity state.
    void UpdateFromTheory(Extended JD, TVector (*Theory)(int32_t, Extended));
};

class TPlanet : public TOrbitalObject {
  public:
    TPlanet(int32_t BodyNumber, TColor Color); // BodyNumber 0..8, else std::out_of_range
    ~TPlanet() override;
    // Mean elements of the date, orbit cache, then the position of the planetary theory (Pluto
    // keeps its Keplerian one), then every satellite.
    void Update(Extended JD) override;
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
    void Update(Extended JD) override;
};

class TEarthMoon : public TSatellite {
  public:
    TEarthMoon(TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;

    Extended NodeLongitude = 0;    // degrees
    Extended PerigeeLongitude = 0; // degrees
};

// Number: 140..143; outside the table throws std::out_of_range (also for the other planets).
class TJupiterMoon : public TSatellite {
  public:
    TJupiterMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;
};

// Number: 150..167 (the theory covers 156..167; the others stay at the planet).
class TSaturnMoon : public TSatellite {
  public:
    TSaturnMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;
};

// Number: 170..174.
class TUranusMoon : public TSatellite {
  public:
    TUranusMoon(int32_t Number, TColor Color, TPlanet* Parent);
    void Update(Extended JD) override;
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
