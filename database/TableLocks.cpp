/*
 * Keeps one flock() descriptor per table file and process in a registry keyed by device and inode,
 * guarded by one mutex, so that table objects of this process share the descriptor and their
 * conflicts are decided from the registry's counts alone. Acquire joins an existing entry or opens
 * and locks the file without waiting. Create makes a new file and waits for its exclusive lock.
 * Release closes the descriptor once no holder remains. RemoveDeadTemporaries uses the registry
 * and a non-blocking lock to tell temporary tables with a live writer from abandoned ones.
 */
#include "TableInternals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace store {

namespace {

using TFileKey = std::pair<dev_t, ino_t>;

// An entry lives while Exclusive is set or SharedCount is above 0: an exclusive entry starts at
// count 0, a shared one at 1.
struct TLockEntry {
    int Fd = -1;
    int SharedCount = 0;
    bool Exclusive = false;
};

std::map<TFileKey, TLockEntry>& LockRegistry() {
    static std::map<TFileKey, TLockEntry> registry;
    return registry;
}

std::mutex& RegistryMutex() {
    static std::mutex m;
    return m;
}

std::string InUseMessage(const std::string& Table, bool WantExclusive) {
    return WantExclusive
               ? "The table '" + Table + "' is in use by another program and cannot be opened exclusively."
               : "The table '" + Table + "' is opened exclusively by another program.";
}

} // namespace

void TFileLock::Acquire(const fs::path& Path, bool Exclusive, const std::string& Table) {
    struct stat st {};
    // The lock already held on this very file is kept, so a renamed file is never unguarded.
    if (FHeld && FExclusive == Exclusive && ::stat(Path.c_str(), &st) == 0 &&
        FKey == TFileKey{st.st_dev, st.st_ino})
        return;
    // Release takes the registry mutex itself, and std::mutex is not recursive, so it must run
    // before the guard below.
    Release();
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& registry = LockRegistry();
    if (::stat(Path.c_str(), &st) != 0) throw ETableError("The table '" + Table + "' does not exist.");
    TFileKey key{st.st_dev, st.st_ino};
    // Inside the process the file is not touched: two shared objects give SharedCount 2, and a
    // third, exclusive request then throws without reaching flock().
    if (auto it = registry.find(key); it != registry.end()) {
        if (Exclusive || it->second.Exclusive) throw ETableError(InUseMessage(Table, Exclusive));
        ++it->second.SharedCount;
        Hold(key, false);
        return;
    }
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ETableError("The table '" + Table + "' cannot be opened: " + std::strerror(errno));
    // The key is read again from the opened descriptor, so the entry names the file actually
    // locked even if the path was replaced after the stat above.
    if (::fstat(fd, &st) == 0) key = {st.st_dev, st.st_ino};
    // LOCK_NB makes a conflicting lock of another process fail at once with EWOULDBLOCK instead of
    // waiting.
    if (::flock(fd, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) throw ETableError(InUseMessage(Table, Exclusive));
        throw ETableError("The table '" + Table + "' cannot be locked: " + std::strerror(err));
    }
    registry[key] = TLockEntry{fd, Exclusive ? 0 : 1, Exclusive};
    Hold(key, Exclusive);
}

bool TFileLock::Create(const fs::path& Path, const std::string& Table) {
    Release();
    std::lock_guard<std::mutex> guard(RegistryMutex());
    const int fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw ETableError("Table '" + Table + "': cannot be created in '" + Path.parent_path().string() +
                          "': " + std::strerror(errno));
    // Another process may take the file for a dead writer's in the instant before the lock; it removes
    // it only while holding the lock, so waiting for the lock and finding the file gone tells.
    struct stat st {};
    // Blocking on purpose: a process that took the new file for a dead writer's holds the lock
    // while removing it.
    if (::flock(fd, LOCK_EX) != 0) {
        const int err = errno;
        ::unlink(Path.c_str());
        ::close(fd);
        throw ETableError("Table '" + Table + "': cannot be locked: " + std::strerror(err));
    }
    // A link count of 0 means the file was unlinked while this call waited for the lock.
    if (::fstat(fd, &st) != 0 || st.st_nlink == 0) {
        ::close(fd);
        return false;
    }
    const TFileKey key{st.st_dev, st.st_ino};
    LockRegistry()[key] = TLockEntry{fd, 0, true};
    Hold(key, true);
    return true;
}

void TFileLock::Release() {
    if (!FHeld) return;
    FHeld = false;
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& registry = LockRegistry();
    auto it = registry.find(FKey);
    if (it == registry.end()) return;
    if (FExclusive)
        it->second.Exclusive = false;
    else
        --it->second.SharedCount;
    // An exclusive holder's release clears Exclusive; with SharedCount 0 the descriptor is closed,
    // dropping the flock() lock.
    if (!it->second.Exclusive && it->second.SharedCount <= 0) {
        ::close(it->second.Fd); // releases the flock() lock
        registry.erase(it);
    }
}

void TFileLock::Hold(TFileKey Key, bool Exclusive) {
    FKey = Key;
    FHeld = true;
    FExclusive = Exclusive;
}

bool InLockRegistry(const fs::path& Path) {
    struct stat st {};
    std::lock_guard<std::mutex> guard(RegistryMutex());
    return ::stat(Path.c_str(), &st) == 0 && LockRegistry().count({st.st_dev, st.st_ino}) != 0;
}

void RemoveDeadTemporaries(const fs::path& Dir) {
    std::error_code ec;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(Dir, ec)) {
        const std::string name = entry.path().filename().string();
        const auto at = name.rfind(".db.new");
        // Only hidden names with ".db.new" followed by a digit match, which covers temporary
        // tables and their "-journal", "-wal" and "-shm" files.
        if (name.front() == '.' && at != std::string::npos && at + 7 < name.size() && name[at + 7] >= '0' &&
            name[at + 7] <= '9')
            files.push_back(entry.path());
    }
    if (files.empty()) return;
    auto same = [](const struct stat& A, const struct stat& B) {
        return A.st_dev == B.st_dev && A.st_ino == B.st_ino;
    };
    // Held for the whole loop, so the registry check and the removal see the same set of this
    // process's files.
    std::lock_guard<std::mutex> guard(RegistryMutex()); // no file of this process is made meanwhile
    for (const fs::path& file : files) {
        const std::string name = file.string();
        struct stat st {};
        if (name.ends_with("-journal") || name.ends_with("-wal") || name.ends_with("-shm")) {
            // A side file outlives its table only when a removal was cut short.
            const std::string table = name.substr(0, name.rfind('-'));
            if (::lstat(table.c_str(), &st) != 0 && errno == ENOENT) fs::remove(file, ec);
            continue;
        }
        if (::lstat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        // A regular file in the registry belongs to a writer in this process and is skipped.
        if (LockRegistry().count({st.st_dev, st.st_ino})) continue; // being written by this process
        const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {};
        // Removed only when no one holds its lock and the path still names the locked inode, so a
        // file replaced after the open is left alone.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            ::lstat(name.c_str(), &st) == 0 && same(held, st))
            RemoveTableFile(file);
        ::close(fd);
    }
}

} // namespace store
