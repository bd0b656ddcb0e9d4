/*
 * Gives each importer test a fresh temporary folder, made by mkdtemp from a unique template and
 * removed with all its contents on destruction; WriteLines writes one file of newline-ended lines
 * there and returns its path.
 */
#pragma once
// Temporary folders and files for the importer tests.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

struct TTempDir {
    std::filesystem::path Path;
    TTempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "solvista-imp-XXXXXX").string();
        Path = ::mkdtemp(templ.data());
    }
    ~TTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(Path, ec);
    }
    std::string WriteLines(const std::string& Name, const std::vector<std::string>& Lines) const {
        const auto file = Path / Name;
        std::ofstream out(file, std::ios::binary);
        for (const auto& l : Lines) out << l << '\n';
        return file.string();
    }
};
