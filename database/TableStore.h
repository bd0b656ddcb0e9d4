#pragma once
// The local table store: indexed tables, one SQLite file "<name>.db" per table inside a data
// location. Field and index definitions are those of the SQLite schema (table "records"), so any
// SQLite tool shows them as they are. Navigation follows the active index with keyset queries, so
// moving one record costs one index seek whatever the table's size.
//
// Use of a table is guarded between processes by an advisory lock on its file: shared opens may
// overlap, an exclusive open excludes every other open (of this or another process) until it is
// closed. Shared opens are for reading: a shared open keeps a read lock on the file while it is
// open, so it may write only while no other program has the table open.

#include "TableTypes.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TIndexSpec;
struct sqlite3;

enum class TFieldType { Integer, Float, String };

struct TFieldDef {
    std::string Name;
    TFieldType Type = TFieldType::String;
    int32_t Size = 0; // characters, for String fields
    friend bool operator==(const TFieldDef&, const TFieldDef&) = default;
};

// An empty name is the primary index; it must consist of one Integer field.
struct TIndexDef {
    std::string Name;
    std::vector<std::string> Fields;
    friend bool operator==(const TIndexDef&, const TIndexDef&) = default;
};

enum class TOpenMode { Shared, Exclusive };

// One record as read in a batch: its bookmark and its field values in table order.
struct TTableRow {
    int64_t Bookmark = 0;
    std::vector<TFieldValue> Values;
};

// The file name of a table: the name with ".db" appended unless it ends with it. Throws ETableError
// for names that could leave their location or that the file system would not keep as they are:
// empty names, path separators, "..", leading dots, control characters and : * ? " < > |.
std::string TableFileName(std::string_view Name);

// The tables of a location (their file names), sorted; files that are not tables of this store are
// left out. Throws ETableError when the location cannot be resolved.
std::vector<std::string> ListTables(const std::string& Location);

class TTable {
  public:
    TTable();
    ~TTable();
    TTable(const TTable&) = delete;
    TTable& operator=(const TTable&) = delete;

    // Pointing the object at a table; both close it first.
    void SetLocation(std::string Location);
    void SetTableName(std::string_view Name); // checked at once with TableFileName
    const std::string& Location() const { return FLocation; }
    const std::string& TableName() const { return FTableName; } // with ".db"
    std::filesystem::path FilePath() const;

    bool Exists() const;
    // Creates the table anew (an existing one is replaced, which needs it free of other users)
    // and leaves the object closed.
    void CreateTable(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes);
    // Removes the table file; it must not be in use.
    void DeleteTable();

    // Replacing a table without risk: CreateReplacement makes the new table under a temporary name
    // beside NAME.db and opens it exclusively, while NAME.db, if it exists, stays as it was and is held
    // against every other user. Only CommitReplacement (which ends a bulk append first) renames the
    // finished file over NAME.db and opens it exclusively under its name. Close, a failure or the end
    // of the process before the commit leave NAME.db untouched; the temporary file goes at once, or,
    // after a crash or a kill, whenever the store next opens that location (Open, ListTables,
    // CreateTable, CreateReplacement, DeleteTable). Its writer holds a lock on it for as long as it
    // lives, and only files without that lock are removed. Temporary files are never listed.
    void CreateReplacement(const std::vector<TFieldDef>& Fields, const std::vector<TIndexDef>& Indexes);
    void CommitReplacement();
    bool Replacing() const;
    // From any thread: the statement that runs now (an index build, say) and every later one stops
    // with an error, until the table is opened again.
    void Interrupt();

    void Open(TOpenMode Mode = TOpenMode::Shared);
    void Close();
    bool Active() const;
    TOpenMode Mode() const { return FMode; }
    // The open table's connection and the name of its records' table, for the batch scan
    // (TableScan.h); null while closed.
    sqlite3* Connection() const;
    static const char* RecordsTableName();

    // Needs an exclusive open; an index of that name existing already is an error.
    void AddIndex(const TIndexDef& Index);

    // Called every Steps instructions of SQLite's while a statement runs (an index being added, a
    // count): a window keeps painting from here. Returning false interrupts the statement, which
    // then throws ETableError and leaves the table as it was. Kept across Close and Open.
    void SetProgressHandler(std::function<bool()> Handler, int Steps = 20000);
    // How long a statement (the open's too) waits for another connection that holds the file's
    // SQLite lock before it throws ETableError; 5 s unless set. Kept across Close and Open.
    void SetLockWait(int Milliseconds);

