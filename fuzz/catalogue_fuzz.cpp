// Fuzz entry point: any bytes as catalogue lines under one of the definitions' option sets, each
// accepted line appended to a table that lives in memory.
//
// The first two bytes choose the options (how a, the perihelion and the epoch are given, the epoch
// format, the classification, reference and computer columns); the rest is the catalogue. Every
// record the importer accepts must be finite, elliptic and at an epoch of the program's range, and
// its reduced angles must lie in 0..360.
#include "DatesAndTimes.h"
#include "FuzzCheck.h"
#include "ImportEngine.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

bool Finite(Extended V) {
    return std::isfinite(static_cast<double>(V));
}

// The table goes to a folder in memory where the system has one; it is made anew now and then so
// it does not grow without end.
struct TTarget {
    TImporter Importer;
    long Runs = 0;

    TTarget() {
        std::error_code ec;
        const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                               ? std::filesystem::path("/dev/shm")
                                               : std::filesystem::temp_directory_path();
        static const auto dir = base / ("catalogue_fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        });
        Importer.Location = dir.string();
        // The MPCORB columns: name 167, e 71, i 60, a 93, n 81, node 49, argument 38, M 27, epoch 21.
        TImportDefinition& d = Importer.Definition;
        d.TableName = "fuzz";
        auto slot = [&](TSlotIndex s, int start, int length) {
            d.Slots[s].Start = start, d.Slots[s].Length = length;
        };
        slot(siName, 167, 28);
        slot(siEccentricity, 71, 9);
        slot(siInclination, 60, 9);
        slot(siSemiMajorAxis, 93, 11);
        slot(siDistPerihelion, 93, 11);
        slot(siDailyMotion, 81, 11);
        slot(siLonAscNode, 49, 9);
        slot(siArgPerihelion, 38, 9);
        slot(siLonPerihelion, 38, 9);
        slot(siMeanAnomaly, 27, 9);
        slot(siEpoch, 21, 5);
        slot(siPerihelionPass, 21, 5);
        slot(siMPCClassification, 162, 4);
        slot(siReference, 108, 9);
        slot(siComputer, 151, 10);
        Renew();
    }
    void Renew() {
        if (!Importer.PrepareTable()) Fail("the table cannot be prepared");
        Importer.Table().BeginBulkAppend();
    }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
    static TTarget target;
    if (Size < 2) return 0;
    TImportDefinition& d = target.Importer.Definition;
    const uint8_t a = Data[0], b = Data[1];
    d.SemiMajorAxisData = a % 3;
    d.LonPerihelionData = (a / 3) % 2;
    d.MeanLongEpochData = (a / 6) % 2;
    d.EpochFormat = 1 + (a / 12) % 5;
    d.FixedEpoch = (b & 8) ? 2451544.5L : 1e300L;
    d.MPCClassification = b & 1;
    d.HasReference = b & 2;
    d.HasComputer = b & 4;

    TElementRecord r;
    std::string_view text(reinterpret_cast<const char*>(Data + 2), Size - 2);
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (!target.Importer.ConvertLine(line, r)) continue;
        Check(!r.Name.empty(), "a record without a name");
        Check(Finite(r.E) && Finite(r.I) && Finite(r.Node) && Finite(r.A) && Finite(r.LonPerihelion) &&
                  Finite(r.MeanAnomaly) && Finite(r.Epoch),
              "a record with a value beyond the reals");
        Check(r.A > 0 && r.E >= 0 && r.E < 1, "a record that is no ellipse");
        Check(r.Epoch > 0 && r.Epoch <= MaxJulianDay, "an epoch outside the program's range");
        for (Extended angle : {r.LonPerihelion, r.Node, r.MeanAnomaly}) {
            const double reduced = ReduceDegrees(angle);
            Check(reduced >= 0 && reduced < 360, "an angle not reduced to 0..360");
        }
        target.Importer.WriteRecord(r);
    }
    if (++target.Runs % 5000 == 0) target.Renew();
    return 0;
}
