// Tab Objects of the main window: the Sun, the planets and satellites, and the minor bodies (the
// chosen list, and "Show all objects" read from the browser's table on a worker thread).
#include "ObjectsTab.h"

#include "AllObjects.h"
#include "Dialogs.h"
#include "MinorBodyAdder.h"
#include "PanelControls.h"
#include "PanelHost.h"
#include "SatellitesDlg.h"
#include "SolarSystem.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <climits>
#include <thread>

// One reading of a table for Show all objects. The worker fills its own vector and touches
// nothing of the window or the component; the window takes the bodies on its own thread.
class TAllObjectsLoad {
  public:
    // Starts the worker at once. Thread is the last member and is assigned in the body, so every
    // other member exists before the worker runs. Each load takes a new Id from the static
    // counter, and AllObjectsRead uses it to drop notes from loads that were replaced.
    TAllObjectsLoad(TObjectsTab* Form, std::string Location, std::string TableName, TColor Color) {
        static unsigned loads = 0;
        Id = ++loads;
        // The worker uses this, so the object must outlive the thread; the destructor joins it.
        Thread = std::thread([this, Form, Location = std::move(Location), TableName = std::move(TableName),
                              Color] {
            try {
                Bodies.Color = Color;
                Report =
                    ReadAllObjects(Location, TableName, Bodies, [this, Form](int64_t Done, int64_t Total) {
                        // Queued, so the progress update runs on the form's thread, where it is
                        // ignored if the load has been dropped since.
                        QMetaObject::invokeMethod(
                            Form, [Form, Done, Total] { Form->AllObjectsProgress(Done, Total); },
                            Qt::QueuedConnection);
                        return !Cancel.load();
                    });
            } catch (const std::exception& e) {
                Error = e.what();
                // An exception with an empty message still gets a text, because FinishAllObjects
                // uses a non-empty Error to choose the error path.
                if (Error.empty()) Error = "The table could not be read.";
                Bodies.Clear();
            }
            // Posted once the read ends, on any outcome. Id is captured by value because this load
            // may already be gone when the call runs.
            QMetaObject::invokeMethod(
                Form, [Form, Id = Id] { Form->AllObjectsRead(Id); }, Qt::QueuedConnection);
        });
    }
    ~TAllObjectsLoad() {
        // Cancel is set before joining, so the reader stops at its next progress callback instead
        // of reading the whole table.
        Cancel = true;
        Join();
    }
    void Join() {
        if (Thread.joinable()) Thread.join();
    }

    unsigned Id = 0;
    // Atomic because the form's thread writes it while the worker reads it.
    std::atomic<bool> Cancel{false};
    TAllObjectsList Bodies;
    TAllObjectsReport Report;
    std::string Error;
    std::thread Thread;
};

