#pragma once
// A fixture with a fresh folder of its own for every test, removed afterwards.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

class TTempDirTest : public ::testing::Test {
  protected:
    std::string Path(const std::string& Name) const { return (Dir / Name).string(); }
    // The folder's entries by name, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> r;
        for (auto& e : std::filesystem::directory_iterator(Dir))
            r.push_back(e.path().filename().string());
        std::sort(r.begin(), r.end());
        return r;
    }
    TTempDir Temp;
    const std::filesystem::path Dir = Temp.Path;
};
