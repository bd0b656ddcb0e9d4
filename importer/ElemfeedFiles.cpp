/*
 * Finds elemfeed's settings folder, per user when installed and beside the program otherwise, and
 * the folder the definition dialogs open in.
 */
#include "ElemfeedFiles.h"

#include "DataLocations.h"

namespace fs = std::filesystem;

fs::path ElemfeedSettingsFolder(bool Installed) {
    if (!Installed) return ExecutableDirectory();
    const fs::path folder = UserConfigDirectory();
    std::error_code ec;
    fs::create_directories(folder, ec); // a failure shows when last.svi is written
    return folder;
}

fs::path ShippedDefinitionsFolder() {
    return ProgramDataDirectory();
}