TObjectsTab::TObjectsTab(TPanelHost& Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
    QWidget* page = this;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 3, 1, 3);
    layout->setSpacing(3);
    auto tight = [](QLayout* l) {
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
    };

    FGBSun = new QGroupBox(page);
    auto* sun = new QHBoxLayout(FGBSun);
    tight(sun);
    FCBSun = new QCheckBox("Sun", FGBSun);
    FShSun = new TColorSwatch(55, 11, FGBSun);
    sun->addWidget(FCBSun);
    sun->addWidget(FShSun, 0, Qt::AlignRight);
    layout->addWidget(FGBSun);

    FGBPlanets = new QGroupBox("&Planets", page);
    auto* planets = new QGridLayout(FGBPlanets);
    tight(planets);
    // Rows run from Mercury to Pluto, but the boxes are indexed by body number, where Earth is 0:
    // row 0 (Mercury) is body 1 and row 2 (Earth) is body 0.
    const char* names[9] = {"Mercury", "Venus",  "Earth",   "Mars", "Jupiter",
                            "Saturn",  "Uranus", "Neptune", "Pluto"};
    const int bodies[9] = {1, 2, 0, 3, 4, 5, 6, 7, 8};
    for (int row = 0; row < 9; ++row) {
        const int body = bodies[row];
        FPlanetBoxes[body] = new QCheckBox(names[row], FGBPlanets);
        FPlanetSwatches[body] = new TColorSwatch(55, 11, FGBPlanets);
        planets->addWidget(FPlanetBoxes[body], row, 0);
        planets->addWidget(FPlanetSwatches[body], row, 1, Qt::AlignRight);
    }
    auto* sats = new QHBoxLayout;
    FCBSatellites = new QCheckBox("Satellites", FGBPlanets);
    FShSatellites = new TColorSwatch(25, 11, FGBPlanets);
    FSBShowSatellites = MakeSpeedButton(":::", "", FGBPlanets);
    FSBShowSatellites->setFixedSize(22, 16);
    sats->addWidget(FCBSatellites);
    sats->addWidget(FShSatellites);
    sats->addWidget(FSBShowSatellites);
    // The satellites row spans both columns under the nine planets.
    planets->addLayout(sats, 9, 0, 1, 2);
    auto* all = new QHBoxLayout;
    FSBSelAll = MakeSpeedButton("All", "", FGBPlanets);
    FSBDeselAll = MakeSpeedButton("None", "", FGBPlanets);
    all->addWidget(FSBSelAll);
    all->addWidget(FSBDeselAll);
    planets->addLayout(all, 10, 0, 1, 2);
    layout->addWidget(FGBPlanets);

    FGBOtherObjects = new QGroupBox("&Other objects", page);
    auto* other = new QGridLayout(FGBOtherObjects);
    tight(other);
    FObjectsListBox = new TBodyNameList(FGBOtherObjects);
    FObjectsListBox->setMinimumHeight(70);
    other->addWidget(FObjectsListBox, 0, 0, 1, 3);
    FSBAddObject = MakeSpeedButton("Add", "", FGBOtherObjects);
    FSBRemoveObject = MakeSpeedButton("Rem.", "", FGBOtherObjects);
    FSBClearObjects = MakeSpeedButton("Clear", "", FGBOtherObjects);
    other->addWidget(FSBAddObject, 1, 0);
    other->addWidget(FSBRemoveObject, 1, 1);
    other->addWidget(FSBClearObjects, 1, 2);
    FShAsteroids = new TColorSwatch(93, 11, FGBOtherObjects);
    other->addWidget(FShAsteroids, 2, 0, 1, 3, Qt::AlignHCenter);
    // Its checked state is read through isChecked by ShowAllObjects and SBAllObjectsClick.
    FSBAllObjects =
        MakeSpeedButton("Show all objects", "show all objects of database", FGBOtherObjects, true);
    other->addWidget(FSBAllObjects, 3, 0, 1, 3);
    FSBDatabase = MakeSpeedButton("Data file", "", FGBOtherObjects);
    other->addWidget(FSBDatabase, 4, 0, 1, 3);
    for (QToolButton* b : {FSBAddObject, FSBRemoveObject, FSBClearObjects, FSBAllObjects, FSBDatabase}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumWidth(30);
    }
    // The stretch factor of 1 gives this box any spare height.
    layout->addWidget(FGBOtherObjects, 1);
    Connect();
}

TObjectsTab::~TObjectsTab() = default;

