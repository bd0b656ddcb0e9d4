#pragma once
// The names the application gives itself.
//
// No display name is set: it would make the window manager append
// " — Solvista" to every title, and the main window's caption ("Solvista - dd.mm.yyyy - hh:mm UT")
// and the dialogs' captions ("Open file", "Print", ...) stand as they are.
//
// The application name is also the class of the windows' WM_CLASS, which the launcher names as its
// StartupWMClass; the desktop file's name ties the windows to the launcher on Wayland. Both must be
// set before the first window is created.
inline constexpr const char* ApplicationName = "Solvista";
inline constexpr const char* DesktopFileName = "org.solvista.Solvista";
void SetApplicationNames();
