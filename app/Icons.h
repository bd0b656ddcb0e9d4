#pragma once
// The program's pictures, drawn at run time so no image files need to be shipped.
#include <QIcon>
#include <QPixmap>

// The program icon: the Sun with two orbits and a planet, 32 x 32.
QPixmap ProgramPixmap(int Size = 32);
QIcon ProgramIcon();

enum class TPicture {
    Open,
    Save,
    Print,
    Bitmap,
    About,
    Exit,
    Play,
    Stop,
    Pause,
    Reverse,
    ArrowUp,
    ArrowDown
};
// 16 x 16 pictures of the tool bar, the actions and the animation buttons.
QIcon PictureIcon(TPicture Picture);