void TObjectsTab::Connect() {
    // Every control handler except currentRowChanged runs inside FHost.Guarded.
    connect(FCBSun, &QCheckBox::toggled, this, [this] { FHost.Guarded([&] { CBSunClick(); }); });
    connect(FShSun, &TColorSwatch::MouseDown, this, [this] { FHost.Guarded([&] { ShSunMouseDown(); }); });
    for (int body = 0; body < 9; ++body) {
        connect(FPlanetBoxes[body], &QCheckBox::toggled, this,
                [this, body] { FHost.Guarded([&] { PlanetBoxClick(body); }); });
        connect(FPlanetSwatches[body], &TColorSwatch::MouseDown, this,
                [this, body] { FHost.Guarded([&] { ObjectSwatchMouseDown(body); }); });
    }
    connect(FShSatellites, &TColorSwatch::MouseDown, this,
            [this] { FHost.Guarded([&] { ObjectSwatchMouseDown(SatelliteColorIndex); }); });
    connect(FShAsteroids, &TColorSwatch::MouseDown, this,
            [this] { FHost.Guarded([&] { ObjectSwatchMouseDown(MinorBodyColorIndex); }); });
    connect(FCBSatellites, &QCheckBox::toggled, this,
            [this] { FHost.Guarded([&] { CBSatellitesClick(); }); });
    connect(FSBShowSatellites, &QToolButton::clicked, this,
            [this] { FHost.Guarded([&] { SBShowSatellitesClick(); }); });
    connect(FSBSelAll, &QToolButton::clicked, this, [this] { FHost.Guarded([&] { SBSelAllClick(0); }); });
    connect(FSBDeselAll, &QToolButton::clicked, this, [this] { FHost.Guarded([&] { SBSelAllClick(1); }); });
    connect(FObjectsListBox, &TBodyNameList::itemClicked, this,
            [this] { FHost.Guarded([&] { ObjectsListBoxClick(); }); });
    // Only the buttons' enabled state changes here, so this one is not guarded.
    connect(FObjectsListBox, &TBodyNameList::currentRowChanged, this, [this] { UpdateObjectButtons(); });
    connect(FSBAddObject, &QToolButton::clicked, this,
            [this] { FHost.Guarded([&] { SBAddObjectClick(); }); });
    connect(FSBRemoveObject, &QToolButton::clicked, this,
            [this] { FHost.Guarded([&] { SBRemoveObjectClick(); }); });
    connect(FSBClearObjects, &QToolButton::clicked, this,
            [this] { FHost.Guarded([&] { SBClearObjectsClick(); }); });
    connect(FSBAllObjects, &QToolButton::clicked, this,
            [this] { FHost.Guarded([&] { SBAllObjectsClick(); }); });
    connect(FSBDatabase, &QToolButton::clicked, this, [this] { FHost.Guarded([&] { SBDatabaseClick(); }); });
    // WidgetShortcut makes Insert and Delete act only while the list has the focus.
    auto* insert =
        new QShortcut(QKeySequence(Qt::Key_Insert), FObjectsListBox, nullptr, nullptr, Qt::WidgetShortcut);
    connect(insert, &QShortcut::activated, this, [this] { FHost.Guarded([&] { SBAddObjectClick(); }); });
    auto* del =
        new QShortcut(QKeySequence(Qt::Key_Delete), FObjectsListBox, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { FHost.Guarded([&] { SBRemoveObjectClick(); }); });

    // Progress of Show all objects, under its button while a table is read.
    auto* grid = static_cast<QGridLayout*>(FGBOtherObjects->layout());
    FPBAllObjects = new QProgressBar(FGBOtherObjects);
    FPBAllObjects->setFixedHeight(12);
    FPBAllObjects->setTextVisible(false);
    // A 0..0 range shows a busy bar; AllObjectsProgress sets the real range.
    FPBAllObjects->setRange(0, 0);
    FSBCancelAllObjects = new QToolButton(FGBOtherObjects);
    FSBCancelAllObjects->setText("Cancel");
    FSBCancelAllObjects->setFocusPolicy(Qt::NoFocus);
    FSBCancelAllObjects->setCursor(Qt::ArrowCursor);
    FLAllObjects = new QLabel(FGBOtherObjects);
    FLAllObjects->setWordWrap(true);
    // Rows 5 and 6 lie below the Data file button in row 4.
    grid->addWidget(FPBAllObjects, 5, 0, 1, 2);
    grid->addWidget(FSBCancelAllObjects, 5, 2);
    grid->addWidget(FLAllObjects, 6, 0, 1, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{FPBAllObjects, FSBCancelAllObjects, FLAllObjects})
        w->hide();
    connect(FSBCancelAllObjects, &QToolButton::clicked, this, [this] {
        // The button is unchecked first, so the shared handler stops the load instead of starting
        // a new one.
        FSBAllObjects->setChecked(false);
        FHost.Guarded([&] { SBAllObjectsClick(); });
    });
}

