#pragma once
// What the window benchmarks share: dialogs that send errors to standard error, ask no questions
// and answer every modal window with OK (the search dialog gets SearchName), and the main program
// (offscreen unless QT_QPA_PLATFORM says otherwise).
#include "Dialogs.h"
#include "SearchDlg.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>

#include <benchmark/benchmark.h>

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

inline int RunWidgetBenchmarks(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
