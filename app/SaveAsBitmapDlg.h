#pragma once
// "Save as graphic file": the name and the square size of an exported picture. The dialog only
// chooses; the main window draws and writes the file.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;
class TDialogs;

class TSaveAsBitmapDlg : public QDialog {
    Q_OBJECT
  public:
    static constexpr int MinSize = 50, MaxSize = 4000;

    // Dialogs answers the file chooser; not owned, must outlive the dialog.
    TSaveAsBitmapDlg(TDialogs& Dialogs, QWidget* Parent = nullptr);

    // The name proposed; the edit shows "default.png" when it has no bare file name.
    void SetFileName(const QString& Name);
    // The size, held within 50..4000 as the spin edit shows it.
    void SetGraphicSize(int Size);
    // The edit's text made into a file name: ".png" appended unless it ends in ".png" or ".bmp"
    // (any case), the dialog's directory put in front of a bare name. The directory and file
    // name fields follow the result.
    QString GetFileName();

    int GraphicSize() const { return FSize; }
    // With its trailing separator; empty when the name had no directory.
    QString Directory() const { return FDirectory; }
    QString FileName() const { return FFileName; }

    // The "..." button: the file chooser in the dialog's directory.
    void SBFileNameClick();

    QLineEdit* FileNameEdit = nullptr;
    QToolButton* SBFileName = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* SESize = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    TDialogs& FDialogs;
    QString FFileName;
    QString FDirectory;
    int FSize = 500;
};

// The directory part of Name with its trailing separator ("" for a bare name).
QString DirectoryOf(const QString& Name);
