#pragma once
// Scene files (".orb"): the component's block plus the settings of the windows around it, in
// three layouts. Version 1.6 is written; 1.6, 1.5 and 1.0 (which also covers 1.1) are read.
//
// Nothing here touches a window. Loading fills a plain record with the window fields and leaves
// applying them to the windows; the component block goes through TSceneComponent, which
// TSolarSystem implements through TSolarSystemScene below (tests may plug in other blocks).
//
// Reading never trusts the file: every count and length is checked against the bytes that are
// left, a file of more than MaxSceneFileSize bytes is refused, and every failure ends as one of
// the statuses below instead of an exception, a crash or a long loop. Saving writes a temporary
// file beside the target and renames it over the target only when complete.

#include "ValueStream.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

class TSolarSystem;

enum class TSceneVersion { V10, V15, V16, Unknown };

// The component's part of the stream.
class TSceneComponent {
  public:
    virtual ~TSceneComponent() = default;
    virtual void WriteData(TValueWriter& Writer) = 0;
    virtual void ReadData(TValueReader& Reader) = 0;
    virtual void ReadDataV15(TValueReader& Reader) = 0;
    virtual void ReadDataV10(TValueReader& Reader) = 0;
    virtual void Recompute() = 0;
};

class TSolarSystemScene : public TSceneComponent {
  public:
    explicit TSolarSystemScene(TSolarSystem& System) : FSystem(System) {}
    void WriteData(TValueWriter& Writer) override;
    void ReadData(TValueReader& Reader) override;
    void ReadDataV15(TValueReader& Reader) override;
    void ReadDataV10(TValueReader& Reader) override;
    void Recompute() override;

  private:
    TSolarSystem& FSystem;
};

struct TWindowBounds {
    int32_t Left = 0, Top = 0, Width = 0, Height = 0;
    friend bool operator==(const TWindowBounds&, const TWindowBounds&) = default;
};

// The fields of a scene file outside the component block, as the windows keep them.
struct TSceneRecord {
    bool ShowAllObjects = false; // main window, "Show all objects"
    bool RealTime = false;       // main window, real-time mode (not in 1.0 files)
    Extended TimeStep = 1;       // main window, FTimeStep
    int32_t TimeUnit = 3;        // main window, FTimeUnit: 0 minute, 1 hour, 3 day, 9/10 years
    bool MonitorVisible = false;
    std::string MonitorEntry;             // the monitor's selected object-list entry
    uint32_t DescriptionColor = 0xFFFFFF; // TColor of the description background
    bool DescriptionVisible = false;
    std::string TableLocation = "MPC"; // minor-body table store
    std::string TableName;
    std::vector<std::string> DescriptionLines; // rich text, line by line (not in 1.0 files)

    // Version 1.0 only.
    TWindowBounds MainWindow;
    int32_t MonitorLeft = 0, MonitorTop = 0;
    TWindowBounds DescriptionWindow;

    friend bool operator==(const TSceneRecord&, const TSceneRecord&) = default;
};

constexpr size_t MaxSceneFileSize = 64u << 20;

// How far a reading got, in file order. A window applies the record's fields of every stage up to
// and including Reached; fields of later stages still hold the values the caller put in.
enum class TSceneStage {
    None,        // nothing read (unknown version, or the component block failed)
    Component,   // the component block (1.0: with the main window's bounds)
    Time,        // show-all switch (apply it only from stage Table on), real-time flag, step, unit
    Monitor,     // visibility and entry (1.0: with its left and top)
    Description, // colour and visibility (1.0: with the description window's bounds)
    Table,       // store location and table name: the scene counts as loaded from here on
    Lines,       // the description text (1.5, 1.6)
};

enum class TSceneLoadStatus {
    Loaded,         // the whole file was read
    UnknownVersion, // a signature of no known version: nothing read, nothing to show
    ReadError,      // the file ended inside a value (1.0: any failure); show Message in an error box
    Malformed,      // a 1.5 or 1.6 value of the wrong kind or out of range; Message describes it
};

struct TSceneLoadResult {
    TSceneVersion Version = TSceneVersion::Unknown;
    TSceneLoadStatus Status = TSceneLoadStatus::UnknownVersion;
    TSceneStage Reached = TSceneStage::None;
    std::string Message;
    // Non-empty after a complete read of a 1.5 or 1.0 file: ask it (Yes/No) and on Yes save the
    // scene to the same path.
    std::string ConvertQuestion;
    // Version 1.0: the companion rich-text file holding the description (it may not exist).
    std::string CompanionRtf;
};

// The file cannot be opened or read from at all (the caller reports the platform's message).
class ESceneOpenError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Text of the first value, trimmed of blanks and control characters at both ends: "sv v1.6",
// "sv v1.5", anything else Unknown; a first value that is not a string means 1.0.
TSceneVersion DetectSceneVersion(std::span<const uint8_t> Bytes);

// The whole file in memory. Status and stages as for LoadScene; Path only names the file in
// messages and the companion ".rtf".
TSceneLoadResult ReadScene(std::span<const uint8_t> Bytes, const std::string& Path,
                           TSceneComponent& Component, TSceneRecord& Record);
std::vector<uint8_t> WriteScene(TSceneComponent& Component, const TSceneRecord& Record);

// Reads Path. For a known version the record's description is cleared and hidden first; the
// record's other fields change as they are read. Throws ESceneOpenError when Path cannot be read.
TSceneLoadResult LoadScene(const std::string& Path, TSceneComponent& Component, TSceneRecord& Record);
TSceneLoadResult LoadScene(const std::string& Path, TSolarSystem& System, TSceneRecord& Record);

// Writes version 1.6 to Path. Returns an empty string on success, else the error-box text
// "Could not create file <Path>." and, on a line of its own, the system's reason ("Permission
// denied."; a write-protected file is refused); the previous file at Path is then left as it was.
std::string SaveScene(const std::string& Path, TSceneComponent& Component, const TSceneRecord& Record);
std::string SaveScene(const std::string& Path, TSolarSystem& System, const TSceneRecord& Record);

// The table location a window falls back to when the stored table cannot be opened.
inline std::string SceneTableFallbackLocation(TSceneVersion Version) {
    return Version == TSceneVersion::V10 ? std::string() : std::string("MPC");
}
