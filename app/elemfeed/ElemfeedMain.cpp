// elemfeed: imports orbital elements from a fixed-column catalogue into a minor-body table.
// With --definition it runs one import on the terminal; otherwise it opens its window, on the data
// location given as the only argument (the main program passes its own).

#include "ElemfeedWindow.h"
#include "ImportEngine.h"
#include "ProgramInfo.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <iostream>
#include <signal.h>
#include <string>
#include <unistd.h>

namespace {

// The exit status of a batch import.
enum TExitStatus : int {
    ExitDone = 0,       // the table was written (or help shown)
    ExitFailed = 1,     // nothing changed: an error or an answer of No
    ExitUsage = 2,      // the command line is wrong
    // 130 follows the shell convention for a program ended by Ctrl-C, which is 128 plus the number
    // of SIGINT.
    ExitCancelled = 130 // stopped by a signal; no table was changed
};

// Help asked for with -h or --help goes to stdout; after a command-line error the same text goes
// to stderr.
void Usage(std::FILE* Out) {
    std::fputs(
        "Usage: elemfeed [LOCATION]\n"
        "       elemfeed --definition FILE.svi [--input FILE] [--table NAME] [--location LOC] [--yes]\n"
        "\n"
        "Imports the orbital elements of a fixed-column catalogue (plain or gzip-compressed) into a\n"
        "minor-body table. Without --definition the import window opens on the data location LOCATION\n"
        "(default MPC); with it, one import runs on the terminal.\n"
        "  --definition FILE  import definition (.svi): columns, options, input file, table name\n"
        "  --input FILE       catalogue to read instead of the definition's input file\n"
        "  --table NAME       output table (NAME.db) instead of the definition's table name\n"
        "  --location LOC     data location: a folder or a configured name (default MPC)\n"
        "  --yes              replace an existing table without asking\n"
        "  -h, --help         print this help and exit\n"
        "  --version          print the version and exit\n",
        Out);
}

// Ctrl-C or a polite kill: the run stops as a cancelled one, so the old table stays and the
// temporary goes. Only lock-free atomic stores happen in the handler.
TImporter* RunningImport = nullptr;

// Does nothing while RunningImport is null. The importer notices the cancellation itself, and
// Start then returns with Cancelled() true.
extern "C" void StopImport(int Signal) {
    if (RunningImport) RunningImport->Cancel();
    ::signal(Signal, SIG_DFL); // a second one ends the program at once
}

// Flattens a message so it fits on one terminal line. Carriage returns are dropped and line feeds
// become spaces, so "Table exists.\r\nReplace?" prints as "Table exists. Replace?".
std::string OneLine(const std::string& Text) {
    std::string s;
    for (char c : Text) {
        if (c == '\r') continue;
        s += c == '\n' ? ' ' : c;
    }
    return s;
}

} // namespace

