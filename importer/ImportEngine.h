#pragma once
// The import run: cuts orbital elements out of fixed columns of a catalogue, converts them and
// appends them to a minor-body table. The engine has no user interface: messages, questions and
// the progress counters go through callbacks that a window or a console fills in.

#include "DataLocations.h"
#include "ImportDefinition.h"
#include "MinorBodyTable.h"
#include "TableStore.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// ---- Cutting and reading fields ----

// The Length characters from column Start (fewer at the end of the line), without leading and
// trailing blanks and control characters.
std::string FieldText(std::string_view Line, const TFieldSlot& Slot);
// FieldText as a real: optional sign, digits with "." as decimal separator, optional exponent.
// Anything else, empty text and values beyond the range of a double raise EConvertError.
Extended FieldNumber(std::string_view Line, const TFieldSlot& Slot);
// The same grammar without an exception; false when the text is no number.
bool TryReadReal(std::string_view Text, Extended& Value);
// The same grammar read straight into the double nearest to the text, for fields the table stores
// as they are read (one rounding; through the extended format a value could round twice).
bool TryReadDouble(std::string_view Text, double& Value);

// Epoch readers: Julian Day, or -1 when the text does not fit. Dates are taken at 00:00 UT.
Extended ParseEpochJD(std::string_view Text);      // a Julian Day as a number
Extended ParseEpochCompact(std::string_view Text); // YYYYMMDD
Extended ParseEpochSpaced(std::string_view Text);  // YYYY MM DD.DDD
Extended ParsePackedEpoch(std::string_view Text);  // MPC packed date, e.g. K107N

// Classification code: four hexadecimal digits (upper case), other characters count as 0, text of
// any other length gives 0.
int32_t ParseHexCode(std::string_view Text);
struct TOrbitType {
    int32_t Type = 0; // the low six bits of the code
    bool IsNEA = false;
    bool IsPHA = false;
};
TOrbitType DecodeOrbitType(std::string_view Text);
// The CLASS text of an orbit type ("none" for types without a name).
const char* OrbitClassName(int32_t Type);

// The stored semi-major axis: the value written with 6 decimals (at most 10 significant digits)
// and read back as the nearest double, halves rounded away from zero on the value's exact decimal
// expansion.
Extended RoundSemiMajorAxis(Extended A);
// An angle in degrees reduced to 0 .. below 360 through radians.
double ReduceDegrees(Extended Degrees);

// ---- The run ----

enum class TImportStage { Reading, Indexing, Done };

struct TImportCounters {
    int64_t LinesProcessed = 0;
    int64_t LinesIgnored = 0;
    int64_t RecordsImported = 0;
    // Bytes of the input file read so far and its size (compressed bytes for a gzip file).
    int64_t BytesRead = 0, BytesTotal = 0;
    TImportStage Stage = TImportStage::Reading;
    // The record limit ended the run with input left unread.
    bool StoppedAtLimit = false;
};
// "12 lines processed", "3 lines ignored", "9 records imported".
std::array<std::string, 3> CounterTexts(const TImportCounters& Counters);

enum class TImportMessage {
    NoTableName,
    InputFileMissing,
    InputFileUnreadable,
    InvalidEpoch,
    InvalidDefinition,
    NoRecords
};

inline constexpr const char* MsgNoTableName = "You must specify a table name.";
inline constexpr const char* MsgInputFileMissing = "The input file does not exist.";
inline constexpr const char* MsgInputFileUnreadable = "The input file cannot be read.";
inline constexpr const char* MsgInvalidEpoch = "The epoch value is not valid.";
std::string ReplaceTableQuestion(const std::string& TableName);
// "stopped at the record limit of N; the rest of the input was not read".
std::string RecordLimitText(int64_t Limit);

// The slots a definition reads with its options, in slot order.
std::vector<TSlotIndex> UsedSlots(const TImportDefinition& Definition);
// Empty when the definition can be run; else why not (overlapping columns of two used slots).
std::string CheckSlots(const TImportDefinition& Definition);
// A fixed epoch that a run accepts: a finite Julian Day from 0 to MaxJulianDay.
bool ValidFixedEpoch(Extended Epoch);

