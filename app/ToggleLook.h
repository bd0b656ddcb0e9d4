#pragma once
// Toggling speed buttons (the time unit, real time, the animation's start, pause and reverse) show
// "down" in the selection colour, so which unit is chosen and whether a mode is on can be seen at
// a glance in any style.
class QAbstractButton;

void ShowCheckedStatePlainly(QAbstractButton* Button);
