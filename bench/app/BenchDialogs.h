#pragma once
// Dialogs for the window benchmarks: errors to standard error, no questions asked, every modal
// window answered with OK; the search dialog gets SearchName.
#include "Dialogs.h"
#include "SearchDlg.h"

#include <QDialog>
#include <QLineEdit>

#include <cstdio>

class TBenchDialogs : public TDialogs {
  public:
    void ShowError(QWidget*, const QString& Text) override {
        std::fprintf(stderr, "error: %s\n", qPrintable(Text));
    }
    void ShowMessage(QWidget*, const QString&) override {}
    bool Confirm(QWidget*, const QString&) override { return false; }
    std::optional<QString> GetOpenFileName(QWidget*, const QString&, const QString&, const QString&,
                                           const QString&) override {
        return std::nullopt;
    }
    std::optional<QString> GetSaveFileName(QWidget*, const QString&, const QString&, const QString&,
                                           const QString&) override {
        return std::nullopt;
    }
    int RunModal(QDialog& Dialog) override {
        if (auto* search = dynamic_cast<TSearchDlg*>(&Dialog)) search->EName->setText(SearchName);
        return QDialog::Accepted;
    }
    QString SearchName;
};
