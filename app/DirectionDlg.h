#pragma once
// "Define a line": the two bodies and the colour of one user-defined line. The dialog changes the
// line it is given directly; the caller keeps a copy when Cancel must leave a line untouched.
#include "SSClasses.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QPushButton;
class TColorSwatch;
class TDialogs;

class TDirectionDlg : public QDialog {
    Q_OBJECT
  public:
    TDirectionDlg(TDialogs& Dialogs, QWidget* Parent = nullptr);
    // The line to edit: the swatch takes its colour and the lists its bodies (a body number
    // outside 0..9 leaves its list as it is).
    void SetLine(TDirection* Line);
    TDirection* Line() const { return FLine; }

    void CBFromChange();
    void CBToChange();
    void ShapeMouseDown();

    QLabel* Label1 = nullptr;
    QComboBox* CBFrom = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* CBTo = nullptr;
    QLabel* Label3 = nullptr;
    TColorSwatch* Shape = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  protected:
    void showEvent(QShowEvent* Event) override;

  private:
    TDialogs& FDialogs;
    TDirection* FLine = nullptr; // not owned
};

// Items of the body lists ("Sun", then the planets by distance from the Sun) and body numbers.
int32_t DirectionItemToBody(int Item); // -1 outside 0..9
int DirectionBodyToItem(int32_t Body); // -1 outside 0..9
// A line end as the list dialog writes it: "Sun", a planet's name, or "?" for another number.
QString DirectionBodyName(int32_t Body);
