#pragma once
// Files of the running program: where it lives, and replacing a file whole.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <span>
#include <string>

// The folder of the running program (the current folder if the system does not say).
std::filesystem::path ExecutableDirectory();

// An installed program finds its shared data and its private libraries through fixed paths relative
// to its own folder (set when the build is configured: share/solvista and lib/solvista of the same
// prefix); a program in a build tree has both beside it.
bool IsInstalledProgram(); // the installed data folder exists relative to the executable
std::filesystem::path ProgramDataDirectory();
std::filesystem::path ProgramLibraryDirectory();

// A new version of a file, written to a temporary beside it and renamed over it only once it is
// complete, so a failure never destroys the previous version. A link is followed: what it points
// to is replaced. The new file keeps the old one's mode, or gets the mode a plain new file would.
// A write-protected target (no write permission for this user, or no write bit at all, which holds
// for root too) is refused as opening it for writing would be: File() is null, errno EACCES.
class TFileReplacement {
  public:
    explicit TFileReplacement(const std::filesystem::path& Target);
    ~TFileReplacement(); // removes a temporary that was not committed
    TFileReplacement(const TFileReplacement&) = delete;
    TFileReplacement& operator=(const TFileReplacement&) = delete;

    // The temporary to write, or null when it could not be created (errno tells why).
    FILE* File() const { return FFile; }
    // Flushes, syncs, closes and renames over the target; false on any failure, errno kept.
    bool Commit();

  private:
    std::filesystem::path FTarget, FTemp;
    FILE* FFile = nullptr;
};

// The whole of Bytes as the new content of Path; false on any failure, with errno set.
bool ReplaceFileAtomically(const std::filesystem::path& Path, std::span<const uint8_t> Bytes);

// The user's home folder: $HOME when it is an absolute path, else the one the password database
// gives this user. Throws std::runtime_error when neither does: the user's files must never fall
// back to a shared, predictable folder such as /tmp.
std::filesystem::path HomeDirectory();

// The user's pictures folder as the XDG user directories name it (XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs) when it exists, else the home folder. Throws as HomeDirectory.
std::filesystem::path PicturesDirectory();

// The system's text for an errno value ("Permission denied"); "unknown error" for 0.
std::string SystemErrorText(int Error);
