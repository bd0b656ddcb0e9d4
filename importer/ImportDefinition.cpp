/*
 * Turns import definitions into initialisation-file text and back. Each slot keeps its Start and
 * Length under its own section, the file and table names sit in their own sections, and the other
 * choices and flags go under "Options". Loading holds each value to its allowed range or keeps the
 * current one, so a hand-edited file cannot push the window past its limits. Saving writes every
 * key, so a saved file reloads to the same values.
 */
#include "ImportDefinition.h"

#include "IniFile.h"
#include "NumberFormat.h"

#include <algorithm>
#include <cmath>

// Indexed by TSlotIndex, so the order must follow that enum; these are the section names in
// existing .svi files, and renaming one makes old files fall back to defaults for that slot.
const std::array<const char*, SlotCount> SlotSections = {
    "Name",        "Eccentricity", "Inclination",       "SemiMajorAxis", "DistPerihelion",
    "DailyMotion", "LonAscNode",   "ArgPerihelion",     "LonPerihelion", "PerihelionPass",
    "MeanAnomaly", "Epoch",        "MPCClassification", "Reference",     "Computer"};

// Also indexed by TSlotIndex; CheckSlots quotes these labels when it reports overlapping columns.
const std::array<const char*, SlotCount> SlotLabels = {"object name",
                                                       "eccentricity (e)",
                                                       "inclination (deg)",
                                                       "semi major axis (AU)",
                                                       "distance of perihelion (AU)",
                                                       "daily motion [deg]",
                                                       "lon. of asc. node (deg)",
                                                       "argument of perihelion (deg)",
                                                       "longitude of perihelion (deg)",
                                                       "perihel pass. (date format)",
                                                       "mean longitude (deg)",
                                                       "epoch (date format)",
                                                       "classification code (MPC)",
                                                       "reference",
                                                       "computer"};

// Loading and saving find a slot's section only through Slot.Section, so this loop ties every slot
// to its name.
TImportDefinition::TImportDefinition() {
    for (int i = 0; i < SlotCount; ++i)
        Slots[i].Section = SlotSections[i];
}

// Strips control characters and blanks from both ends and reads the rest with '.' as separator: "
// 2451544.5 " gives 2451544.5, "abc" gives -1.
Extended FixedEpochFromText(const std::string& Text) {
    std::string_view t = Text;
    while (!t.empty() && static_cast<unsigned char>(t.front()) <= ' ')
        t.remove_prefix(1);
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ')
        t.remove_suffix(1);
    const auto v = TryStrToFloat(t, '.');
    // A value beyond the reals (1e99999) is no epoch either, and would not survive a save.
    return v && std::isfinite(*v) ? *v : -1;
}

void LoadDefinition(const std::filesystem::path& FileName, TImportDefinition& D) {
    const TIniFile ini(FileName);
    D.InputFile = ini.ReadString("InputFile", "FileName", "");
    D.TableName = ini.ReadString("Table", "TableName", "");
    for (auto& slot : D.Slots) {
        // Numbers out of range are pulled to the nearest limit, not refused: Start 0 becomes 1,
        // Length 100 becomes 64.
        slot.Start = std::clamp(ini.ReadInteger(slot.Section, "Start", 1), 1, MaxSlotStart);
        slot.Length = std::clamp(ini.ReadInteger(slot.Section, "Length", 8), 1, MaxSlotLength);
    }
    // A missing key reads as 0, the first choice; a stored code below 0 or past the list's last
    // entry is ignored, so SemiMajorAxisData=7 keeps the current choice.
    auto choice = [&](const char* key, int32_t last, int32_t& value) {
        const int32_t v = ini.ReadInteger("Options", key, 0);
        if (v >= 0 && v <= last) value = v;
    };
    choice("SemiMajorAxisData", saFromDailyMotion, D.SemiMajorAxisData);
    choice("LonPerihelionData", lpFromArgument, D.LonPerihelionData);
    choice("MeanLongEpochData", maFromPerihelionPassage, D.MeanLongEpochData);
    D.MaxRecordCount = std::clamp(ini.ReadInteger("Options", "MaxRecordCount", 100000), 1, MaxRecordLimit);
    // A missing key reads as 1, the Julian-day format; only codes within efJulianDay..efFixed are
    // taken.
    if (const int32_t f = ini.ReadInteger("Options", "EpochFormat", 1); f >= efJulianDay && f <= efFixed)
        D.EpochFormat = f;
    D.FixedEpoch = FixedEpochFromText(ini.ReadString("Options", "FixedEpoch", "2451544.5"));
    D.MPCClassification = ini.ReadBool("Options", "MPCClassification", D.MPCClassification);
    D.HasReference = ini.ReadBool("Options", "HasReference", D.HasReference);
    D.HasComputer = ini.ReadBool("Options", "HasComputer", D.HasComputer);
}

void SaveDefinition(const std::filesystem::path& FileName, const TImportDefinition& D) {
    TIniFile ini;
    ini.WriteString("InputFile", "FileName", D.InputFile);
    ini.WriteString("Table", "TableName", D.TableName);
    for (const auto& slot : D.Slots) {
        ini.WriteInteger(slot.Section, "Start", slot.Start);
        ini.WriteInteger(slot.Section, "Length", slot.Length);
    }
    ini.WriteInteger("Options", "SemiMajorAxisData", D.SemiMajorAxisData);
    ini.WriteInteger("Options", "LonPerihelionData", D.LonPerihelionData);
    ini.WriteInteger("Options", "MeanLongEpochData", D.MeanLongEpochData);
    ini.WriteInteger("Options", "MaxRecordCount", D.MaxRecordCount);
    ini.WriteInteger("Options", "EpochFormat", D.EpochFormat);
    // Fifteen significant digits with '.' fixed, so FixedEpochFromText reads the same number back
    // whatever the locale; a -1 is saved and reloads as -1.
    ini.WriteString("Options", "FixedEpoch", FormatGeneral(D.FixedEpoch, '.', 15));
    ini.WriteBool("Options", "MPCClassification", D.MPCClassification);
    ini.WriteBool("Options", "HasReference", D.HasReference);
    ini.WriteBool("Options", "HasComputer", D.HasComputer);
    // Every key is gathered before this single write, so nothing reaches FileName until here.
    ini.SaveToFile(FileName);
}
