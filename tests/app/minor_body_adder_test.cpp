// Adding chosen minor bodies in batches: names taken, answers for the rest of a batch, records
// that are no ellipse, and Cancel on the progress of a long batch.
#include "MinorBodyAdder.h"
#include "SSClasses.h"
#include "TestDialogs.h"

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::unique_ptr<TAsteroid> Body(const std::string& Name) {
    TOrbitalElements e;
    e.Epoch = 2451545.0L, e.A = 2.77L, e.N = 0.214L, e.Ecc = 0.08L, e.Incl = 10.6L;
    return std::make_unique<TAsteroid>(Name, e, 0xFFFFFF);
}

std::vector<std::string> Names(const TOEObjectList& List) {
    std::vector<std::string> names;
    for (const auto& body : List)
        names.push_back(body->Name);
    return names;
}

TEST(MinorBodyAdder, AnswersForTheRestOfTheBatch) {
    using A = TBatchAnswer;
    struct TCase {
        std::vector<A> Answers;
        int Questions;
        std::vector<std::string> Result;
    };
    const TCase cases[] = {
        // One question per name taken, each answered on its own (the last one by Confirm: No).
        {{A::Yes, A::No, A::Yes}, 4, {"Ceres", "Vesta", "Ceres (1)", "Pallas", "Ceres (2)"}},
        // Yes to all: no further question, every later duplicate renamed.
        {{A::No, A::YesToAll}, 2, {"Ceres", "Vesta", "Pallas", "Vesta (1)", "Ceres (1)", "Vesta (2)"}},
        // No to all: no further question, every later duplicate dropped.
        {{A::NoToAll}, 1, {"Ceres", "Vesta", "Pallas"}},
    };
    for (const TCase& c : cases) {
        QWidget parent;
        TTestDialogs dialogs;
        dialogs.BatchAnswers.assign(c.Answers.begin(), c.Answers.end());
        TOEObjectList list;
        list.Add(Body("Ceres"));
        list.Add(Body("Vesta"));
        const std::vector<std::string> batch = {"Ceres", "Pallas", "Vesta", "Ceres", "Vesta"};
        TMinorBodyAdder adder(&parent, dialogs, list);
        EXPECT_TRUE(adder.Run(int(batch.size()), [&](int i) { return Body(batch[size_t(i)]); }));
        EXPECT_EQ(int(dialogs.Questions.size()), c.Questions);
        EXPECT_EQ(Names(list), c.Result);
        EXPECT_EQ(adder.Added(), int(c.Result.size()) - 2);
        EXPECT_EQ(adder.Added() + adder.Declined(), int(batch.size()));
    }
}

TEST(MinorBodyAdder, RecordsWithoutAnEllipseAreSkippedAndCounted) {
    QWidget parent;
    TTestDialogs dialogs;
    TOEObjectList list;
    TMinorBodyAdder adder(&parent, dialogs, list);
    EXPECT_TRUE(adder.Run(4, [](int i) { return i % 2 ? nullptr : Body("B" + std::to_string(i)); }));
    EXPECT_EQ(Names(list), (std::vector<std::string>{"B0", "B2"}));
    EXPECT_EQ(adder.Skipped(), 2);
    EXPECT_TRUE(dialogs.Questions.isEmpty());
}

// A long batch shows its progress; a click on Cancel ends it with the list as it was.
TEST(MinorBodyAdder, CancelOnTheProgressLeavesTheListAsItWas) {
    QWidget parent;
    parent.show();
    TTestDialogs dialogs;
    TOEObjectList list;
    list.Add(Body("Ceres"));
    TMinorBodyAdder adder(&parent, dialogs, list);
    const int count = 4 * TMinorBodyAdder::ProgressThreshold;
    bool progressSeen = false;
    const bool completed = adder.Run(count, [&](int i) {
        if (i == 2 * TMinorBodyAdder::SliceSize + 5) {
            auto* progress = parent.findChild<QProgressDialog*>();
            if (progress && progress->isVisible()) {
                progressSeen = true;
                auto* cancel = progress->findChild<QPushButton*>();
                if (cancel) QTest::mouseClick(cancel, Qt::LeftButton);
            }
        }
        return Body("Body " + std::to_string(i));
    });
    EXPECT_TRUE(progressSeen);
    EXPECT_FALSE(completed);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"Ceres"}));
    EXPECT_EQ(adder.Added(), 0);

    // A batch under the threshold shows no progress and runs through.
    TMinorBodyAdder small(&parent, dialogs, list);
    EXPECT_TRUE(small.Run(100, [](int i) { return Body("Small " + std::to_string(i)); }));
    EXPECT_EQ(list.Count(), 101);
}

} // namespace
