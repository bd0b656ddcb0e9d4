/*
 * Adds a batch of minor bodies to a TOEObjectList while keeping every name in it unique and the
 * window responsive. The constructor collects the names already in the list into a hash set. Run
 * asks the maker for each body in index order and passes each non-null one to Add. Add gives a
 * taken name the first free "Name (n)" after asking through the dialogs, or follows a remembered
 * all-yes or all-no answer. Batches above ProgressThreshold show a modal progress dialog and
 * handle events every SliceSize bodies, and Cancel truncates the list back to its length before
 * the batch.
 */
#include "MinorBodyAdder.h"

#include "Dialogs.h"
#include "SSClasses.h"

#include <QApplication>
#include <QProgressDialog>

TMinorBodyAdder::TMinorBodyAdder(QWidget* Parent, TDialogs& Dialogs, TOEObjectList& List)
    : FParent(Parent), FDialogs(Dialogs), FList(List) {
    // Reserving up front keeps the set from rehashing while each existing name goes in; duplicate
    // names in the list collapse into one entry.
    FNames.reserve(size_t(List.Count()));
    for (const auto& body : List)
        FNames.insert(body->Name);
}

bool TMinorBodyAdder::Run(int Count, const TMaker& Make) {
    // The length the list returns to when the user cancels.
    const int32_t before = FList.Count();
    // std::max keeps a negative Count from turning into a huge size_t; with Count -3 only the
    // current length is reserved.
    FList.Reserve(size_t(before) + size_t(std::max(Count, 0)));
    std::unique_ptr<QProgressDialog> progress;
    // A batch of exactly 5000 gets no dialog and no event handling at all; 5001 gets both.
    if (Count > ProgressThreshold) {
        progress = std::make_unique<QProgressDialog>("Adding minor bodies...", "Cancel", 0, Count, FParent);
        progress->setWindowTitle(QApplication::applicationName());
        progress->setWindowModality(Qt::WindowModal);
        // Without a zero minimum duration the dialog would wait before appearing.
        progress->setMinimumDuration(0);
        progress->setValue(0);
    }
    for (int i = 0; i < Count; ++i) {
        // Events are looked at for i = 0, 1000, 2000 and so on, before that body is made.
        if (progress && i % SliceSize == 0) {
            progress->setValue(i); // also lets the window paint and the Cancel button work
            QApplication::processEvents();
            if (progress->wasCanceled()) {
                // Every body of this batch goes, renamed ones included.
                FList.Truncate(before);
                FAdded = 0;
                return false;
            }
        }
        // Add returns a bool, so FAdded grows by 1 or 0.
        if (auto body = Make(i))
            FAdded += Add(std::move(body));
        else
            ++FSkipped;
    }
    return true;
}

bool TMinorBodyAdder::Add(std::unique_ptr<TAsteroid> Body) {
    // The free name is found before asking, so the question can show it: with "Ceres" and "Ceres
    // (1)" taken, renamed becomes "Ceres (2)".
    if (FNames.count(Body->Name)) {
        std::string renamed;
        for (int n = 1;; ++n) {
            renamed = Body->Name + " (" + std::to_string(n) + ")";
            if (!FNames.count(renamed)) break;
        }
        // Under AllNo, yes stays false and no question is asked.
        bool yes = FRule == TRule::AllYes;
        if (FRule == TRule::Ask) {
            const QString question =
                "The list includes always an object named '" + QString::fromStdString(Body->Name) +
                "'.\rDo you wish do add the new object as '" + QString::fromStdString(renamed) + "' ?";
            const TBatchAnswer answer = FDialogs.ConfirmInBatch(FParent, question);
            yes = answer == TBatchAnswer::Yes || answer == TBatchAnswer::YesToAll;
            // The rule lasts for the rest of this adder's life, so later duplicates in the same
            // batch are not asked about.
            if (answer == TBatchAnswer::YesToAll) FRule = TRule::AllYes;
            if (answer == TBatchAnswer::NoToAll) FRule = TRule::AllNo;
        }
        if (!yes) {
            ++FDeclined;
            return false;
        }
        Body->Name = renamed;
    }
    // The final name goes into the set, so a later body of the same batch with that name is
    // treated as a duplicate.
    FNames.insert(Body->Name);
    FList.Add(std::move(Body));
    return true;
}
