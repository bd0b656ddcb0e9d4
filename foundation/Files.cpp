/*
 * Locates the running program and its data and library folders, replaces files whole, and finds
 * the user's home and pictures folders. ExecutableDirectory feeds IsInstalledProgram, which the
 * two folder functions use to choose between the build-tree layout and the installed one. A
 * TFileReplacement goes through three stages: the constructor resolves the target and opens a
 * temporary beside it, the caller writes to File(), and Commit renames the temporary over the
 * target. The destructor removes whatever was not committed, and ReplaceFileAtomically runs all
 * three stages for one buffer.
 */
#include "Files.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace fs = std::filesystem;

fs::path ExecutableDirectory() {
    std::error_code ec;
    // On Linux this link names the running executable; when it cannot be read the current folder
    // is used, and an empty path if even that fails.
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec);
    return exe.parent_path();
}

#ifndef SOLVISTA_BINDIR_TO_DATADIR
#define SOLVISTA_BINDIR_TO_DATADIR "../share/solvista"
#endif
#ifndef SOLVISTA_BINDIR_TO_LIBDIR
#define SOLVISTA_BINDIR_TO_LIBDIR "../lib/solvista"
#endif

bool IsInstalledProgram() {
    // Decided once on the first call and kept for the rest of the run, so a data folder that
    // appears or vanishes later does not change the answer.
    static const bool installed = [] {
        std::error_code ec;
        return fs::is_directory(ExecutableDirectory() / SOLVISTA_BINDIR_TO_DATADIR, ec);
    }();
    return installed;
}

fs::path ProgramDataDirectory() {
    const fs::path exe = ExecutableDirectory();
    // lexically_normal folds the relative part, so /usr/bin joined with ../share/solvista becomes
    // /usr/share/solvista.
    return IsInstalledProgram() ? (exe / SOLVISTA_BINDIR_TO_DATADIR).lexically_normal() : exe;
}

fs::path ProgramLibraryDirectory() {
    const fs::path exe = ExecutableDirectory();
    return IsInstalledProgram() ? (exe / SOLVISTA_BINDIR_TO_LIBDIR).lexically_normal() : exe;
}

TFileReplacement::TFileReplacement(const fs::path& Target) : FTarget(Target) {
    std::error_code ec;
    // Only one level of link is followed, and a relative link target is taken from the link's own
    // folder, as the system resolves it.
    if (fs::is_symlink(FTarget, ec)) {
        const fs::path resolved = fs::read_symlink(FTarget, ec);
        if (ec) return;
        FTarget = resolved.is_absolute() ? resolved : FTarget.parent_path() / resolved;
    }
    // The rename would replace a file that may not be written: refuse it as open() would.
    if (struct stat target{}; ::stat(FTarget.c_str(), &target) == 0 && S_ISREG(target.st_mode) &&
                              (::access(FTarget.c_str(), W_OK) != 0 || (target.st_mode & 0222) == 0)) {
        errno = EACCES;
        return;
    }
    fs::path dir = FTarget.parent_path();
    if (dir.empty()) dir = ".";
    // A hidden temporary in the target's own folder, such as .notes.txt.XXXXXX, keeps the later
    // rename within one file system.
    const std::string pattern = (dir / ("." + FTarget.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return;
    // mkstemp makes the file private: keep the old file's mode, or give a new one the usual mode.
    mode_t mode;
    if (struct stat old{}; ::stat(FTarget.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set to 0 and put back at once.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    FFile = ::fchmod(fd, mode) == 0 ? ::fdopen(fd, "wb") : nullptr;
    if (!FFile) {
        // The failed call's errno is saved because close and unlink may overwrite it.
        const int err = errno;
        ::close(fd);
        ::unlink(name.data());
        errno = err;
        return;
    }
    // FTemp is set only once a stream exists, so the destructor unlinks only a temporary this
    // object created and still holds.
    FTemp = name.data();
}

TFileReplacement::~TFileReplacement() {
    const int err = errno; // a failure's errno outlives the clean-up
    if (FFile) std::fclose(FFile);
    if (!FTemp.empty()) ::unlink(FTemp.c_str());
    errno = err;
}

bool TFileReplacement::Commit() {
    if (!FFile) return false;
    // fsync pushes the data to storage before the rename makes it visible under the target's name.
    bool ok = std::fflush(FFile) == 0 && !std::ferror(FFile) && ::fsync(::fileno(FFile)) == 0;
    // The first failure's errno is taken before fclose, which runs in every case and may change
    // errno.
    const int err = errno;
    ok = (std::fclose(FFile) == 0) && ok;
    if (!ok && err) errno = err;
    // Cleared so the destructor does not close the stream a second time; after a failed rename
    // FTemp stays set and the destructor deletes the temporary.
    FFile = nullptr;
    if (!ok || std::rename(FTemp.c_str(), FTarget.c_str()) != 0) return false;
    // Emptied so the destructor does not unlink a name that no longer exists.
    FTemp.clear();
    return true;
}

bool ReplaceFileAtomically(const fs::path& Path, std::span<const uint8_t> Bytes) {
    TFileReplacement file(Path);
    if (!file.File()) return false;
    // An empty buffer skips the write and commits an empty file; after a short write the
    // destructor removes the temporary.
    if (!Bytes.empty() && std::fwrite(Bytes.data(), 1, Bytes.size(), file.File()) != Bytes.size())
        return false;
    return file.Commit();
}

std::string SystemErrorText(int Error) {
    return Error ? std::string(std::strerror(Error)) : std::string("unknown error");
}

fs::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home && *home == '/') return fs::path(home);
    // Holds the strings of the password entry; an entry too large for it makes the lookup fail and
    // ends in the exception below.
    std::vector<char> buffer(16384);
    passwd entry{}, *found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && *found->pw_dir == '/')
        return fs::path(found->pw_dir);
    std::string message = "No home folder for the settings and data of this user: HOME is not set and the "
                          "password database has no entry for user ";
    message += std::to_string(::getuid());
    message += '.';
    throw std::runtime_error(message);
}

fs::path PicturesDirectory() {
    const fs::path home = HomeDirectory();
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    const fs::path config = xdg && *xdg == '/' ? fs::path(xdg) : home / ".config";
    std::ifstream in(config / "user-dirs.dirs");
    std::string line;
    while (std::getline(in, line)) {
        // XDG_PICTURES_DIR="$HOME/Pictures", or an absolute path in the quotes.
        const std::string key = "XDG_PICTURES_DIR=\"";
        // Only a line with the key at its very start counts; a missing file ends the loop at once.
        if (line.rfind(key, 0) != 0) continue;
        const size_t end = line.find('"', key.size());
        if (end == std::string::npos) continue;
        std::string value = line.substr(key.size(), end - key.size());
        fs::path dir;
        // $HOME is replaced as text, so $HOME/Pictures with home /home/u becomes /home/u/Pictures;
        // a value that is neither $HOME-based nor absolute is ignored.
        if (value.rfind("$HOME", 0) == 0)
            dir = home.string() + value.substr(5);
        else if (!value.empty() && value[0] == '/')
            dir = value;
        std::error_code ec;
        // The home folder itself means "no pictures folder" to the XDG user directories.
        if (!dir.empty() && fs::is_directory(dir, ec)) return dir.lexically_normal();
    }
    std::error_code ec;
    if (fs::is_directory(home / "Pictures", ec)) return home / "Pictures";
    return home;
}
