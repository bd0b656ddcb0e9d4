#pragma once
// Message boxes and file dialogs that answer from the test and record what they were asked.
#include "Dialogs.h"

#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

class TTestDialogs : public TDialogs {
  public:
    void ShowError(QWidget*, const QString& Text) override { Errors << Text; }
    void ShowMessage(QWidget*, const QString& Text) override { Messages << Text; }
    bool Confirm(QWidget*, const QString& Text) override {
        Questions << Text;
        if (Answers.empty()) return false;
        const bool yes = Answers.front();
        Answers.pop_front();
        return yes;
    }
    // From BatchAnswers while there are any, else as Confirm.
    TBatchAnswer ConfirmInBatch(QWidget* Parent, const QString& Text) override {
        if (BatchAnswers.empty()) return TDialogs::ConfirmInBatch(Parent, Text);
        Questions << Text;
        const TBatchAnswer answer = BatchAnswers.front();
        BatchAnswers.pop_front();
        return answer;
    }
    std::optional<QString> GetOpenFileName(QWidget*, const QString& Title, const QString& Directory,
                                           const QString& FileName, const QString&) override {
        return Answer(Title, Directory, FileName);
    }
    std::optional<QString> GetSaveFileName(QWidget*, const QString& Title, const QString& Directory,
                                           const QString& FileName, const QString&) override {
        return Answer(Title, Directory, FileName);
    }
    int RunModal(QDialog& Dialog) override {
        ++ModalRuns;
        return Modal ? Modal(Dialog) : 1;
    }
    std::optional<uint32_t> GetColor(QWidget*, uint32_t Initial) override {
        ColorsOffered.push_back(Initial);
        return ColorAnswer;
    }

    QStringList Errors, Messages, Questions;
    std::deque<bool> Answers; // for Confirm; No when empty
    std::deque<TBatchAnswer> BatchAnswers;
    std::optional<QString> FileAnswer; // the file dialogs' choice; cancel when empty
    QString ProposedTitle, ProposedDirectory, ProposedName;
    int ModalRuns = 0;
    std::function<int(QDialog&)> Modal;  // plays the user in a modal window; OK (1) when empty
    std::optional<uint32_t> ColorAnswer; // the colour dialog's choice; Cancel when empty
    std::vector<uint32_t> ColorsOffered;

  private:
    std::optional<QString> Answer(const QString& Title, const QString& Directory, const QString& FileName) {
        ProposedTitle = Title;
        ProposedDirectory = Directory;
        ProposedName = FileName;
        return FileAnswer;
    }
};