void TObjectsTab::UpdateControls() {
    TSolarSystem& s = FHost.System();
    // Setting a check box runs its handler, which gives the component the value it has.
    FCBSun->setChecked(s.ShowSun);
    for (int body = 0; body < 9; ++body)
        FPlanetBoxes[body]->setChecked(s.Planet(body).Visible);
    FCBSatellites->setChecked(s.ShowSatellites);
    FShSun->SetColor(s.SunColor);
    for (int body = 0; body < 9; ++body)
        FPlanetSwatches[body]->SetColor(s.Planet(body).Color);
    FShAsteroids->SetColor(s.GetObjectColor(MinorBodyColorIndex));
    FShSatellites->SetColor(s.GetObjectColor(SatelliteColorIndex));
    RefillObjectsList();
    // The first row becomes current after each refill.
    if (FObjectsListBox->count() > 0) FObjectsListBox->setCurrentRow(0);
    UpdateOtherObjectsCaption();
    UpdateObjectButtons();
    std::string location, table;
    // The button stays enabled during a load even without a table, so it can still be unchecked.
    FSBAllObjects->setEnabled(FHost.BrowserTable(location, table) || AllObjectsLoading());
    FGBOtherObjects->setEnabled(s.CanShowObjects());
    FHost.RefreshMonitor();
}

void TObjectsTab::UpdateOtherObjectsEnabled() {
    FGBOtherObjects->setEnabled(FHost.System().CanShowObjects());
}

void TObjectsTab::UpdateOtherObjectsCaption() {
    const int n = FObjectsListBox->count();
    FGBOtherObjects->setTitle(n > 0 ? QString("&Other objects (%1)").arg(n) : QString("&Other objects"));
}

bool TObjectsTab::ShowAllObjects() const {
    return FSBAllObjects->isChecked();
}

void TObjectsTab::SetShowAllObjects(bool On) {
    // Sets the button without its signal, then runs the handler directly and outside
    // FHost.Guarded.
    SetCheckedQuietly(FSBAllObjects, On);
    SBAllObjectsClick();
}

void TObjectsTab::ShowAllObjectsQuietly(bool On) {
    SetCheckedQuietly(FSBAllObjects, On);
}

void TObjectsTab::RefillObjectsList() {
    // The list's earlier signal state is restored rather than simply unblocked.
    const bool blocked = FObjectsListBox->blockSignals(true);
    FObjectsListBox->Refill(&FHost.System().AsteroidsList());
    FObjectsListBox->blockSignals(blocked);
}

void TObjectsTab::UpdateObjectButtons() {
    const bool any = FHost.System().AsteroidsList().Count() > 0;
    // Remove also needs a current row, while Clear needs only a non-empty list.
    FSBRemoveObject->setEnabled(any && FObjectsListBox->currentRow() >= 0);
    FSBClearObjects->setEnabled(any);
}

void TObjectsTab::CBSunClick() {
    FHost.System().ShowSun = FCBSun->isChecked();
    FHost.RepaintScene();
}

void TObjectsTab::ShSunMouseDown() {
    if (const auto chosen = FHost.Dialogs().GetColor(this, FHost.System().SunColor)) {
        FHost.System().SunColor = *chosen;
        FShSun->SetColor(*chosen);
        FHost.RepaintScene();
    }
}

void TObjectsTab::PlanetBoxClick(int Body) {
    // Only bodies 0..8 exist.
    if (Body < 0 || Body > 8) return;
    FHost.System().Planet(Body).Visible = FPlanetBoxes[Body]->isChecked();
    FHost.RepaintScene();
}

void TObjectsTab::ObjectSwatchMouseDown(int Index) {
    // Indices 0..8 pick a planet swatch, and the two special indices pick the satellite or
    // minor-body swatch; any other index does nothing.
    TColorSwatch* swatch = Index >= 0 && Index < 9        ? FPlanetSwatches[Index]
                           : Index == SatelliteColorIndex ? FShSatellites
                           : Index == MinorBodyColorIndex ? FShAsteroids
                                                          : nullptr;
    if (!swatch) return;
    if (const auto chosen = FHost.Dialogs().GetColor(this, FHost.System().GetObjectColor(Index))) {
        FHost.System().SetObjectColor(Index, *chosen);
        swatch->SetColor(*chosen);
        FHost.RepaintScene();
    }
}

void TObjectsTab::CBSatellitesClick() {
    FHost.System().ShowSatellites = FCBSatellites->isChecked();
    FHost.RepaintScene();
}

void TObjectsTab::SBShowSatellitesClick() {
    // Created once, parented to the tab, and reused by later clicks.
    if (!FSatellitesDlg) FSatellitesDlg = new TSatellitesDlg(this);
    FSatellitesDlg->SetPlanets(FHost.System().PlanetsList());
    FHost.Dialogs().RunModal(*FSatellitesDlg);
    FHost.RepaintWindow();
}

