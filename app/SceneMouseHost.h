#pragma once
// Connects the scene's mouse to the main window's controls.

class TSolarSystemForm;

// Watches the main window's scene for the wheel, drags, double-clicks and pointers resting on
// bodies (see TSceneMouse); lives as long as the scene widget.
void AttachSceneMouse(TSolarSystemForm& Form);