    const std::vector<TFieldDef>& Fields() const;
    std::vector<TIndexDef> Indexes() const;      // primary first, then in order of creation
    int FieldIndex(std::string_view Name) const; // case-insensitive; -1 when missing
    bool HasField(std::string_view Name) const { return FieldIndex(Name) >= 0; }

    int32_t RecordCount();

    // The active index by name (case-insensitive); empty selects the primary index. Kept across
    // Close and Open; the current record stays the current one.
    void SetIndexName(std::string_view Name);
    const std::string& IndexName() const { return FIndexName; }

    // Moves return false when there is no record to move to; the current record then stays and
    // Eof (after Next/Last on an empty table) or Bof is set.
    bool First();
    bool Last();
    bool Next();
    bool Prior();
    bool Eof() const { return FEof; }
    bool Bof() const { return FBof; }
    bool HasRecord() const { return FHasRecord; }

    // Reads up to Count records in the order of the active index, from the current record on
    // (Forward) or back; the record after the last one read becomes current. When the records run
    // out, Eof (Bof) is set and the last record read stays current. A whole table in batches:
    //   for (t.First(); !t.Eof();) for (const TTableRow& r : t.ReadRows(10000)) ...
    std::vector<TTableRow> ReadRows(int Count, bool Forward = true);
    // The bookmarks of Count records from Position on in the order of the active index (fewer at
    // the end), read from the index alone; the current record stays.
    std::vector<int64_t> BookmarksAt(int64_t Position, int64_t Count);

    // The number of records before the current one in the active index (0 without a record), and
    // the record at such a number counted from the first record or, FromEnd, back from the last.
    // Both count through the index: their cost grows with the number, not with the table.
    int64_t Position();
    bool GotoPosition(int64_t Position, bool FromEnd = false);

    // EXPLAIN QUERY PLAN of every statement that walks the active index ("sql => plan").
    std::vector<std::string> NavigationPlans();

    // A remembered position: the primary key of the current record.
    int64_t Bookmark() const;
    bool GotoBookmark(int64_t Bookmark);

    // The first record (in the active index) whose key is at or after the given values; fewer values
    // than index fields compare a leading part of the key. Without such a record the last record
    // becomes current, Eof is set and the result is false.
    bool FindNearest(const std::vector<TFieldValue>& Key);

    // Fields of the current record (or of the record being appended).
    const TFieldValue& Field(std::string_view Name) const;
    std::string FieldAsString(std::string_view Name) const;
    double FieldAsFloat(std::string_view Name) const;
    int64_t FieldAsInteger(std::string_view Name) const;

    // Append, set fields, Post. Fields left unset get empty text or 0; an unset primary key takes the
    // next free number. Text longer than its field is cut to the field's size.
    void Append();
    void SetField(std::string_view Name, TFieldValue Value);
    void SetField(int Index, TFieldValue Value);
    void Post();
    void Cancel();

    // Large appends on an exclusive open: secondary indexes are dropped and built once at the end,
    // records are committed in large transactions. A table left in this state by a crash gets its
    // indexes back at its next open.
    // Ordered: the records come in ascending order of the primary key (unset keys count on), each
    // value of its field's type; a replacement being built then has its pages written directly
    // (several times faster). Against that order Post throws.
    void BeginBulkAppend(bool Ordered = false);
    void EndBulkAppend();
    bool InBulkAppend() const { return FBulk; }

    // Commits whatever is pending (the records of a bulk append so far, not its indexes).
    void FlushBuffers();

  private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
    std::string FLocation = "MPC";
    std::string FTableName;
    std::string FIndexName;
    TOpenMode FMode = TOpenMode::Shared;
    bool FEof = true, FBof = true, FHasRecord = false, FAppending = false, FBulk = false;

    bool Step(bool Forward);
    void RequireActive(const char* What) const;
    [[noreturn]] void Fail(const std::string& What) const;
    void OpenFile(const std::filesystem::path& Path, TOpenMode Mode);
    void DiscardReplacement();
    void BuildIndexes(const std::vector<TIndexSpec>& Indexes, bool DropPending);
    void CloseConnection();
    std::vector<TIndexSpec> ReadIndexSpecs(const std::string& Query);
    void WriteIndexTrees(std::vector<TIndexSpec> Indexes);
};