void TObjectsTab::SBSelAllClick(int Tag) {
    // Tag 0 shows everything; any other tag hides all planets and the satellites.
    const bool on = Tag == 0;
    for (int body = 0; body < 9; ++body)
        FHost.System().Planet(body).Visible = on;
    FHost.System().ShowSatellites = on;
    // Resyncs the check boxes with the component.
    FHost.UpdateControls();
}

// --- Minor bodies -------------------------------------------------------------------------------

void TObjectsTab::SBAddObjectClick() {
    TChosenBodies chosen;
    // The browser fills chosen; its result decides whether anything is added.
    const bool ok = FHost.RunObjectBrowser(chosen);
    AddChosenObjects(ok, chosen);
}

void TObjectsTab::AddChosenObjects(bool Ok, std::vector<std::unique_ptr<TAsteroid>> Chosen) {
    // The vector is held in a shared_ptr so the maker stays copyable, as std::function needs. Each
    // call moves body i out and leaves a null slot, so asking for the same index twice yields
    // null, which the adder counts as skipped.
    auto held = std::make_shared<std::vector<std::unique_ptr<TAsteroid>>>(std::move(Chosen));
    AddChosenObjects(Ok, {int(held->size()), [held](int i) { return std::move((*held)[size_t(i)]); }});
}

void TObjectsTab::AddChosenObjects(bool Ok, const TChosenBodies& Chosen) {
    // With Ok false or nothing chosen, nothing is added, but the selection, caption, colour,
    // monitor and buttons below are still updated.
    if (Ok && Chosen.Count > 0) {
        TMinorBodyAdder adder(this, FHost.Dialogs(), FHost.System().AsteroidsList());
        // A cancelled batch leaves the list as it was, so the result is not needed before
        // recomputing.
        adder.Run(Chosen.Count, Chosen.Make);
        FHost.System().Recompute();
        RefillObjectsList();
        if (adder.Skipped() > 0)
            FHost.Dialogs().ShowMessage(this, QString::number(adder.Skipped()) +
                                                  (adder.Skipped() == 1 ? " record was" : " records were") +
                                                  " not added: an orbit that is no ellipse.");
    }
    // Selects the last row of the refilled list.
    if (FObjectsListBox->count() > 0) FObjectsListBox->setCurrentRow(FObjectsListBox->count() - 1);
    UpdateOtherObjectsCaption();
    // Copies the swatch's colour into the component for the minor bodies.
    FHost.System().SetObjectColor(MinorBodyColorIndex, FShAsteroids->Color());
    FHost.RefreshMonitor();
    UpdateObjectButtons();
    FHost.RepaintScene();
}

void TObjectsTab::SBRemoveObjectClick() {
    if (FObjectsListBox->count() == 0 || FObjectsListBox->currentRow() < 0) return;
    // Removes the body whose name is the current row's text.
    FHost.System().AsteroidsList().RemoveByName(FObjectsListBox->currentText().toStdString());
    RefillObjectsList();
    if (FObjectsListBox->count() > 0) FObjectsListBox->setCurrentRow(0);
    UpdateObjectButtons();
    UpdateOtherObjectsCaption();
    FHost.RefreshMonitor();
    FHost.RepaintScene();
}

void TObjectsTab::SBClearObjectsClick() {
    FHost.System().AsteroidsList().Clear();
    FObjectsListBox->Refill(&FHost.System().AsteroidsList());
    UpdateOtherObjectsCaption();
    FSBRemoveObject->setEnabled(false);
    FSBClearObjects->setEnabled(false);
    FHost.RefreshMonitor();
    FHost.RepaintScene();
}

void TObjectsTab::ObjectsListBoxClick() {
    if (FObjectsListBox->currentRow() >= 0) FHost.MonitorSelectObject(FObjectsListBox->currentText());
}

void TObjectsTab::SBDatabaseClick() {
    std::string location, table;
    FHost.BrowserTable(location, table);
    // The dialog starts from the browser's current table and may change it; a refusal ends the
    // click here.
    if (!FHost.RunDataFilesDialog(location, table)) return;
    FHost.OpenBrowserTable(location, table);
    // Goes straight on to choosing bodies from the newly opened table.
    SBAddObjectClick();
}

