#pragma once
// TSolarSystem: the non-visual component that owns every body, the current instant and every
// display setting; it recomputes positions and maps them to pixels. It raises no events: callers
// change properties, call operations and read the state back.
//
// Members are private; the drawing and scene-file parts of the class live in further .cpp files
// of this folder and reach the state directly.

#include "AllObjects.h"
#include "DatesAndTimes.h"
#include "Matrices.h"
#include "SSClasses.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

enum class TPlane : int32_t { XY = 0, XZ = 1, ZY = 2, D3 = 3 };

// The drawing surface (screen, printer page or off-screen bitmap); defined with the rendering.
class TCanvas;

// A dot of the all-objects list as the last Draw plotted it: its pixel and its index in the list.
struct TDrawnDot {
    int16_t X, Y;
    int32_t Index;
};

constexpr int ObjectColorCount = 13;
constexpr int MinorBodyColorIndex = 11;
constexpr int SatelliteColorIndex = 12;

class TSolarSystem {
  public:
    TSolarSystem();
    ~TSolarSystem();
    TSolarSystem(const TSolarSystem&) = delete;
    TSolarSystem& operator=(const TSolarSystem&) = delete;

    // --- Instant and recomputation ------------------------------------------------------------
    const TCalendarDate& Date() const { return FDate; }
    // Stores the date, sets CanShowObjects (years 1950..2050) and recomputes.
    void SetDate(const TCalendarDate& Date);
    bool CanShowObjects() const { return FCanShowObjects; }
    Extended JulianDay() const { return CalendarToJulianDay(FDate); }
    // Every body for the current Julian Day (planets with their satellites, chosen minor bodies,
    // all-objects bodies), then CenterPos. Leaves the obliquity state at the Julian Day.
    void Recompute();
    // Threads for the all-objects list (default: the processor count); 1 runs it on the caller's.
    unsigned UpdateThreads() const { return FUpdateThreads; }
    void SetUpdateThreads(unsigned Threads) { FUpdateThreads = Threads < 1 ? 1 : Threads; }
    // When set, Recompute hands every planet, chosen and all-objects body to it, on the caller's
    // thread, instead of the theories: the fuzz targets' cheap stand-in bodies (fuzz/StandInBodies.h).
    std::function<void(TOEObject& Body, Extended JD)> UpdateBody;

    // --- View ---------------------------------------------------------------------------------
    Extended Dim() const { return FDim; }
    // 0.001 <= X <= 100, otherwise ignored; also sets the view window and GridSpacing.
    void SetDim(Extended X);
    Extended GridSpacing() const { return FGridSpacing; }
    Extended XMin() const { return FXMin; }
    Extended XMax() const { return FXMax; }
    Extended YMin() const { return FYMin; }
    Extended YMax() const { return FYMax; }

    int32_t CenterObject() const { return FCenterObject; }
    // 0..8 a planet, 9 the Sun; anything else is ignored. An accepted value recomputes.
    void SetCenterObject(int32_t N);
    TVector CenterPos() const { return FCenterPos; }

    // Degrees at this interface, radians inside; each setter rebuilds ViewMatrix.
    Extended RotX() const { return RadToDeg(FRotX); }
    Extended RotY() const { return RadToDeg(FRotY); }
    Extended RotZ() const { return RadToDeg(FRotZ); }
    void SetRotX(Extended Degrees);
    void SetRotY(Extended Degrees);
    void SetRotZ(Extended Degrees);
    const TMatrix& ViewMatrix() const { return FViewMatrix; }

    // The drawing rectangle of the last Draw.
    int32_t Left() const { return FLeft; }
    int32_t Top() const { return FTop; }
    void SetLeft(int32_t Value) { FLeft = Value; }
    void SetTop(int32_t Value) { FTop = Value; }
    int32_t Width() const { return FWidth; }
    int32_t Height() const { return FHeight; }

    // --- Stored-only settings -----------------------------------------------------------------
    TPlane Plane = TPlane::D3;
    int32_t GridMode = 2; // 1 radial grid, 2 rectangular grid, anything else none
    bool ShowOrbits = true;
    bool ShowNames = true;
    bool ShowSun = true;
    bool ShowRotAxis = false;
    bool ShowRotation = false;
    bool ShowPerpendiculars = false;
    bool ShowApsides = false;
    bool ShowLineOfNodes = false;
    bool ShowDirections = true;
    bool ShowSatellites = true;
    TColor GridColor = 0x505050;
    TColor BgColor = 0;
    TColor SunColor = 0x00FFFF;
    TColor AxesColor = 0;
    TColor PerpendicularColor = 0x505050;

    // --- Colours ------------------------------------------------------------------------------
    // Index 0..12 (0..8 planets, 11 minor bodies, 12 satellites); other indexes throw
    // std::out_of_range.
    TColor GetObjectColor(int Index) const;
    // Stores the entry and recolours the bodies that use it.
    void SetObjectColor(int Index, TColor Color);