// The arguments are parsed in one pass. Every option that takes a value, and --yes, switches to
// batch mode; every other plain word is a window location. Help and version return as soon as they
// are met, before any batch check.
int main(int argc, char** argv) {
    std::string definitionFile, input, table, location = DefaultDataLocation,
                                              windowLocation = DefaultDataLocation;
    bool haveInput = false, haveTable = false, yes = false, batch = false;
    int words = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the next argument as the option's value and advances i so the loop skips it. A
        // missing value ends the program at once with ExitUsage.
        auto value = [&](std::string& Target) {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "elemfeed: %s needs a value\n", arg.c_str());
                std::exit(ExitUsage);
            }
            Target = argv[++i];
            batch = true;
        };
        if (arg == "--definition")
            value(definitionFile);
        else if (arg == "--input")
            value(input), haveInput = true;
        else if (arg == "--table")
            value(table), haveTable = true;
        else if (arg == "--location")
            value(location);
        else if (arg == "--yes")
            yes = batch = true;
        else if (arg == "--help" || arg == "-h") {
            Usage(stdout);
            return FinishOutput("elemfeed", ExitDone);
        } else if (arg == "--version")
            return PrintVersion("elemfeed");
        else if (arg.rfind("--", 0) == 0) {
            // Reached for any word starting with "--" that is not matched above. A word with one
            // dash, such as "-v", is not caught here and becomes a window location.
            std::fprintf(stderr, "elemfeed: unknown option %s\n", arg.c_str());
            Usage(stderr);
            return ExitUsage;
        } else
            windowLocation = arg, ++words; // the data location the main program passes
    }
    // Location words count only here. In batch mode they are ignored, because the batch location
    // comes from --location alone.
    if (!batch) {
        if (words > 1) {
            std::fputs("elemfeed: only one data location can be given\n", stderr);
            Usage(stderr);
            return ExitUsage;
        }
        if (!HaveDisplay()) return NoDisplay("elemfeed");
        try {
            return RunElemfeedWindow(argc, argv, windowLocation);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "elemfeed: %s\n", e.what()); // no home folder for its settings
            return 1;
        }
    }
    // Batch mode can start from --input, --table, --location or --yes without --definition; that
    // is a usage error.
    if (definitionFile.empty()) {
        std::fputs("elemfeed: --definition is needed for a batch import\n", stderr);
        return ExitUsage;
    }

    std::error_code ec;
    // The error_code form never throws. A missing path, a folder or an unreachable path all give
    // false and get the same "does not exist" message.
    if (!std::filesystem::is_regular_file(definitionFile, ec)) {
        std::fprintf(stderr, "elemfeed: The definition file '%s' does not exist.\n", definitionFile.c_str());
        return ExitFailed;
    }

    TImporter importer;
    // Progress lines rely on "\r" and the erase-to-end-of-line escape, so they are written only to
    // a terminal. Messages and errors are written either way.
    const bool terminal = ::isatty(STDERR_FILENO) != 0;
    bool progressShown = false;
    try {
        LoadDefinition(definitionFile, importer.Definition);
        // Command-line values replace the loaded definition's input file and table name, so they
        // must be set after LoadDefinition.
        if (haveInput) importer.Definition.InputFile = input;
        if (haveTable) importer.Definition.TableName = table;
        importer.Location = location;
        importer.Events.Message = [&](TImportMessage, const std::string& Text) {
            // A progress line on screen has no newline yet. The message starts a fresh line so it
            // does not overwrite the progress line, and the flag is cleared.
            std::fprintf(stderr, "%selemfeed: %s\n", progressShown ? "\n" : "", OneLine(Text).c_str());
            progressShown = false;
        };
        importer.Events.Confirm = [&](const std::string& Question) {
            // With --yes the answer is always Yes. When stdin is not a terminal nobody can answer,
            // so the answer is No and the run ends with ExitFailed.
            if (yes) return true;
            if (!::isatty(STDIN_FILENO)) {
                std::fprintf(stderr, "elemfeed: %s No (use --yes to replace it)\n",
                             OneLine(Question).c_str());
                return false;
            }
            std::fprintf(stderr, "%s [y/N] ", OneLine(Question).c_str());
            std::string answer;
            std::getline(std::cin, answer);
            // Only these four spellings count as Yes. An empty line, any other word, or an
            // interrupted read gives No.
            return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
        };
        importer.CounterInterval = std::chrono::milliseconds(200);
        const auto started = std::chrono::steady_clock::now();
        // Called about every 200 ms. For example, 50000 records after 2.5 s show 20000 records/s,
        // and 3 MB read of 12 MB shows 25%. A zero elapsed time or a zero BytesTotal shows 0
        // instead of dividing.
        importer.Events.Counters = [&](const TImportCounters& C) {
            if (!terminal) return;
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const double rate = seconds > 0 ? static_cast<double>(C.RecordsImported) / seconds : 0;
            const int percent = C.BytesTotal > 0 ? static_cast<int>(100 * C.BytesRead / C.BytesTotal) : 0;
            if (C.Stage == TImportStage::Indexing)
                std::fprintf(stderr, "\r%lld records, %lld lines ignored, building the indexes...\x1b[K",
                             static_cast<long long>(C.RecordsImported),
                             static_cast<long long>(C.LinesIgnored));
            else
                std::fprintf(stderr, "\r%lld records, %lld lines ignored, %.0f records/s, %d%%\x1b[K",
                             static_cast<long long>(C.RecordsImported),
                             static_cast<long long>(C.LinesIgnored), rate, percent);
            std::fflush(stderr);
            progressShown = true;
        };

        // The importer is registered before the handlers are installed, so a signal that arrives
        // as soon as one is in place always finds something to cancel.
        RunningImport = &importer;
        struct sigaction stop {};
        stop.sa_handler = StopImport; // no SA_RESTART: a question waiting for its answer gets No
        sigemptyset(&stop.sa_mask);
        for (int sig : {SIGINT, SIGTERM, SIGHUP})
            ::sigaction(sig, &stop, nullptr);
        // The import runs on this thread and returns whether it completed.
        const bool done = importer.Start();
        // Ends the last progress line so the result or error starts on its own line.
        if (progressShown) std::fputc('\n', stderr);
        // Checked before done, so a cancelled run exits with 130 rather than 1.
        if (importer.Cancelled()) {
            std::fputs("elemfeed: import cancelled; no table was changed\n", stderr);
            return ExitCancelled;
        }
        if (!done) return ExitFailed;
        const TImportCounters& counters = importer.Counters();
        // Reaching the record limit is only a notice; the run still counts as done.
        if (counters.StoppedAtLimit)
            std::fprintf(stderr, "elemfeed: %s\n",
                         RecordLimitText(importer.Definition.MaxRecordCount).c_str());
        const auto t = CounterTexts(counters);
        // The one result line goes to stdout: the three counter texts and the written table's
        // path.
        std::printf("%s, %s, %s into %s\n", t[0].c_str(), t[1].c_str(), t[2].c_str(),
                    importer.Table().FilePath().c_str());
        // The table is closed before the exit status is settled.
        importer.Table().Close();
        return FinishOutput("elemfeed", ExitDone);
    } catch (const std::exception& e) {
        // Errors thrown while loading the definition or during the run end here, after the
        // progress line is finished.
        if (progressShown) std::fputc('\n', stderr);
        std::fprintf(stderr, "elemfeed: %s\n", e.what());
        return ExitFailed;
    }
}
