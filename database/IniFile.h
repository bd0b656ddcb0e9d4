#pragma once
// Initialisation files in the common form: [Section] headers and Key=Value lines. Sections and keys
// are matched without regard to case; order is kept so files users edit stay recognisable.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TIniFile {
  public:
    TIniFile() = default;
    // Reads the file; a missing file gives an empty set of sections.
    explicit TIniFile(const std::filesystem::path& FileName);
    // The same reading from text in memory.
    static TIniFile FromText(std::string_view Text);

    bool HasKey(std::string_view Section, std::string_view Key) const;
    std::string ReadString(std::string_view Section, std::string_view Key, std::string_view Default) const;
    // Text that is no decimal integer gives the default.
    int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const;
    bool ReadBool(std::string_view Section, std::string_view Key, bool Default) const;
    // Keys of one section in file order.
    std::vector<std::pair<std::string, std::string>> ReadSection(std::string_view Section) const;

    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);
    void WriteBool(std::string_view Section, std::string_view Key, bool Value);

    std::string ToText() const;
    // Written to a temporary file beside the target and renamed over it, so a failed write never
    // leaves a half-written file behind. Throws std::system_error with the system's message.
    void SaveToFile(const std::filesystem::path& FileName) const;

  private:
    struct TSection {
        std::string Name;
        std::vector<std::pair<std::string, std::string>> Keys;
    };
    std::vector<TSection> FSections;

    void Parse(std::istream& In);
    const TSection* FindSection(std::string_view Name) const;
    const std::string* FindValue(std::string_view Section, std::string_view Key) const;
};

// Names compared and keyed without regard to ASCII case, as INI files and SQLite treat them.
bool SameText(std::string_view A, std::string_view B);
std::string Upper(std::string_view S);