    // --- Lists (owned) ------------------------------------------------------------------------
    TOEObjectList& PlanetsList() { return *FPlanetsList; }
    TOEObjectList& AsteroidsList() { return *FAsteroidsList; }
    // The bodies of "Show all objects", drawn as dots in the colour of entry 11.
    TAllObjectsList& AsteroidsFullList() { return *FAsteroidsFullList; }
    TDirectionList& DirectionList() { return *FDirectionList; }
    const TOEObjectList& PlanetsList() const { return *FPlanetsList; }
    const TOEObjectList& AsteroidsList() const { return *FAsteroidsList; }
    const TAllObjectsList& AsteroidsFullList() const { return *FAsteroidsFullList; }
    const TDirectionList& DirectionList() const { return *FDirectionList; }
    // Item Body (0..8) of PlanetsList.
    TPlanet& Planet(int32_t Body) const;

    // --- Geometry -----------------------------------------------------------------------------
    Extended DistanceFromCenter(const TVector& P) const;
    Extended DistanceFromSun(const TVector& P) const;
    // Angle at the centre body between the Sun and P, radians; -99 when undefined (the Sun as
    // centre, or P at the centre).
    Extended Elongation(const TVector& P) const;
    // Whether a point may be drawn at the current zoom: within 5 Dim of the centre and not hidden
    // behind the Sun's mark. Points without a position (NaN) are never drawable.
    bool IsDrawable(const TVector& P) const;
    // Pixel of P in the drawing rectangle (no clipping).
    void WorldToScreen(const TVector& P, int32_t& X, int32_t& Y) const;
    // IsDrawable, WorldToScreen and the drawing rectangle of the last Draw in doubles, as the
    // all-objects dots are projected (SolarSystemDraw.cpp).
    TDotProjection DotProjection() const;

    // --- Drawing and scene file -----------------------------------------------------------------
    // Draw, Redraw (SolarSystemDraw.cpp) and WriteData, ReadData, ReadDataV15, ReadDataV10
    // (SolarSystemStream.cpp) join the class here.
    // >>> Scene-file stream (SolarSystemStream.cpp): the component's block of a scene file in
    // versions 1.6 (written and read), 1.5 and 1.0 (read). Reading throws EStreamEnd when the data
    // end early, EMalformedValue for a value of the wrong kind, a Julian Day outside 0..4000000 or
    // more satellites than the planet has.
    void WriteData(TValueWriter& Writer) const;
    void ReadData(TValueReader& Reader);
    void ReadDataV15(TValueReader& Reader);
    void ReadDataV10(TValueReader& Reader);
    friend class TSolarSystemStreamer; // the reading steps the three versions share
    // <<< Scene-file stream
    // >>> Drawing (SolarSystemDraw.cpp): the whole scene on Canvas in the rectangle Left, Top,
    // Width x Height, clipped to it. MarkSizeMode 0 screen, 1 and 2 printer (small and large
    // marks); ColorScheme 0 black on white, 1 white on black, 2 colours on BgColor, 3 colours on
    // white. A null canvas draws nothing. Redraw repeats the last Draw at (0, 0).
    void Draw(TCanvas* Canvas, int32_t Top, int32_t Left, int32_t Width, int32_t Height, uint8_t MarkSizeMode,
              uint8_t ColorScheme);
    void Redraw();
    // Forgets the last canvas when it is Canvas (so Redraw never reaches a canvas that is gone).
    void ForgetCanvas(const TCanvas* Canvas) {
        if (FLastCanvas == Canvas) FLastCanvas = nullptr;
    }
    class TScenePainter; // one Draw call
    // <<< Drawing
    const TCanvas* LastCanvas() const { return FLastCanvas; }
    // With KeepDrawnDots, Draw keeps the pixels of the all-objects dots it plotted, for picking
    // with the mouse; DrawSerial tells one Draw from the next.
    bool KeepDrawnDots = false;
    const std::vector<TDrawnDot>& DrawnDots() const;
    uint64_t DrawSerial() const { return FDrawSerial; }
    uint8_t ColorScheme() const { return FColorScheme; }
    uint8_t MarkSizeMode() const { return FMarkSizeMode; }

  private:
    void RebuildViewMatrix();

    int32_t FWidth = 500, FHeight = 500, FLeft = 0, FTop = 0;
    TCanvas* FLastCanvas = nullptr; // borrowed
    // Each drawing thread's dots, in buffers that keep their room from one Draw to the next; joined
    // into one list only when a pick asks for it.
    std::vector<std::vector<TDrawnDot>> FDrawnSlices;
    mutable std::vector<TDrawnDot> FDrawnDots;
    mutable uint64_t FDrawnDotsSerial = 0;
    uint64_t FDrawSerial = 0;
    uint8_t FColorScheme = 2, FMarkSizeMode = 0;

    TCalendarDate FDate;
    bool FCanShowObjects = false;
    unsigned FUpdateThreads = 1;

    std::array<TColor, ObjectColorCount> FObjectColors{};
    std::unique_ptr<TOEObjectList> FPlanetsList, FAsteroidsList;
    std::unique_ptr<TAllObjectsList> FAsteroidsFullList;
    std::unique_ptr<TDirectionList> FDirectionList;

    Extended FDim = 0, FGridSpacing = 0.001L, FXMin = 0, FXMax = 0, FYMin = 0, FYMax = 0;
    int32_t FCenterObject = SunBodyNumber;
    TVector FCenterPos;
    Extended FRotX = 0, FRotY = 0, FRotZ = 0; // radians
    TMatrix FViewMatrix{};
};
