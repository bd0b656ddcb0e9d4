#pragma once
// A fresh folder of the test's own, removed with everything in it when the object goes.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

struct TTempDir {
    std::filesystem::path Path;
    TTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "solvista-test-XXXXXX").string();
        if (!::mkdtemp(templ.data())) std::abort();
        Path = templ;
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    // Writes a text file of these lines into the folder and returns its path.
    std::string WriteLines(const std::string& Name, const std::vector<std::string>& Lines) const {
        const auto file = Path / Name;
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : Lines)
            out << l << '\n';
        return file.string();
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
};
