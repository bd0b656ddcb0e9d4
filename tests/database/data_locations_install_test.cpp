// An installed program's data folder is never written: MPC is the user's folder, seeded once from
// the bundled one with files the user can write.
#include "DataLocations.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string Content(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct TXdgDataHome {
    std::string Saved;
    bool Had;
    explicit TXdgDataHome(const fs::path& P) {
        const char* old = std::getenv("XDG_DATA_HOME");
        Had = old != nullptr;
        if (old) Saved = old;
        ::setenv("XDG_DATA_HOME", P.c_str(), 1);
    }
    ~TXdgDataHome() { Had ? ::setenv("XDG_DATA_HOME", Saved.c_str(), 1) : ::unsetenv("XDG_DATA_HOME"); }
};

} // namespace

TEST(DataLocations, AnInstallationSeedsTheUsersMPCFolderOnceAndStaysUntouched) {
    TTempDir dir;
    const fs::path share = dir.Path / "share/solvista";
    fs::create_directories(share / "MPC");
    std::ofstream(share / "MPC/asteroids.db") << "bundled table";
    std::ofstream(share / "MPC/MPCORB_header.txt") << "header";
    fs::permissions(share / "MPC/asteroids.db",
                    fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const TXdgDataHome xdg(dir.Path / "xdg");
    const fs::path user = dir.Path / "xdg/solvista/MPC";

    // Writable or not, an installation's own MPC folder is not where tables go.
    const TDataLocations installed(share, true);
    EXPECT_EQ(installed.Resolve("mpc"), user);
    EXPECT_EQ(Content(user / "asteroids.db"), "bundled table");
    EXPECT_EQ(Content(user / "MPCORB_header.txt"), "header");
    EXPECT_TRUE((fs::status(user / "asteroids.db").permissions() & fs::perms::owner_write) !=
                fs::perms::none);
    EXPECT_EQ(std::distance(fs::directory_iterator(user.parent_path()), fs::directory_iterator()), 1)
        << "no temporary folder left beside MPC";

    // Later uses keep what the user has: no second copy over a changed or removed table.
    std::ofstream(user / "asteroids.db") << "user's table";
    fs::remove(user / "MPCORB_header.txt");
    EXPECT_EQ(TDataLocations(share, true).Resolve("MPC"), user);
    EXPECT_EQ(Content(user / "asteroids.db"), "user's table");
    EXPECT_FALSE(fs::exists(user / "MPCORB_header.txt"));
    EXPECT_EQ(Content(share / "MPC/asteroids.db"), "bundled table");

    // A build tree (no installation) keeps its writable MPC folder beside the programs.
    EXPECT_EQ(TDataLocations(share, false).Resolve("MPC"), share / "MPC");
}

// A newer package's table reaches the user's MPC folder, but only over the copy it seeded: a
// table the user imported or changed, or removed, stays as the user left it.
TEST(DataLocations, ANewerBundledTableRefreshesOnlyTheUnchangedCopy) {
    TTempDir dir;
    const fs::path share = dir.Path / "share/solvista";
    fs::create_directories(share / "MPC");
    std::ofstream(share / "MPC/asteroids.db") << "table of 1.6.1";
    std::ofstream(share / "MPC/comets.db") << "comets of 1.6.1";
    std::ofstream(share / "MPC/header.txt") << "header of 1.6.1";
    const TXdgDataHome xdg(dir.Path / "xdg");
    const fs::path user = dir.Path / "xdg/solvista/MPC";
    ASSERT_EQ(TDataLocations(share, true).Resolve("MPC"), user);
    EXPECT_TRUE(fs::exists(user / ".bundled"));

    // The user re-imports comets and removes the header; then a package with new files arrives.
    std::ofstream(user / "comets.db") << "the user's own comets";
    fs::remove(user / "header.txt");
    std::ofstream(share / "MPC/asteroids.db") << "table of 1.7, larger";
    std::ofstream(share / "MPC/comets.db") << "comets of 1.7";
    std::ofstream(share / "MPC/header.txt") << "header of 1.7";
    std::ofstream(share / "MPC/neo.db") << "a table new in 1.7";
    TDataLocations(share, true).Resolve("MPC");
    EXPECT_EQ(Content(user / "asteroids.db"), "table of 1.7, larger");
    EXPECT_EQ(Content(user / "comets.db"), "the user's own comets");
    EXPECT_FALSE(fs::exists(user / "header.txt"));
    EXPECT_EQ(Content(user / "neo.db"), "a table new in 1.7");
    EXPECT_TRUE((fs::status(user / "asteroids.db").permissions() & fs::perms::owner_write) !=
                fs::perms::none);

    // Nothing new: nothing is copied again, not even over a table the user has changed since.
    std::ofstream(user / "asteroids.db") << "re-indexed by the user";
    TDataLocations(share, true).Resolve("MPC");
    EXPECT_EQ(Content(user / "asteroids.db"), "re-indexed by the user");
    std::ofstream(share / "MPC/asteroids.db") << "table of 1.8";
    TDataLocations(share, true).Resolve("MPC");
    EXPECT_EQ(Content(user / "asteroids.db"), "re-indexed by the user");

    // A folder seeded before stamps existed: a copy equal to the bundled table is adopted and
    // refreshed later; any other stays the user's.
    fs::remove_all(user);
    fs::create_directories(user);
    std::ofstream(user / "asteroids.db") << "table of 1.8";
    std::ofstream(user / "comets.db") << "unknown comets";
    TDataLocations(share, true).Resolve("MPC");
    std::ofstream(share / "MPC/asteroids.db") << "table of 1.9";
    std::ofstream(share / "MPC/comets.db") << "comets of 1.9";
    TDataLocations(share, true).Resolve("MPC");
    EXPECT_EQ(Content(user / "asteroids.db"), "table of 1.9");
    EXPECT_EQ(Content(user / "comets.db"), "unknown comets");
}
