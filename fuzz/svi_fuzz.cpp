// Fuzz entry point: any bytes as an import definition file (.svi).
//
// Whatever the file holds, the definition read from it keeps every value inside the window's limits,
// and it saves and reads back to the same file: a second save equals the first.
#include "FuzzCheck.h"
#include "ImportDefinition.h"
#include "ImportEngine.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// Files in memory where the system has such a folder.
std::filesystem::path WorkFile(const char* Name) {
    static const std::filesystem::path dir = [] {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        return base / ("svi_fuzz-" + std::to_string(::getpid()));
    }();
    static const bool made = [] {
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        return true;
    }();
    (void)made;
    return dir / Name;
}

std::string ReadAll(const std::filesystem::path& File) {
    std::ifstream in(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    const auto input = WorkFile("in.svi"), first = WorkFile("first.svi"), second = WorkFile("second.svi");
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Size));
    }
    TImportDefinition d;
    LoadDefinition(input, d);
    for (const auto& slot : d.Slots) {
        Check(slot.Start >= 1 && slot.Start <= MaxSlotStart, "slot start outside its limits");
        Check(slot.Length >= 1 && slot.Length <= MaxSlotLength, "slot length outside its limits");
    }
    Check(d.MaxRecordCount >= 1 && d.MaxRecordCount <= MaxRecordLimit, "record limit outside its limits");
    Check(d.EpochFormat >= 1 && d.EpochFormat <= 5, "epoch format outside 1..5");
    Check(d.SemiMajorAxisData >= 0 && d.SemiMajorAxisData <= 2, "semi-major axis choice outside its list");
    Check(d.LonPerihelionData >= 0 && d.LonPerihelionData <= 1, "perihelion choice outside its list");
    Check(d.MeanLongEpochData >= 0 && d.MeanLongEpochData <= 1, "mean longitude choice outside its list");
    (void)CheckSlots(d);
    (void)ValidFixedEpoch(d.FixedEpoch);

    SaveDefinition(first, d);
    TImportDefinition again;
    LoadDefinition(first, again);
    SaveDefinition(second, again);
    Check(ReadAll(first) == ReadAll(second), "a saved definition does not read back to itself");
    return 0;
}
