/*
 * Reads and writes scene files. DetectSceneVersion picks the layout from the first value, and
 * ReadScene then sends a fresh reader through ReadOldest or ReadSigned. Those fill the component
 * through TSceneComponent and the record field by field, and move Res.Reached forward after each
 * group, so a failure shows how far the read got. LoadScene reads the file into memory with a size
 * cap before ReadScene, which turns reader exceptions into statuses. WriteScene writes the 1.6
 * layout, and SaveScene puts it in place of the target.
 */
#include "SceneFile.h"

#include "Files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

const char* const Signature15 = "sv v1.5";
const char* const Signature16 = "sv v1.6";

// Blanks and control characters, as the signature comparison drops them at both ends.
std::string TrimControls(const std::string& S) {
    size_t b = 0, e = S.size();
    // The cast to unsigned char keeps bytes of 0x80 and above from counting as blanks, so only
    // bytes up to 0x20 are dropped; "sv v1.6\r\n" matches the signature.
    while (b < e && static_cast<unsigned char>(S[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(S[e - 1]) <= ' ')
        --e;
    return S.substr(b, e - b);
}

std::string ReadErrorText(const std::string& Path) {
    return "Error reading file " + Path + ".";
}

std::string CompanionName(const std::string& Path) {
    std::filesystem::path p(Path);
    // "scenes/a.orb" becomes "scenes/a.rtf"; a path with no extension gets ".rtf" added.
    p.replace_extension(".rtf");
    return p.string();
}

TWindowBounds ReadBounds(TValueReader& R) {
    TWindowBounds b;
    b.Left = R.ReadInteger();
    b.Top = R.ReadInteger();
    b.Width = R.ReadInteger();
    b.Height = R.ReadInteger();
    return b;
}

// The description's colour and visibility, then the table; the same in every version.
void ReadDescriptionAndTable(TValueReader& R, TSceneRecord& Rec, TSceneLoadResult& Res) {
    Rec.DescriptionColor = static_cast<uint32_t>(R.ReadInteger());
    Rec.DescriptionVisible = R.ReadBoolean();
    // Reached moves only after both fields are read, so a throw between them leaves the earlier
    // stage.
    Res.Reached = TSceneStage::Description;
    Rec.TableLocation = R.ReadString();
    Rec.TableName = R.ReadString();
    Res.Reached = TSceneStage::Table;
}

void ReadMonitorAndBeyond(TValueReader& R, TSceneRecord& Rec, TSceneLoadResult& Res) {
    Rec.MonitorVisible = R.ReadBoolean();
    Rec.MonitorEntry = R.ReadString();
    Res.Reached = TSceneStage::Monitor;
    ReadDescriptionAndTable(R, Rec, Res);
}

// Versions 1.6 and 1.5: signature, block, then the window fields.
void ReadSigned(TValueReader& R, TSceneVersion Version, TSceneComponent& Component, TSceneRecord& Rec,
                TSceneLoadResult& Res) {
    // DetectSceneVersion has already matched this signature on the same bytes; reading it again
    // moves the fresh reader past it to the component block.
    if (TrimControls(R.ReadString()) != (Version == TSceneVersion::V16 ? Signature16 : Signature15)) return;
    if (Version == TSceneVersion::V16) {
        Component.ReadData(R);
    } else {
        Component.ReadDataV15(R);
        // Only the older blocks are followed by Recompute before the window fields; a 1.6 block
        // gets none here.
        Component.Recompute();
    }
    Res.Reached = TSceneStage::Component;
    Rec.ShowAllObjects = R.ReadBoolean();
    Rec.RealTime = R.ReadBoolean();
    Rec.TimeStep = R.ReadReal();
    Rec.TimeUnit = R.ReadInteger();
    Res.Reached = TSceneStage::Time;
    ReadMonitorAndBeyond(R, Rec, Res);
    // Lines are gathered apart so that a failure leaves the record's text cleared, not half read.
    std::vector<std::string> lines;
    // A count of zero or less reads no lines and leaves the list empty.
    const int32_t n = R.ReadInteger();
    for (int32_t i = 0; i < n; ++i)
        lines.push_back(R.ReadString()); // each line takes bytes: bounded by the file
    Rec.DescriptionLines = std::move(lines);
    Res.Reached = TSceneStage::Lines;
}

void ReadOldest(TValueReader& R, TSceneComponent& Component, TSceneRecord& Rec, TSceneLoadResult& Res) {
    // Version 1.0 has no signature: the component block comes first, then the main window's
    // bounds, and there is no real-time flag and no description text.
    Component.ReadDataV10(R);
    Component.Recompute();
    Rec.MainWindow = ReadBounds(R);
    Res.Reached = TSceneStage::Component;
    Rec.ShowAllObjects = R.ReadBoolean();
    Rec.TimeStep = R.ReadReal();
    Rec.TimeUnit = R.ReadInteger();
    Res.Reached = TSceneStage::Time;
    Rec.MonitorVisible = R.ReadBoolean();
    Rec.MonitorLeft = R.ReadInteger();
    Rec.MonitorTop = R.ReadInteger();
    Rec.MonitorEntry = R.ReadString();
    Res.Reached = TSceneStage::Monitor;
    Rec.DescriptionWindow = ReadBounds(R);
    ReadDescriptionAndTable(R, Rec, Res);
}

} // namespace

TSceneVersion DetectSceneVersion(std::span<const uint8_t> Bytes) {
    TValueReader r(Bytes);
    std::string first;
    try {
        // A first value that cannot be read as a string, for any reason, makes the file 1.0, and
        // it is then read with ReadOldest.
        first = TrimControls(r.ReadString());
    } catch (const std::exception&) {
        return TSceneVersion::V10;
    }
    if (first == Signature16) return TSceneVersion::V16;
    if (first == Signature15) return TSceneVersion::V15;
    return TSceneVersion::Unknown;
}

TSceneLoadResult ReadScene(std::span<const uint8_t> Bytes, const std::string& Path,
                           TSceneComponent& Component, TSceneRecord& Record) {
    TSceneLoadResult res;
    res.Version = DetectSceneVersion(Bytes);
    // An unknown signature leaves Component and Record untouched, with the default UnknownVersion
    // status.
    if (res.Version == TSceneVersion::Unknown) return res;

    // Version 1.0 files carry no lines, so after loading one the description text stays empty and
    // hidden.
    Record.DescriptionLines.clear();
    Record.DescriptionVisible = false;
    // The companion name is set before reading, so it is there even when the read fails.
    if (res.Version == TSceneVersion::V10) res.CompanionRtf = CompanionName(Path);

    // A new reader starts again at byte 0; the one used for detection is not reused.
    TValueReader r(Bytes);
    try {
        if (res.Version == TSceneVersion::V10)
            ReadOldest(r, Component, Record, res);
        else
            ReadSigned(r, res.Version, Component, Record, res);
        res.Status = TSceneLoadStatus::Loaded;
    } catch (const EStreamEnd&) {
        res.Status = TSceneLoadStatus::ReadError;
        res.Message = ReadErrorText(Path);
    } catch (const std::exception& e) {
        // For 1.0 any other failure is also ReadError; only the signed versions report Malformed
        // with the reader's position, for example "... at byte 37: ...".
        if (res.Version == TSceneVersion::V10) {
            res.Status = TSceneLoadStatus::ReadError;
            res.Message = ReadErrorText(Path);
        } else {
            res.Status = TSceneLoadStatus::Malformed;
            res.Message =
                "Malformed scene file " + Path + " at byte " + std::to_string(r.Position()) + ": " + e.what();
        }
    }
    // Converting rewrites the file; only a complete read may do that, or the unread rest is lost.
    if (res.Status == TSceneLoadStatus::Loaded && res.Version == TSceneVersion::V15)
        res.ConvertQuestion =
            "This file was written by version 1.5 of Solvista.\nConvert the file to the current file format?";
    if (res.Status == TSceneLoadStatus::Loaded && res.Version == TSceneVersion::V10)
        res.ConvertQuestion = "This file was written by version 1.0 or 1.1 of Solvista.\nConvert the file to "
                              "the current file format?";
    return res;
}

std::vector<uint8_t> WriteScene(TSceneComponent& Component, const TSceneRecord& Record) {
    TValueWriter w;
    // The field order must stay the same as in ReadSigned's 1.6 path, or saved files will be read
    // into the wrong fields.
    w.WriteString(Signature16);
    Component.WriteData(w);
    w.WriteBoolean(Record.ShowAllObjects);
    w.WriteBoolean(Record.RealTime);
    w.WriteReal(Record.TimeStep);
    w.WriteInteger(Record.TimeUnit);
    w.WriteBoolean(Record.MonitorVisible);
    w.WriteString(Record.MonitorEntry);
    // The colour goes out as a signed integer and is cast back to uint32_t on reading, so all 32
    // bits survive the round trip.
    w.WriteInteger(static_cast<int32_t>(Record.DescriptionColor));
    w.WriteBoolean(Record.DescriptionVisible);
    w.WriteString(Record.TableLocation);
    w.WriteString(Record.TableName);
    w.WriteInteger(static_cast<int32_t>(Record.DescriptionLines.size()));
    for (const std::string& line : Record.DescriptionLines)
        w.WriteString(line);
    return w.Bytes();
}

TSceneLoadResult LoadScene(const std::string& Path, TSceneComponent& Component, TSceneRecord& Record) {
    // A device or a pipe could block or never end; only plain files are scenes.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(Path, ec))
        throw ESceneOpenError("Cannot open file " + Path + ": " +
                              (ec                                  ? ec.message()
                               : std::filesystem::exists(Path, ec) ? "not a plain file"
                                                                   : std::strerror(ENOENT)));
    std::ifstream in(Path, std::ios::binary);
    // errno still holds the failure of the open here, so it is read at once.
    if (!in) throw ESceneOpenError("Cannot open file " + Path + ": " + std::strerror(errno));
    std::vector<uint8_t> bytes;
    char buf[65536];
    // The last partial chunk makes read return false but leaves gcount above zero, so the tail is
    // still added. The loop ends only when a read gets no bytes.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        bytes.insert(bytes.end(), buf, buf + in.gcount());
        // The size is checked per chunk. With a limit of 64 MiB and 64 KiB chunks, the read stops
        // after chunk 1025, so at most one chunk beyond the limit is ever held.
        if (bytes.size() > MaxSceneFileSize) {
            TSceneLoadResult res;
            // The version comes from the partial bytes. A known or 1.0 layout gets ReadError
            // before anything reaches Component or Record.
            res.Version = DetectSceneVersion(bytes);
            // An unknown signature stays silent, whatever the size.
            if (res.Version == TSceneVersion::Unknown) return res;
            res.Status = TSceneLoadStatus::ReadError;
            res.Message = ReadErrorText(Path);
            return res;
        }
    }
    // bad() marks a device failure, which is kept apart from the ordinary end of file that also
    // sets failbit.
    if (in.bad()) throw ESceneOpenError("Cannot read file " + Path + ": " + std::strerror(errno));
    return ReadScene(bytes, Path, Component, Record);
}

TSceneLoadResult LoadScene(const std::string& Path, TSolarSystem& System, TSceneRecord& Record) {
    // The adapter only wraps System for this one call.
    TSolarSystemScene component(System);
    return LoadScene(Path, component, Record);
}

std::string SaveScene(const std::string& Path, TSceneComponent& Component, const TSceneRecord& Record) {
    const std::vector<uint8_t> bytes = WriteScene(Component, Record);
    // errno is cleared first, so the message does not use a value left over from earlier calls.
    errno = 0;
    if (ReplaceFileAtomically(Path, bytes)) return {};
    return "Could not create file " + Path + ".\n" + SystemErrorText(errno) + ".";
}

std::string SaveScene(const std::string& Path, TSolarSystem& System, const TSceneRecord& Record) {
    TSolarSystemScene component(System);
    return SaveScene(Path, component, Record);
}
