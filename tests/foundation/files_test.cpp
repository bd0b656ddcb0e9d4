// Replacing a file whole: the new version appears only when complete, and a write-protected file
// is refused as opening it for writing would be.
#include "Files.h"

#include "ScopedEnv.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& P, const std::string& Text) {
    std::ofstream(P, std::ios::binary) << Text;
}

bool Replace(const fs::path& P, const std::string& Text) {
    return ReplaceFileAtomically(P, std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
}

size_t Entries(const fs::path& Dir) {
    return size_t(std::distance(fs::directory_iterator(Dir), {}));
}

} // namespace

TEST(FileReplacement, WriteProtectedFilesAreRefusedOthersReplacedKeepingTheirMode) {
    TTempDir dir;
    struct Case {
        mode_t Mode;
        bool Replaced;
    } cases[] = {
        {0644, true},  {0600, true},  {0664, true},
        {0444, false}, {0400, false}, {0000, false}, // no write bit at all: refused even for root
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode);
        const fs::path file = dir.Path / "scene.orb";
        Write(file, "old");
        ASSERT_EQ(::chmod(file.c_str(), c.Mode), 0);
        errno = 0;
        EXPECT_EQ(Replace(file, "new"), c.Replaced);
        if (!c.Replaced) EXPECT_EQ(errno, EACCES);
        struct stat st {};
        ::stat(file.c_str(), &st);
        EXPECT_EQ(st.st_mode & 07777, c.Mode);
        ::chmod(file.c_str(), 0600);
        EXPECT_EQ(Read(file), c.Replaced ? "new" : "old");
        EXPECT_EQ(Entries(dir.Path), 1u); // no temporary left behind
        fs::remove(file);
    }
    // A new file, and one in a folder that is not there.
    EXPECT_TRUE(Replace(dir.Path / "new.orb", "x"));
    errno = 0;
    EXPECT_FALSE(Replace(dir.Path / "no" / "such.orb", "x"));
    EXPECT_EQ(SystemErrorText(errno), "No such file or directory");
}

// The user's folders: HOME, else the password database; the pictures folder as the XDG user
// directories name it, else ~/Pictures, else the home folder itself.
TEST(UserFolders, HomeAndPicturesFollowTheEnvironment) {
    TTempDir dir;
    const fs::path home = dir.Path / "home";
    fs::create_directories(home);
    const TScopedEnv h("HOME", home.string()), x("XDG_CONFIG_HOME", std::nullopt);
    EXPECT_EQ(HomeDirectory(), home);
    EXPECT_EQ(PicturesDirectory(), home) << "no pictures folder at all";
    fs::create_directories(home / "Pictures");
    EXPECT_EQ(PicturesDirectory(), home / "Pictures");
    fs::create_directories(home / ".config");
    fs::create_directories(home / "Bilder");
    Write(home / ".config/user-dirs.dirs",
          "# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    EXPECT_EQ(PicturesDirectory(), home / "Bilder");
    Write(home / ".config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/no/such/folder\"\n");
    EXPECT_EQ(PicturesDirectory(), home / "Pictures") << "a named folder that is missing is no answer";
    const TScopedEnv xdg("XDG_CONFIG_HOME", (dir.Path / "cfg").string());
    fs::create_directories(dir.Path / "cfg");
    Write(dir.Path / "cfg/user-dirs.dirs", "XDG_PICTURES_DIR=\"" + (dir.Path / "pics").string() + "\"\n");
    fs::create_directories(dir.Path / "pics");
    EXPECT_EQ(PicturesDirectory(), dir.Path / "pics");

    // Without HOME, the password database's home folder: never a shared one such as /tmp.
    const TScopedEnv none("HOME", std::nullopt);
    const passwd* entry = ::getpwuid(::getuid());
    if (entry && entry->pw_dir && *entry->pw_dir == '/')
        EXPECT_EQ(HomeDirectory(), fs::path(entry->pw_dir));
    else
        EXPECT_THROW(HomeDirectory(), std::runtime_error);
}
