/*
 * Qt implementation of TDialogs: message boxes titled with the application name, a Yes/No question
 * and its four-answer batch form, the open and save file dialogs, modal runs and the colour
 * dialog. Both file dialogs go through one helper that differs only in accept mode and file mode.
 * That helper also adds the selected filter's extension to a typed name that has none. Colours
 * pass in and out as $00BBGGRR values.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>

void TQtDialogs::ShowError(QWidget* Parent, const QString& Text) {
    QMessageBox::critical(Parent, QApplication::applicationName(), Text, QMessageBox::Ok);
}

void TQtDialogs::ShowMessage(QWidget* Parent, const QString& Text) {
    QMessageBox::information(Parent, QApplication::applicationName(), Text, QMessageBox::Ok);
}

bool TQtDialogs::Confirm(QWidget* Parent, const QString& Text) {
    // Yes is the default button, so Enter answers Yes.
    return QMessageBox::question(Parent, QApplication::applicationName(), Text,
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
}

TBatchAnswer TQtDialogs::ConfirmInBatch(QWidget* Parent, const QString& Text) {
    // Yes is the default button; the default branch maps No and any other result to No.
    switch (QMessageBox::question(Parent, QApplication::applicationName(), Text,
                                  QMessageBox::Yes | QMessageBox::YesToAll | QMessageBox::No |
                                      QMessageBox::NoToAll,
                                  QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return TBatchAnswer::Yes;
    case QMessageBox::YesToAll:
        return TBatchAnswer::YesToAll;
    case QMessageBox::NoToAll:
        return TBatchAnswer::NoToAll;
    default:
        return TBatchAnswer::No;
    }
}

namespace {

// The first "*.ext" of a filter ("" when it has none).
QString FirstExtension(const QString& Filter) {
    // Needs a word character after "*.": for "Scenes (*.orb);;All files (*.*)" the capture is
    // "orb", while "*.*" on its own yields an empty string.
    const auto match = QRegularExpression(R"(\*\.(\w+))").match(Filter);
    return match.hasMatch() ? match.captured(1) : QString();
}

// The dialogs add the selected filter's extension ("orb" for scenes) when the user types a name
// without one.
QString WithDefaultExtension(const QString& Name, const QFileDialog& Dialog) {
    // A name that already has a suffix is left alone, "a.txt" included; "scene" with the filter
    // "Scenes (*.orb)" selected becomes "scene.orb".
    if (Name.isEmpty() || !QFileInfo(Name).suffix().isEmpty()) return Name;
    const QString ext = FirstExtension(Dialog.selectedNameFilter());
    return ext.isEmpty() ? Name : Name + "." + ext;
}

std::optional<QString> RunFileDialog(QWidget* Parent, const QString& Title, const QString& Directory,
                                     const QString& FileName, const QString& Filter, bool Save) {
    QFileDialog dialog(Parent, Title, Directory);
    // Filters arrive as one string separated by ";;", the same form the static QFileDialog
    // functions take.
    dialog.setNameFilters(Filter.split(";;"));
    // The default suffix comes from the first filter in the string, not the selected one;
    // WithDefaultExtension later uses the selected filter.
    dialog.setDefaultSuffix(FirstExtension(Filter));
    if (Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::ReadOnly, false);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    dialog.setSizeGripEnabled(true);
    if (!FileName.isEmpty()) dialog.selectFile(FileName);
    // Cancel, or an accepted dialog with no file, gives an empty optional.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return WithDefaultExtension(dialog.selectedFiles().first(), dialog);
}

} // namespace

std::optional<QString> TQtDialogs::GetOpenFileName(QWidget* Parent, const QString& Title,
                                                   const QString& Directory, const QString& FileName,
                                                   const QString& Filter) {
    return RunFileDialog(Parent, Title, Directory, FileName, Filter, false);
}

std::optional<QString> TQtDialogs::GetSaveFileName(QWidget* Parent, const QString& Title,
                                                   const QString& Directory, const QString& FileName,
                                                   const QString& Filter) {
    return RunFileDialog(Parent, Title, Directory, FileName, Filter, true);
}

int TQtDialogs::RunModal(QDialog& Dialog) {
    return Dialog.exec();
}

std::optional<uint32_t> TQtDialogs::GetColor(QWidget* Parent, uint32_t Initial) {
    // Unpacked as in the description window: low byte red, then green, then blue.
    const QColor initial(int(Initial & 0xFF), int((Initial >> 8) & 0xFF), int((Initial >> 16) & 0xFF));
    const QColor c = QColorDialog::getColor(initial, Parent);
    // getColor returns an invalid colour on Cancel.
    if (!c.isValid()) return std::nullopt;
    return uint32_t(c.red()) | uint32_t(c.green()) << 8 | uint32_t(c.blue()) << 16;
}
