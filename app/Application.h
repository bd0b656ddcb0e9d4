#pragma once
// The names the application gives itself.
//
// Only the application name is set: a display name would make the window manager append
// " — Solvista" to every title, and the main window's caption ("Solvista - dd.mm.yyyy - hh:mm UT")
// and the dialogs' captions ("Open file", "Print", ...) stand as they are.
void SetApplicationNames();
