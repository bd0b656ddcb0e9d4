#pragma once
// Message boxes, questions and the standard file dialogs of the main window. They go through this
// interface so that the windows can be driven without a person: the tests put in their own answers.
#include <QString>

#include <cstdint>
#include <optional>

class QDialog;
class QWidget;

// The answers to a question asked for one item of a batch.
enum class TBatchAnswer { Yes, No, YesToAll, NoToAll };

class TDialogs {
  public:
    virtual ~TDialogs() = default;
    // The application's error box: error icon, OK button.
    virtual void ShowError(QWidget* Parent, const QString& Text) = 0;
    // A plain message box with OK.
    virtual void ShowMessage(QWidget* Parent, const QString& Text) = 0;
    // A confirmation box with Yes and No; true for Yes.
    virtual bool Confirm(QWidget* Parent, const QString& Text) = 0;
    // A question for one item of a batch: Yes, No, Yes to all, No to all.
    virtual TBatchAnswer ConfirmInBatch(QWidget* Parent, const QString& Text) {
        return Confirm(Parent, Text) ? TBatchAnswer::Yes : TBatchAnswer::No;
    }
    // File dialogs of the scene files; Directory and FileName are the proposal. Empty on cancel.
    virtual std::optional<QString> GetOpenFileName(QWidget* Parent, const QString& Title,
                                                   const QString& Directory, const QString& FileName,
                                                   const QString& Filter) = 0;
    virtual std::optional<QString> GetSaveFileName(QWidget* Parent, const QString& Title,
                                                   const QString& Directory, const QString& FileName,
                                                   const QString& Filter) = 0;
    // Runs a window modally and returns its result code.
    virtual int RunModal(QDialog& Dialog) = 0;
    // The colour dialog opened on Initial ($00BBGGRR); empty on Cancel.
    virtual std::optional<uint32_t> GetColor(QWidget* Parent, uint32_t Initial) {
        (void)Parent;
        (void)Initial;
        return std::nullopt;
    }
};

// The real boxes and dialogs of Qt.
class TQtDialogs : public TDialogs {
  public:
    void ShowError(QWidget* Parent, const QString& Text) override;
    void ShowMessage(QWidget* Parent, const QString& Text) override;
    bool Confirm(QWidget* Parent, const QString& Text) override;
    TBatchAnswer ConfirmInBatch(QWidget* Parent, const QString& Text) override;
    std::optional<QString> GetOpenFileName(QWidget* Parent, const QString& Title, const QString& Directory,
                                           const QString& FileName, const QString& Filter) override;
    std::optional<QString> GetSaveFileName(QWidget* Parent, const QString& Title, const QString& Directory,
                                           const QString& FileName, const QString& Filter) override;
    int RunModal(QDialog& Dialog) override;
    std::optional<uint32_t> GetColor(QWidget* Parent, uint32_t Initial) override;
};
