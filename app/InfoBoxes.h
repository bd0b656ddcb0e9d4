#pragma once
// The borderless information box shown while the program starts, and the about box.
#include <QDialog>
#include <QWidget>

class QLabel;
class QPushButton;

// File of rights notices shipped beside the executable.
inline constexpr const char* NoticesFileName = "notices.rtf";

class TInfoBox : public QWidget {
    Q_OBJECT
  public:
    explicit TInfoBox(QWidget* Parent = nullptr);
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
};

class TAboutBox : public QDialog {
    Q_OBJECT
  public:
    explicit TAboutBox(QWidget* Parent = nullptr);
    QLabel* ProductName = nullptr;
    QLabel* Version = nullptr;
    QLabel* Comments = nullptr;
    QPushButton* OKButton = nullptr;
};

// Centres a top-level window on the screen it is on.
void CenterOnScreen(QWidget& Window);
