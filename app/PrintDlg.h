#pragma once
// "Print": printer, copies and colour scheme of a printed scene, and the page it is drawn on.
// Without an installed printer the dialog says so and prints into a PDF file instead.
#include "SolarSystem.h"

#include <QDialog>
#include <QPrinter>
#include <QString>

#include <cstdint>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class TDialogs;

// Where the scene goes on a page of PageWidth x PageHeight printer pixels: a square of 0.8 times
// the smaller side, 1/8 of its side from the left and 1/10 from the top, with large marks once it
// spans more than 3200 pixels.
struct TPageGeometry {
    int Side = 0, Left = 0, Top = 0;
    uint8_t MarkSizeMode = 1;
};
TPageGeometry PageGeometry(int PageWidth, int PageHeight);

// One page with the scene and its two caption lines (white for scheme 1, black otherwise), drawn
// through the component's Draw. Throws std::runtime_error when the printer cannot start the job.
// The component's last canvas is forgotten afterwards; the caller draws the screen again.
void PrintScenePage(QPrinter& Printer, TSolarSystem& System, uint8_t ColorScheme);

class TPrintDlg : public QDialog {
    Q_OBJECT
  public:
    TPrintDlg(TDialogs& Dialogs, QWidget* Parent = nullptr);

    // The state of a fresh print: current printer shown, Black on white, one copy.
    void Prepare();
    // Prints into this PDF file instead of on a printer (the choice offered without a printer).
    void UsePdfFile(const QString& FileName);
    // Color and Color (white background) only for a printer of more than one bit per pixel; a
    // colour choice that goes falls back to Black on white.
    void EnableColorChoices(bool Color);
    // The printer set-up dialog; afterwards the printer's name and colour choices are shown anew.
    void BPrinterSetupClick();

    // 0 Black on white, 1 White on black, 2 Color, 3 Color (white background).
    uint8_t ColorScheme() const;
    int Copies() const { return FCopies; }
    bool HasPrinter() const { return FHasPrinter; }
    // The printer of the job, with copies, title and print quality set on OK.
    QPrinter& Printer() { return FPrinter; }
    // Copies, the job's title and medium print quality, taken over by the printer.
    void ApplyToPrinter();

    QLabel* LPrinter = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* ECopies = nullptr;
    QPushButton* BPrinterSetup = nullptr;
    QRadioButton* RBBlackOnWhite = nullptr;
    QRadioButton* RBWhiteOnBlack = nullptr;
    QRadioButton* RBColor = nullptr;
    QRadioButton* RBColorWBG = nullptr;
    QLineEdit* EPdfFile = nullptr; // shown when no printer is installed
    QToolButton* SBPdfFile = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    void ShowPrinter();
    static QString DirectoryOfPdf(const QString& Name);
    TDialogs& FDialogs;
    QPrinter FPrinter{QPrinter::HighResolution};
    int FCopies = 1;
    bool FHasPrinter = false;
};
