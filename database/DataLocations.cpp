#include "DataLocations.h"

#include "IniFile.h"
#include "ProgramInfo.h"
#include "TableStore.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

bool IsWritableDirectory(const fs::path& p) {
    return ::access(p.c_str(), W_OK | X_OK) == 0;
}

// The stamp in a seeded folder: which package seeded it and, per bundled file, the bundled file as it
// was copied (digest, size, time) and the copy as it was left (size, time). A copy whose size or time
// differs from its entry was changed by the user (an import, a re-index) and is never replaced.
constexpr const char* StampFileName = ".bundled";

struct TStampEntry {
    uint64_t Digest = 0;
    uintmax_t BundledSize = 0, CopySize = 0;
    long long BundledTime = 0, CopyTime = 0;
};

struct TStamp {
    std::string Version;
    std::map<std::string, TStampEntry> Files;
};

long long FileTime(const fs::path& P) {
    std::error_code ec;
    const auto t = fs::last_write_time(P, ec);
    return ec ? -1 : static_cast<long long>(t.time_since_epoch().count());
}

uintmax_t FileSize(const fs::path& P) {
    std::error_code ec;
    const uintmax_t n = fs::file_size(P, ec);
    return ec ? static_cast<uintmax_t>(-1) : n;
}

// FNV-1a of the bytes: tells a newly shipped table from the one copied before.
uint64_t FileDigest(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    uint64_t h = 14695981039346656037ull;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        for (std::streamsize i = 0; i < in.gcount(); ++i)
            h = (h ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        if (!in) break;
    }
    return h;
}

TStamp ReadStamp(const fs::path& Folder) {
    TStamp stamp;
    std::ifstream in(Folder / StampFileName);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string kind, name;
        words >> kind;
        if (kind == "version") {
            words >> stamp.Version;
        } else if (kind == "file") {
            TStampEntry e;
            if (words >> name >> e.Digest >> e.BundledSize >> e.BundledTime >> e.CopySize >> e.CopyTime)
                stamp.Files[name] = e;
        }
    }
    return stamp;
}

void WriteStamp(const fs::path& Folder, const TStamp& Stamp) {
    std::string text = "version " + Stamp.Version + "\n";
    for (const auto& [name, e] : Stamp.Files)
        text += "file " + name + " " + std::to_string(e.Digest) + " " + std::to_string(e.BundledSize) + " " +
                std::to_string(e.BundledTime) + " " + std::to_string(e.CopySize) + " " +
                std::to_string(e.CopyTime) + "\n";
    ReplaceFileAtomically(Folder / StampFileName,
                          std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

// Copies From to To through a temporary beside To, writable by the user; the entry of the copy.
bool CopyBundledFile(const fs::path& From, const fs::path& To, TStampEntry& Entry, std::error_code& ec) {
    std::string name = ".";
    name += To.filename().string();
    name += ".new";
    name += std::to_string(::getpid());
    const fs::path temp = To.parent_path() / name;
    if (!fs::copy_file(From, temp, fs::copy_options::overwrite_existing, ec)) return false;
    fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    if (!ec) fs::rename(temp, To, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return false;
    }
    Entry.BundledSize = FileSize(From);
    Entry.BundledTime = FileTime(From);
    Entry.CopySize = FileSize(To);
    Entry.CopyTime = FileTime(To);
    return true;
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
    TStamp stamp{SolvistaVersion(), {}};
    for (auto it = fs::directory_iterator(Bundled, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        TStampEntry entry;
        entry.Digest = FileDigest(it->path());
        if (!CopyBundledFile(it->path(), temp / it->path().filename(), entry, ec)) break;
        stamp.Files[it->path().filename().string()] = entry;
    }
    if (!ec) WriteStamp(temp, stamp);
    if (!ec) fs::rename(temp, Target, ec);
    std::error_code ignored;
    fs::remove_all(temp, ignored);
    if (ec && fs::is_directory(Target, ignored)) ec.clear(); // another process seeded it first
}

// Brings a seeded folder up to the bundled files of this package: a file that the package ships
// anew replaces the copy only while the copy is as it was seeded; a copy the user changed or
// removed stays as the user left it, and a file the package newly ships is added. A folder seeded
// before stamps existed takes over copies that equal the bundled files. Best effort: a failure
// leaves the user's files as they were.
void RefreshSeededFolder(const fs::path& Target, const fs::path& Bundled) {
    std::error_code ec;
    if (!fs::is_directory(Bundled, ec) || !IsWritableDirectory(Target)) return;
    const bool stamped = fs::exists(Target / StampFileName, ec);
    TStamp stamp = ReadStamp(Target);
    const bool sameVersion = stamp.Version == SolvistaVersion();
    bool changed = !sameVersion;
    for (auto it = fs::directory_iterator(Bundled, ec); !ec && it != fs::directory_iterator();
         it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const fs::path from = it->path(), to = Target / from.filename();
        const std::string name = from.filename().string();
        const auto found = stamp.Files.find(name);
        if (found != stamp.Files.end() && sameVersion && found->second.BundledSize == FileSize(from) &&
            found->second.BundledTime == FileTime(from))
            continue; // the same bundled file as last time: nothing to look at
        std::error_code copyError;
        TStampEntry entry;
        if (found == stamp.Files.end()) {
            if (!fs::exists(to, copyError)) {
                if (stamped && (entry.Digest = FileDigest(from), CopyBundledFile(from, to, entry, copyError)))
                    stamp.Files[name] = entry, changed = true; // a file the package did not ship before
            } else if (FileDigest(to) == FileDigest(from)) {
                entry.Digest = FileDigest(from);
                entry.BundledSize = FileSize(from), entry.BundledTime = FileTime(from);
                entry.CopySize = FileSize(to), entry.CopyTime = FileTime(to);
                stamp.Files[name] = entry, changed = true;
            }
            continue;
        }
        TStampEntry& e = found->second;
        const bool asSeeded = e.CopySize == FileSize(to) && e.CopyTime == FileTime(to);
        const uint64_t digest = FileDigest(from);
        if (digest == e.Digest) {
            e.BundledSize = FileSize(from), e.BundledTime = FileTime(from); // same content, new time
            changed = true;
        } else if (asSeeded) {
            entry.Digest = digest;
            if (CopyBundledFile(from, to, entry, copyError)) e = entry, changed = true;
        }
    }
    stamp.Version = SolvistaVersion();
    if (changed) WriteStamp(Target, stamp);
}

// Never a shared folder: without a home the user's files have no place, and that is said.
fs::path HomeFolder() {
    try {
        return HomeDirectory();
    } catch (const std::runtime_error& e) {
        throw ETableError(e.what());
    }
}

} // namespace

fs::path UserDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "solvista";
    return HomeFolder() / ".local/share/solvista";
}

fs::path UserConfigDirectory() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return fs::path(xdg) / "solvista";
    return HomeFolder() / ".config/solvista";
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
    const fs::path bundled = FExecutableDir / DefaultDataLocation;
    const bool seeded = Upper(text) == DefaultDataLocation && dir != bundled;
    if (fs::is_directory(dir, ec)) {
        if (seeded) RefreshSeededFolder(dir, bundled);
    } else {
        if (seeded)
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