// --- Show all objects ---------------------------------------------------------------------------

void TObjectsTab::SBAllObjectsClick() {
    // Read before StopAllObjects and Clear, because both reset what this checks.
    const bool shown = FHost.System().AsteroidsFullList().Count() > 0 || AllObjectsLoading();
    StopAllObjects();
    // The full list is cleared in both cases; a checked button reloads it from scratch.
    FHost.System().AsteroidsFullList().Clear();
    FLAllObjects->hide();
    if (FSBAllObjects->isChecked()) {
        StartAllObjects();
        return; // recomputed and drawn when the table is read
    }
    // With nothing shown before, there is nothing to recompute or redraw.
    if (!shown) return; // nothing to take away (a scene without them being opened)
    FHost.System().Recompute();
    FHost.RedrawSceneNow();
}

void TObjectsTab::StartAllObjects() {
    std::string location, table;
    FHost.BrowserTable(location, table);
    if (table.empty()) {
        // Without a table, the button is unchecked without its signal and no load starts.
        SetCheckedQuietly(FSBAllObjects, false);
        return;
    }
    window()->setCursor(Qt::WaitCursor);
    FPBAllObjects->setRange(0, 0); // busy until the count is known
    FPBAllObjects->show();
    FSBCancelAllObjects->show();
    // The current minor-body colour goes to the worker, which puts it into Bodies.Color.
    FAllObjectsLoad = std::make_shared<TAllObjectsLoad>(this, location, table,
                                                        FHost.System().GetObjectColor(MinorBodyColorIndex));
}

void TObjectsTab::StopAllObjects() {
    if (!FAllObjectsLoad) return;
    // A read note already posted by this load is then ignored, because AllObjectsRead finds no
    // load or a different Id.
    FAllObjectsLoad.reset(); // cancels and waits for the worker (one batch at most)
    window()->unsetCursor();
    FPBAllObjects->hide();
    FSBCancelAllObjects->hide();
}

bool TObjectsTab::AllObjectsLoading() const {
    return FAllObjectsLoad != nullptr;
}

void TObjectsTab::WaitForAllObjects() {
    if (!FAllObjectsLoad) return;
    // After joining, the worker's results can be read without racing it.
    FAllObjectsLoad->Join();
    FinishAllObjects();
}

void TObjectsTab::AllObjectsProgress(int64_t Done, int64_t Total) {
    if (!FAllObjectsLoad) return; // a note from a load that was cancelled since
    // Totals beyond the int range are clamped: 3,000,000,000 shows as INT32_MAX.
    FPBAllObjects->setRange(0, int(std::min<int64_t>(Total, INT32_MAX)));
    FPBAllObjects->setValue(int(std::min<int64_t>(Done, INT32_MAX)));
}

void TObjectsTab::AllObjectsRead(unsigned Load) {
    // A note from a load that was cancelled since is stale.
    if (FAllObjectsLoad && FAllObjectsLoad->Id == Load) WaitForAllObjects();
}

void TObjectsTab::FinishAllObjects() {
    // Moved out so AllObjectsLoading is false from here on; the local shared_ptr keeps the
    // finished load alive until the end of this method.
    const std::shared_ptr<TAllObjectsLoad> load = std::move(FAllObjectsLoad);
    window()->unsetCursor();
    FPBAllObjects->hide();
    FSBCancelAllObjects->hide();
    // An error or a cancelled read unchecks the button without its signal and adds nothing.
    if (!load->Error.empty()) {
        SetCheckedQuietly(FSBAllObjects, false);
        FHost.Dialogs().ShowError(this, QString::fromStdString(load->Error));
    } else if (load->Report.Cancelled) {
        SetCheckedQuietly(FSBAllObjects, false);
    } else {
        // Only a complete read puts its bodies into the full list.
        FHost.System().AsteroidsFullList().Append(std::move(load->Bodies));
        if (load->Report.Skipped > 0) {
            FLAllObjects->setText(QString("%1 records skipped (no ellipse)").arg(load->Report.Skipped));
            FLAllObjects->show();
        }
    }
    // Runs on all three outcomes, so the scene matches the full list either way.
    FHost.System().Recompute();
    FHost.RedrawSceneNow();
}
