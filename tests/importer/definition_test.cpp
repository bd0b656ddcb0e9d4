/*
 * Checks that an import definition survives a save and load with every setting, that keys missing
 * from the file take fixed defaults while check boxes keep their state, and that loaded values are
 * clamped to their limits or, when out of range, ignored. The last test checks where elemfeed
 * keeps its last definition in an installation and in a build tree.
 */
#include "ElemfeedFiles.h"
#include "ImportDefinition.h"
#include "IniFile.h"
#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// Gives every setting a value other than its default; slot i starts at 10 i + 3 with length i + 2,
// so slot 12 starts at 123.
TImportDefinition Unusual() {
    TImportDefinition d;
    d.InputFile = "/data/MPCORB.DAT";
    d.TableName = "numbered";
    for (int i = 0; i < SlotCount; ++i)
        d.Slots[i].Start = 10 * i + 3, d.Slots[i].Length = i + 2;
    d.SemiMajorAxisData = 2;
    d.LonPerihelionData = 1;
    d.MeanLongEpochData = 1;
    d.MaxRecordCount = 1234;
    d.EpochFormat = 5;
    d.FixedEpoch = 2460400.25L;
    d.MPCClassification = d.HasReference = d.HasComputer = true;
    return d;
}

// Compares every setting, including each slot's section name, so a load that drops any one of them
// fails the round trip.
bool Same(const TImportDefinition& a, const TImportDefinition& b) {
    for (int i = 0; i < SlotCount; ++i)
        if (a.Slots[i].Section != b.Slots[i].Section || a.Slots[i].Start != b.Slots[i].Start ||
            a.Slots[i].Length != b.Slots[i].Length)
            return false;
    return a.InputFile == b.InputFile && a.TableName == b.TableName &&
           a.SemiMajorAxisData == b.SemiMajorAxisData && a.LonPerihelionData == b.LonPerihelionData &&
           a.MeanLongEpochData == b.MeanLongEpochData && a.MaxRecordCount == b.MaxRecordCount &&
           a.EpochFormat == b.EpochFormat && a.FixedEpoch == b.FixedEpoch &&
           a.MPCClassification == b.MPCClassification && a.HasReference == b.HasReference &&
           a.HasComputer == b.HasComputer;
}

} // namespace

TEST(ImportDefinitionFile, SavesAndLoadsEverySetting) {
    TTempDir dir;
    const auto file = dir.Path / "def.svi";
    SaveDefinition(file, Unusual());
    TImportDefinition loaded;
    LoadDefinition(file, loaded);
    EXPECT_TRUE(Same(loaded, Unusual()));

    const TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("Options", "FixedEpoch", ""), "2460400.25");
    // The classification slot is index 12, so its start is 10 * 12 + 3 = 123, saved under its own
    // section apart from the Options flag.
    EXPECT_EQ(ini.ReadInteger("MPCClassification", "Start", 0), 123);   // the slot's section ...
    EXPECT_EQ(ini.ReadString("Options", "MPCClassification", ""), "1"); // ... and the flag
    EXPECT_EQ(ini.ReadString("Table", "TableName", ""), "numbered");

    // A fixed epoch that is no number is written as -1.
    TImportDefinition d = Unusual();
    // A comma decimal is no number here, so the fixed epoch becomes -1 and is saved as such.
    d.FixedEpoch = FixedEpochFromText("2451544,5");
    SaveDefinition(file, d);
    EXPECT_EQ(TIniFile(file).ReadString("Options", "FixedEpoch", ""), "-1");
    EXPECT_EQ(FixedEpochFromText("1e99999"), -1); // beyond the reals: no number, and saved as -1
    // Saving leaves def.svi as the only file in the folder.
    EXPECT_EQ(
        std::distance(std::filesystem::directory_iterator(dir.Path), std::filesystem::directory_iterator()),
        1);
}

TEST(ImportDefinitionFile, MissingKeysTakeTheFileDefaults) {
    TTempDir dir;
    const auto file = dir.WriteLines("only.svi", {"[Options]", "EpochFormat=4"});
    TImportDefinition d = Unusual();
    LoadDefinition(file, d);
    EXPECT_EQ(d.EpochFormat, 4);
    for (const auto& slot : d.Slots) {
        EXPECT_EQ(slot.Start, 1) << slot.Section;
        EXPECT_EQ(slot.Length, 8) << slot.Section;
    }
    // Missing keys give a start of 1, a length of 8, a limit of 100000 records and the fixed epoch
    // 2451544.5.
    EXPECT_EQ(d.MaxRecordCount, 100000);
    EXPECT_EQ(d.FixedEpoch, 2451544.5L);
    EXPECT_EQ(d.SemiMajorAxisData, 0);
    EXPECT_EQ(d.InputFile, "");
    EXPECT_EQ(d.TableName, "");
    EXPECT_TRUE(d.MPCClassification && d.HasReference && d.HasComputer); // the check boxes keep their state
}

TEST(ImportDefinitionFile, HoldsValuesToTheirLimits) {
    TTempDir dir;
    const auto file = dir.WriteLines(
        "limits.svi", {"[Name]", "Start=0", "Length=99", "[Epoch]", "Start=5000", "Length=-3", "[Options]",
                       "MaxRecordCount=99999999", "EpochFormat=9", "SemiMajorAxisData=3", "FixedEpoch=abc"});
    TImportDefinition d = Unusual();
    LoadDefinition(file, d);
    // Starts are held to 1..1024, lengths to 1..64 and the record limit to 10000000; a fixed epoch
    // that is no number loads as -1.
    EXPECT_EQ(d.Slots[siName].Start, 1);
    EXPECT_EQ(d.Slots[siName].Length, 64);
    EXPECT_EQ(d.Slots[siEpoch].Start, 1024);
    EXPECT_EQ(d.Slots[siEpoch].Length, 1);
    EXPECT_EQ(d.MaxRecordCount, 10000000);
    EXPECT_EQ(d.EpochFormat, 5);       // out of range: left as it was
    EXPECT_EQ(d.SemiMajorAxisData, 2); // likewise
    EXPECT_EQ(d.FixedEpoch, -1);
}

// An installed elemfeed keeps last.svi in the user's configuration folder, beside sv.ini, never
// beside the program (a read-only bin/); a build tree keeps it beside the program.
TEST(ElemfeedFiles, LastSviOfAnInstallationLivesInTheUsersConfigurationFolder) {
    TTempDir dir;
    // Points XDG_CONFIG_HOME at the temporary folder for this test only, so no real configuration
    // folder is touched.
    const TScopedEnv xdg("XDG_CONFIG_HOME", (dir.Path / "config").string());
    const std::filesystem::path folder = ElemfeedSettingsFolder(true);
    EXPECT_EQ(folder, dir.Path / "config/solvista");
    EXPECT_TRUE(std::filesystem::is_directory(folder)) << "created for the first close";
    // A build tree keeps last.svi beside the program itself.
    EXPECT_EQ(ElemfeedSettingsFolder(false), ExecutableDirectory());
    EXPECT_EQ(ShippedDefinitionsFolder(), ProgramDataDirectory());
}