// The lines of a catalogue, plain text or gzip-compressed (recognised by its content), LF or CR LF
// ended. Lines longer than MaxLineLength keep their first MaxLineLength characters.
class TCatalogueReader {
  public:
    static constexpr size_t MaxLineLength = 4096;
    // Throws std::system_error naming the file: missing, not a regular file, unreadable.
    explicit TCatalogueReader(const std::string& FileName);
    ~TCatalogueReader();
    TCatalogueReader(const TCatalogueReader&) = delete;
    TCatalogueReader& operator=(const TCatalogueReader&) = delete;
    // False at the end of the input; throws std::system_error on a read error or damaged compression.
    bool ReadLine(std::string& Line);
    int64_t BytesRead() const;
    int64_t Size() const { return FSize; }

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    int64_t FSize = 0;
};

struct TImportEvents {
    // A message to show; InvalidEpoch also asks the window to focus the fixed-epoch edit.
    std::function<void(TImportMessage, const std::string& Text)> Message;
    // A yes/no question; anything but true counts as No. Unset: No.
    std::function<bool(const std::string& Question)> Confirm;
    // The counters, at most every CounterInterval during a run and always at its start, when the
    // indexes are being built and at its end. Called on the thread that runs the import.
    std::function<void(const TImportCounters&)> Counters;
};

// One line's values ready for the table.
struct TElementRecord {
    std::string Name;
    int32_t Number = 0;
    Extended E = 0, I = 0, Node = 0, A = 0, LonPerihelion = 0, MeanAnomaly = 0, Epoch = 0;
    TOrbitType Orbit;
    std::string Reference, Computer;
};

class TImporter {
  public:
    TImportDefinition Definition;
    std::string Location = DefaultDataLocation;
    TImportEvents Events;
    std::chrono::milliseconds CounterInterval{40};

    // The "start" button after the definition was read: checks the input file and the definition,
    // prepares the table and runs the import. True when a run went through to its end and its
    // table took the output table's name.
    bool Start();
    // True when the new output table exists empty and is open for exclusive use. It is built under
    // a temporary name; an existing table of that name stays as it was until the run ends well.
    bool PrepareTable();
    // The run over the input file; the new table replaces the old one only at the end of a run that
    // stored at least one record. False when it stopped before reading (invalid fixed epoch), was
    // cancelled or stored nothing; errors of the file system or the table store propagate. In all
    // these cases a table of that name is left exactly as it was before.
    bool RunImport();
    // From any thread: the run stops at the next line (or in the index build) and changes nothing. A
    // cancel stays in force, also for a run that has not begun yet, until ResetCancel.
    void ResetCancel() { FCancel = false; }
    void Cancel() {
        FCancel = true;
        FTable.Interrupt(); // an index build stops at once
    }
    bool Cancelled() const { return FCancelled; }
    // Appends one record (angles reduced to 0..360) and counts it.
    void WriteRecord(const TElementRecord& Record);
    // One catalogue line into Record by the definition; false when the line is to be ignored. The
    // orbit type, flags, reference and computer keep Record's values unless their option is on.
    bool ConvertLine(std::string_view Line, TElementRecord& Record) const;

    const TImportCounters& Counters() const { return FCounters; }
    // The output table; it stays open for exclusive use after a run until the next one.
    TTable& Table() { return FTable; }

  private:
    TTable FTable;
    TImportCounters FCounters;
    std::unique_ptr<TCatalogueReader> FInput; // opened by Start before the table is touched
    std::atomic<bool> FCancel{false};
    bool FCancelled = false;
    std::array<int, MinorBodyFieldCount> FFieldIndex{};
    std::chrono::steady_clock::time_point FLastReport{};

    void ReportCounters(bool Always);
    void Say(TImportMessage Kind, const std::string& Text);
};
