#pragma once
// Import definitions: where each quantity stands in a catalogue line and how it is given. They are
// kept in ".svi" files (initialisation-file form, numbers with "." as decimal separator).

#include "Mathematics.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

struct TFieldSlot {
    std::string Section; // section name in the definition file
    int32_t Start = 1;   // first column, from 1 (1..1024)
    int32_t Length = 8;  // characters (1..64)
};

enum TSlotIndex : int {
    siName,
    siEccentricity,
    siInclination,
    siSemiMajorAxis,
    siDistPerihelion,
    siDailyMotion,
    siLonAscNode,
    siArgPerihelion,
    siLonPerihelion,
    siPerihelionPass,
    siMeanAnomaly,
    siEpoch,
    siMPCClassification,
    siReference,
    siComputer,
    SlotCount
};

// Section names and the importer window's row labels, by slot.
extern const std::array<const char*, SlotCount> SlotSections;
extern const std::array<const char*, SlotCount> SlotLabels;

// The codes of the options, as the definition files store them.
enum TSemiMajorAxisSource : int32_t { saGiven = 0, saFromPerihelionDistance = 1, saFromDailyMotion = 2 };
enum TLonPerihelionSource : int32_t { lpGiven = 0, lpFromArgument = 1 };
enum TMeanAnomalySource : int32_t { maGiven = 0, maFromPerihelionPassage = 1 };
enum TEpochFormat : int32_t { efJulianDay = 1, efCompact = 2, efSpaced = 3, efPacked = 4, efFixed = 5 };

struct TImportDefinition {
    std::string InputFile;
    std::string TableName; // without ".db"
    std::array<TFieldSlot, SlotCount> Slots;
    int32_t SemiMajorAxisData = saGiven; // a TSemiMajorAxisSource
    int32_t LonPerihelionData = lpGiven; // a TLonPerihelionSource
    int32_t MeanLongEpochData = maGiven; // a TMeanAnomalySource
    int32_t MaxRecordCount = 10000;
    int32_t EpochFormat = efJulianDay; // a TEpochFormat: JD, YYYYMMDD, YYYY MM DD.DDD, packed, fixed JD
    Extended FixedEpoch = 2451544.5L;  // -1 when its text is no number
    bool MPCClassification = false;
    bool HasReference = false;
    bool HasComputer = false;

    TImportDefinition(); // the window's start-up values
};

// The record limit reaches 10 000 000, enough for the whole MPCORB catalogue; definitions written
// with the earlier limit of 500 000 read as they always did.
constexpr int32_t MaxSlotStart = 1024, MaxSlotLength = 64, MaxRecordLimit = 10000000;

// Reads a definition file over Definition. Missing keys take the file defaults (start 1, length 8,
// record limit 100000, ...), except the three check-box flags, which keep their current values.
// Numbers are held to the window's limits; an epoch format outside 1..5 and list choices outside
// their lists leave the current value. A missing file is read as an empty one.
void LoadDefinition(const std::filesystem::path& FileName, TImportDefinition& Definition);

// Writes every key; via a temporary file and a rename. Throws std::system_error on failure.
void SaveDefinition(const std::filesystem::path& FileName, const TImportDefinition& Definition);

// The fixed epoch as the window's edit would take it: its number, or -1 when it is none.
Extended FixedEpochFromText(const std::string& Text);
