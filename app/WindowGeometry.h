#pragma once
// Window rectangles from a settings file, made to fit the screen.
#include <QRect>
#include <QSize>

class QWidget;

// The rectangle at Left, Top of Width x Height, shrunk to fit into Available (never below Minimum)
// and then moved as little as needed to lie inside it; a rectangle that fits is kept as it is. Any
// int values are taken, however far out.
QRect FitIntoArea(int Left, int Top, int Width, int Height, const QRect& Available, const QSize& Minimum);

// Switches a secondary window's stay-on-top flag. Changing the flag hides the window; one that was
// shown is shown again, and ChangingStyle is true meanwhile so its hide event is no user's hiding.
void SetStayOnTopKeepingShown(QWidget& Window, bool On, bool& ChangingStyle);
