#pragma once
// Data locations: the folders that hold element tables. A location is either a directory path or a
// name that the file "Locations.ini" in the program's data folder (then the user's configuration
// folder) maps to a folder ([Locations] section, Name=Folder, relative folders taken from the file's
// own folder). "MPC" needs no entry: it is the folder MPC in the program's data folder, or the
// user's data folder when the program's folder is not writable or is an installation; that folder
// starts as a copy of the bundled one.

#include "Files.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

inline constexpr const char* DefaultDataLocation = "MPC";
inline constexpr const char* LocationsFileName = "Locations.ini";

class TDataLocations {
  public:
    // Reads ProgramDir/Locations.ini when it exists. An installation is never written: its MPC
    // folder only seeds the user's.
    explicit TDataLocations(std::filesystem::path ProgramDir, bool Installation = false);

    void LoadConfig(const std::filesystem::path& IniFile);
    void SetLocation(const std::string& Name, const std::filesystem::path& Directory);

    // The folder of a location. A text with a "/" is a directory path and must exist; other texts are
    // names (case-insensitive) whose folders are created on first use, or, failing that, existing
    // directories relative to the working directory. Throws ETableError with a message that names
    // the location.
    std::filesystem::path Resolve(std::string_view Location) const;

    // Where "MPC" goes without a configured folder.
    std::filesystem::path DefaultMPCDirectory() const;

  private:
    std::filesystem::path FExecutableDir;
    bool FInstallation = false;
    std::map<std::string, std::filesystem::path> FNames; // upper-case name -> folder
};

// $XDG_DATA_HOME/solvista, or ~/.local/share/solvista. Without a home folder (HomeDirectory) an
// ETableError that says so.
std::filesystem::path UserDataDirectory();
// $XDG_CONFIG_HOME/solvista, or ~/.config/solvista; the same error without a home folder.
std::filesystem::path UserConfigDirectory();

// The process-wide set, read once from the program's data folder and the user's configuration.
TDataLocations& DataLocations();
