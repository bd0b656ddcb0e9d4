#include "DataLocations.h"

#include "IniFile.h"
#include "TableStore.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

bool IsWritableDirectory(const fs::path& p) {
    return ::access(p.c_str(), W_OK | X_OK) == 0;
}

// Makes Target a copy of the files of Bundled, writable by the user, all at once: a copy is built
// under a temporary name and renamed, so a failed or concurrent first use leaves no half folder.
// Without a bundled folder Target is simply created.
void SeedFolder(const fs::path& Target, const fs::path& Bundled, std::error_code& ec) {
    fs::create_directories(Target.parent_path(), ec);
    if (ec) return;
    if (!fs::is_directory(Bundled, ec)) {
        fs::create_directories(Target, ec);
        return;
    }
    std::string name = ".";
    name += Target.filename().string();
    name += ".new";
    name += std::to_string(::getpid());
    const fs::path temp = Target.parent_path() / name;
    fs::remove_all(temp, ec);
    fs::create_directory(temp, ec);
    for (auto it = fs::directory_iterator(Bundled, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path to = temp / it->path().filename();
        if (!fs::copy_file(it->path(), to, ec)) break;
        fs::permissions(to, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
        if (ec) break;
    }
    if (!ec) fs::rename(temp, Target, ec);
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    if (ec && fs::is_directory(Target, ignored)) ec.clear(); // another process seeded it first
}

} // namespace

fs::path UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "solvista";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/solvista";
    return fs::temp_directory_path() / "solvista";
}

fs::path UserConfigDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "solvista";
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home) / ".config/solvista";
    return fs::temp_directory_path() / "solvista";
}

TDataLocations::TDataLocations(fs::path ProgramDir, bool Installation)
    : FExecutableDir(std::move(ProgramDir)), FInstallation(Installation) {
    std::error_code ec;
    const fs::path config = FExecutableDir / LocationsFileName;
    if (fs::is_regular_file(config, ec)) LoadConfig(config);
}

void TDataLocations::LoadConfig(const fs::path& IniFile) {
    const TIniFile ini(IniFile);
    for (const auto& [name, folder] : ini.ReadSection("Locations")) {
        if (name.empty() || folder.empty()) continue;
        fs::path dir(folder);
        if (dir.is_relative()) dir = IniFile.parent_path() / dir;
        FNames[Upper(name)] = dir.lexically_normal();
    }
}

void TDataLocations::SetLocation(const std::string& Name, const fs::path& Directory) {
    FNames[Upper(Name)] = Directory;
}

fs::path TDataLocations::DefaultMPCDirectory() const {
    const fs::path beside = FExecutableDir / DefaultDataLocation;
    if (FInstallation) return UserDataDirectory() / DefaultDataLocation;
    std::error_code ec;
    const bool usable =
        fs::is_directory(beside, ec) ? IsWritableDirectory(beside) : IsWritableDirectory(FExecutableDir);
    return usable ? beside : UserDataDirectory() / DefaultDataLocation;
}

fs::path TDataLocations::Resolve(std::string_view Location) const {
    const std::string text(Location);
    if (text.empty()) throw ETableError("No data location given.");
    std::error_code ec;
    if (text.find('/') != std::string::npos) {
        if (!fs::is_directory(text, ec))
            throw ETableError("The data location '" + text +
                              (fs::exists(text, ec) ? "' is not a folder." : "' does not exist."));
        return fs::path(text);
    }
    fs::path dir;
    if (auto it = FNames.find(Upper(text)); it != FNames.end())
        dir = it->second;
    else if (Upper(text) == DefaultDataLocation)
        dir = DefaultMPCDirectory();
    else if (fs::is_directory(text, ec))
        return fs::path(text);
    else
        throw ETableError("Unknown data location '" + text + "'.");
    if (!fs::is_directory(dir, ec)) {
        const fs::path bundled = FExecutableDir / DefaultDataLocation;
        if (Upper(text) == DefaultDataLocation && dir != bundled)
            SeedFolder(dir, bundled, ec);
        else
            fs::create_directories(dir, ec);
        if (ec)
            throw ETableError("The folder '" + dir.string() + "' of the data location '" + text +
                              "' cannot be created: " + ec.message());
    }
    return dir;
}

TDataLocations& DataLocations() {
    static TDataLocations locations = [] {
        TDataLocations l(ProgramDataDirectory(), IsInstalledProgram());
        std::error_code ec;
        if (const fs::path user = UserConfigDirectory() / LocationsFileName; fs::is_regular_file(user, ec))
            l.LoadConfig(user);
        return l;
    }();
    return locations;
}
