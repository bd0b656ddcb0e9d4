#pragma once
// Adds many chosen minor bodies to the scene's list without freezing the window: names are looked
// up in a hash set built once, the bodies go in slices between which the window keeps painting,
// a batch of more than a few thousand shows its progress with Cancel (which leaves the list as it
// was), and the question about a name already taken offers "Yes to all" and "No to all" for the
// rest of the batch.
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <unordered_set>

class QWidget;
class TAsteroid;
class TDialogs;
class TOEObjectList;

class TMinorBodyAdder {
  public:
    // Make (i) gives body i of the batch, or null for a record that is no ellipse (skipped and
    // counted).
    using TMaker = std::function<std::unique_ptr<TAsteroid>(int Index)>;

    TMinorBodyAdder(QWidget* Parent, TDialogs& Dialogs, TOEObjectList& List);

    // Adds bodies 0..Count-1 in order; false when the user cancelled (nothing of the batch stays).
    bool Run(int Count, const TMaker& Make);

    int Added() const { return FAdded; }
    int Skipped() const { return FSkipped; }   // no ellipse
    int Declined() const { return FDeclined; } // a name already taken, and the user said no

    // Batches above this many bodies show their progress.
    static constexpr int ProgressThreshold = 5000;
    // Bodies between two looks at the window's events.
    static constexpr int SliceSize = 1000;

  private:
    bool Add(std::unique_ptr<TAsteroid> Body);

    QWidget* FParent;
    TDialogs& FDialogs;
    TOEObjectList& FList;
    std::unordered_set<std::string> FNames;
    enum class TRule { Ask, AllYes, AllNo } FRule = TRule::Ask;
    int FAdded = 0, FSkipped = 0, FDeclined = 0;
};

// Bodies handed over for adding: how many, and a maker that gives them in order.
struct TChosenBodies {
    int Count = 0;
    TMinorBodyAdder::TMaker Make;
};
