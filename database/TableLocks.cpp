#include "TableInternals.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace store {

namespace {

using TFileKey = std::pair<dev_t, ino_t>;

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
    Release();
    std::lock_guard<std::mutex> guard(RegistryMutex());
    auto& registry = LockRegistry();
    if (::stat(Path.c_str(), &st) != 0) throw ETableError("The table '" + Table + "' does not exist.");
    TFileKey key{st.st_dev, st.st_ino};
    if (auto it = registry.find(key); it != registry.end()) {
        if (Exclusive || it->second.Exclusive) throw ETableError(InUseMessage(Table, Exclusive));
        ++it->second.SharedCount;
        Hold(key, false);
        return;
    }
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw ETableError("The table '" + Table + "' cannot be opened: " + std::strerror(errno));
    if (::fstat(fd, &st) == 0) key = {st.st_dev, st.st_ino};
    if (::flock(fd, (Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        if (err == EWOULDBLOCK) throw ETableError(InUseMessage(Table, Exclusive));
        throw ETableError("The table '" + Table + "' cannot be locked: " + std::strerror(err));
    }
    registry[key] = TLockEntry{fd, Exclusive ? 0 : 1, Exclusive};
    Hold(key, Exclusive);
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

} // namespace store
