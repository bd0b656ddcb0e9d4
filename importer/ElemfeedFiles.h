#pragma once
// Where elemfeed keeps its own files.

#include "Files.h"

#include <filesystem>

// The folder of "last.svi": for an installed elemfeed the user's configuration folder, beside
// solvista's sv.ini (created when missing), for one in a build tree the folder of the program.
// Throws ETableError when the user has no home folder.
std::filesystem::path ElemfeedSettingsFolder(bool Installed = IsInstalledProgram());

// Where the definition dialogs start: the folder of the shipped import definitions.
std::filesystem::path ShippedDefinitionsFolder();
