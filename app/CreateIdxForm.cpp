/*
 * Implements the index-building progress window and its one job, BuildIndexes. The window is shown
 * centred over its parent's window, or the screen, before any work starts. The table is then
 * reopened exclusively and each named minor-body index is added in turn, while a progress handler
 * installed on the table moves the bar, processes events and reports cancellation. At the end the
 * table is reopened shared on the record it stood on. FCancelled connects the Cancel button, whose
 * click is handled inside processEvents, with both the handler and the loop.
 */
#include "CreateIdxForm.h"

#include "Dialogs.h"
#include "MinorBodyTable.h"
#include "TableStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

TCreateIdxForm::TCreateIdxForm(TDialogs& Dialogs, QWidget* Parent)
    : QFrame(Parent, Qt::Window | Qt::FramelessWindowHint), FDialogs(Dialogs) {
    setWindowTitle("Creating indices");
    setWindowModality(Qt::ApplicationModal);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel("Creating indices, please wait.", this);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    BCancel = new QPushButton("Cancel", this);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar);
    layout->addWidget(BCancel, 0, Qt::AlignHCenter);
    connect(BCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    // The width is fixed at 320 and the height is what the layout asks for.
    resize(320, sizeHint().height());
}

TBuildResult TCreateIdxForm::BuildIndexes(TTable& Table) {
    // Cleared first so that a cancel from an earlier run does not end this one.
    FCancelled = false;
    // Centred over the parent's top-level window, or else the active window; the screen's free
    // area is used when that window is missing or hidden.
    const QWidget* over = parentWidget() ? parentWidget()->window() : QApplication::activeWindow();
    const QRect area = over && over->isVisible() ? over->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    ProgressBar->setValue(0);
    show();
    raise();
    // repaint paints at once, because no events are processed until the first progress callback.
    repaint();

    const bool wasOpen = Table.Active();
    const bool hadRecord = wasOpen && Table.HasRecord();
    // The bookmark is kept only when there was a record; the 0 used otherwise is never read.
    const int64_t mark = hadRecord ? Table.Bookmark() : 0;
    auto reopenShared = [&] {
        Table.Close();
        Table.Open(TOpenMode::Shared);
        if (hadRecord) Table.GotoBookmark(mark);
    };

    Table.Close();
    try {
        Table.Open(TOpenMode::Exclusive);
    } catch (const ETableError& e) {
        // On failure the window is hidden, the table is reopened shared if it was open before (a
        // second failure there is ignored), and the store's message is shown.
        hide();
        try {
            if (wasOpen) reopenShared();
        } catch (const ETableError&) {
        }
        FDialogs.ShowError(parentWidget(), QString::fromStdString(e.what()));
        return TBuildResult::Failed;
    }

    // Between the Part's marks the bar creeps on, so that a long index shows life.
    static constexpr int Marks[] = {15, 30, 45, 60, 75, 90, 100};
    // next is the ceiling the creeping bar may reach before the current index finishes.
    int next = Marks[0];
    QElapsedTimer clock;
    clock.start();
    Table.SetProgressHandler([&] {
        if (clock.elapsed() >= ProgressIntervalMs) {
            clock.restart();
            // E.g. after the first index the bar stands at 15 and next is 30, so the ticks move it
            // up to 29 at most.
            if (ProgressBar->value() < next - 1) ProgressBar->setValue(ProgressBar->value() + 1);
            QApplication::processEvents();
            if (OnProgress) OnProgress();
        }
        // A false return is how a pressed Cancel stops the addition that is running.
        return !FCancelled;
    });
    const std::vector<TIndexDef> indexes = MinorBodyIndexes();
    int done = 0;
    for (const TIndexDef& index : indexes) {
        // Definitions with an empty name are not added here.
        if (index.Name.empty()) continue;
        if (FCancelled) break;
        try {
            Table.AddIndex(index);
        } catch (const ETableError&) {
            // An index that exists already, or one the store cannot add: the next one follows.
        }
        if (FCancelled) break;
        ProgressBar->setValue(Marks[done]);
        ++done;
        // After the seventh index next stays at 100.
        next = done < 7 ? Marks[done] : 100;
    }
    // The handler is removed before reopening because it refers to locals of this call.
    Table.SetProgressHandler(nullptr);
    hide();
    // The table is reopened shared in every case that gets here, after a cancel and even when it
    // was closed before the call.
    reopenShared();
    return FCancelled ? TBuildResult::Cancelled : TBuildResult::Done;
}
