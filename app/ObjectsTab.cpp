// Tab Objects of the main window: the Sun, the planets and satellites, and the minor bodies (the
// chosen list, and "Show all objects" read from the browser's table on a worker thread).
#include "AllObjects.h"
#include "Dialogs.h"
#include "SSystemsForm.h"
#include "SatellitesDlg.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QShortcut>
#include <QToolButton>

#include <atomic>
#include <thread>

// One reading of a table for Show all objects. The worker fills its own vector and touches
// nothing of the window or the component; the window takes the bodies on its own thread.
class TAllObjectsLoad {
  public:
    TAllObjectsLoad(TSolarSystemForm* Form, std::string Location, std::string TableName, TColor Color) {
        static unsigned loads = 0;
        Id = ++loads;
        Thread = std::thread([this, Form, Location = std::move(Location), TableName = std::move(TableName),
                              Color] {
            try {
                Bodies.Color = Color;
                Report =
                    ReadAllObjects(Location, TableName, Bodies, [this, Form](int64_t Done, int64_t Total) {
                        QMetaObject::invokeMethod(
                            Form,
                            [Form, Done, Total] {
                                Form->PBAllObjects->setRange(0, int(std::min<int64_t>(Total, INT32_MAX)));
                                Form->PBAllObjects->setValue(int(std::min<int64_t>(Done, INT32_MAX)));
                            },
                            Qt::QueuedConnection);
                        return !Cancel.load();
                    });
            } catch (const std::exception& e) {
                Error = e.what();
                if (Error.empty()) Error = "The table could not be read.";
                Bodies.Clear();
            }
            QMetaObject::invokeMethod(
                Form, [Form, Id = Id] { Form->AllObjectsRead(Id); }, Qt::QueuedConnection);
        });
    }
    ~TAllObjectsLoad() {
        Cancel = true;
        Join();
    }
    void Join() {
        if (Thread.joinable()) Thread.join();
    }

    unsigned Id = 0;
    std::atomic<bool> Cancel{false};
    TAllObjectsList Bodies;
    TAllObjectsReport Report;
    std::string Error;
    std::thread Thread;
};

void TSolarSystemForm::ConnectObjectsTab() {
    connect(CBSun, &QCheckBox::toggled, this, [this] { Guarded([&] { CBSunClick(); }); });
    connect(ShSun, &TColorSwatch::MouseDown, this, [this] { Guarded([&] { ShSunMouseDown(); }); });
    for (int body = 0; body < 9; ++body) {
        connect(PlanetBoxes[body], &QCheckBox::toggled, this,
                [this, body] { Guarded([&] { PlanetBoxClick(body); }); });
        connect(PlanetSwatches[body], &TColorSwatch::MouseDown, this,
                [this, body] { Guarded([&] { ObjectSwatchMouseDown(body); }); });
    }
    connect(ShSatellites, &TColorSwatch::MouseDown, this,
            [this] { Guarded([&] { ObjectSwatchMouseDown(SatelliteColorIndex); }); });
    connect(ShAsteroids, &TColorSwatch::MouseDown, this,
            [this] { Guarded([&] { ObjectSwatchMouseDown(MinorBodyColorIndex); }); });
    connect(CBSatellites, &QCheckBox::toggled, this, [this] { Guarded([&] { CBSatellitesClick(); }); });
    connect(SBShowSatellites, &QToolButton::clicked, this,
            [this] { Guarded([&] { SBShowSatellitesClick(); }); });
    connect(SBSelAll, &QToolButton::clicked, this, [this] { Guarded([&] { SBSelAllClick(0); }); });
    connect(SBDeselAll, &QToolButton::clicked, this, [this] { Guarded([&] { SBSelAllClick(1); }); });
    connect(ObjectsListBox, &QListWidget::itemClicked, this,
            [this] { Guarded([&] { ObjectsListBoxClick(); }); });
    connect(ObjectsListBox, &QListWidget::currentRowChanged, this, [this] { UpdateObjectButtons(); });
    connect(SBAddObject, &QToolButton::clicked, this, [this] { Guarded([&] { SBAddObjectClick(); }); });
    connect(SBRemoveObject, &QToolButton::clicked, this, [this] { Guarded([&] { SBRemoveObjectClick(); }); });
    connect(SBClearObjects, &QToolButton::clicked, this, [this] { Guarded([&] { SBClearObjectsClick(); }); });
    connect(SBAllObjects, &QToolButton::clicked, this, [this] { Guarded([&] { SBAllObjectsClick(); }); });
    connect(SBDatabase, &QToolButton::clicked, this, [this] { Guarded([&] { SBDatabaseClick(); }); });
    auto* insert =
        new QShortcut(QKeySequence(Qt::Key_Insert), ObjectsListBox, nullptr, nullptr, Qt::WidgetShortcut);
    connect(insert, &QShortcut::activated, this, [this] { Guarded([&] { SBAddObjectClick(); }); });
    auto* del =
        new QShortcut(QKeySequence(Qt::Key_Delete), ObjectsListBox, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { Guarded([&] { SBRemoveObjectClick(); }); });

    // Progress of Show all objects, under its button while a table is read.
    auto* grid = static_cast<QGridLayout*>(GBOtherObjects->layout());
    PBAllObjects = new QProgressBar(GBOtherObjects);
    PBAllObjects->setFixedHeight(12);
    PBAllObjects->setTextVisible(false);
    PBAllObjects->setRange(0, 0);
    SBCancelAllObjects = new QToolButton(GBOtherObjects);
    SBCancelAllObjects->setText("Cancel");
    SBCancelAllObjects->setFocusPolicy(Qt::NoFocus);
    SBCancelAllObjects->setCursor(Qt::ArrowCursor);
    LAllObjects = new QLabel(GBOtherObjects);
    LAllObjects->setWordWrap(true);
    grid->addWidget(PBAllObjects, 5, 0, 1, 2);
    grid->addWidget(SBCancelAllObjects, 5, 2);
    grid->addWidget(LAllObjects, 6, 0, 1, 3);
    for (QWidget* w : std::initializer_list<QWidget*>{PBAllObjects, SBCancelAllObjects, LAllObjects})
        w->hide();
    connect(SBCancelAllObjects, &QToolButton::clicked, this, [this] {
        SBAllObjects->setChecked(false);
        Guarded([&] { SBAllObjectsClick(); });
    });
}

void TSolarSystemForm::UpdateObjectsControls() {
    TSolarSystem& s = *SolarSystem;
    // Setting a check box runs its handler, which gives the component the value it has.
    CBSun->setChecked(s.ShowSun);
    for (int body = 0; body < 9; ++body)
        PlanetBoxes[body]->setChecked(s.Planet(body).Visible);
    CBSatellites->setChecked(s.ShowSatellites);
    ShSun->SetColor(s.SunColor);
    for (int body = 0; body < 9; ++body)
        PlanetSwatches[body]->SetColor(s.Planet(body).Color);
    ShAsteroids->SetColor(s.GetObjectColor(MinorBodyColorIndex));
    ShSatellites->SetColor(s.GetObjectColor(SatelliteColorIndex));
    RefillObjectsList();
    if (ObjectsListBox->count() > 0) ObjectsListBox->setCurrentRow(0);
    UpdateOtherObjectsCaption();
    UpdateObjectButtons();
    std::string location, table;
    SBAllObjects->setEnabled(BrowserTable(location, table) || AllObjectsLoading());
    GBOtherObjects->setEnabled(s.CanShowObjects());
    RefreshMonitor();
}

void TSolarSystemForm::RefillObjectsList() {
    const bool blocked = ObjectsListBox->blockSignals(true);
    ObjectsListBox->clear();
    for (const auto& body : SolarSystem->AsteroidsList())
        ObjectsListBox->addItem(QString::fromStdString(body->Name));
    ObjectsListBox->blockSignals(blocked);
}

void TSolarSystemForm::UpdateObjectButtons() {
    const bool any = SolarSystem->AsteroidsList().Count() > 0;
    SBRemoveObject->setEnabled(any && ObjectsListBox->currentRow() >= 0);
    SBClearObjects->setEnabled(any);
}

void TSolarSystemForm::CBSunClick() {
    SolarSystem->ShowSun = CBSun->isChecked();
    PaintBox->update();
}

void TSolarSystemForm::ShSunMouseDown() {
    if (const auto chosen = Dialogs().GetColor(this, SolarSystem->SunColor)) {
        SolarSystem->SunColor = *chosen;
        ShSun->SetColor(*chosen);
        PaintBox->update();
    }
}

void TSolarSystemForm::PlanetBoxClick(int Body) {
    if (Body < 0 || Body > 8) return;
    SolarSystem->Planet(Body).Visible = PlanetBoxes[Body]->isChecked();
    PaintBox->update();
}

void TSolarSystemForm::ObjectSwatchMouseDown(int Index) {
    TColorSwatch* swatch = Index >= 0 && Index < 9        ? PlanetSwatches[Index]
                           : Index == SatelliteColorIndex ? ShSatellites
                           : Index == MinorBodyColorIndex ? ShAsteroids
                                                          : nullptr;
    if (!swatch) return;
    if (const auto chosen = Dialogs().GetColor(this, SolarSystem->GetObjectColor(Index))) {
        SolarSystem->SetObjectColor(Index, *chosen);
        swatch->SetColor(*chosen);
        PaintBox->update();
    }
}

void TSolarSystemForm::CBSatellitesClick() {
    SolarSystem->ShowSatellites = CBSatellites->isChecked();
    PaintBox->update();
}

void TSolarSystemForm::SBShowSatellitesClick() {
    if (!SatellitesDlg) SatellitesDlg = new TSatellitesDlg(this);
    SatellitesDlg->SetPlanets(SolarSystem->PlanetsList());
    Dialogs().RunModal(*SatellitesDlg);
    RepaintWindow();
}

void TSolarSystemForm::SBSelAllClick(int Tag) {
    const bool on = Tag == 0;
    for (int body = 0; body < 9; ++body)
        SolarSystem->Planet(body).Visible = on;
    SolarSystem->ShowSatellites = on;
    UpdateControls();
}

// --- Minor bodies -------------------------------------------------------------------------------

void TSolarSystemForm::SBAddObjectClick() {
    std::vector<std::unique_ptr<TAsteroid>> chosen;
    const bool ok = RunObjectBrowser(chosen);
    AddChosenObjects(ok, std::move(chosen));
}

void TSolarSystemForm::AddChosenObjects(bool Ok, std::vector<std::unique_ptr<TAsteroid>> Chosen) {
    if (Ok) {
        for (auto& body : Chosen)
            AddMinorBody(std::move(body));
        SolarSystem->Recompute();
        RefillObjectsList();
    }
    if (ObjectsListBox->count() > 0) ObjectsListBox->setCurrentRow(ObjectsListBox->count() - 1);
    UpdateOtherObjectsCaption();
    SolarSystem->SetObjectColor(MinorBodyColorIndex, ShAsteroids->Color());
    RefreshMonitor();
    UpdateObjectButtons();
    PaintBox->update();
}

void TSolarSystemForm::SBRemoveObjectClick() {
    if (ObjectsListBox->count() == 0 || !ObjectsListBox->currentItem()) return;
    SolarSystem->AsteroidsList().RemoveByName(ObjectsListBox->currentItem()->text().toStdString());
    RefillObjectsList();
    if (ObjectsListBox->count() > 0) ObjectsListBox->setCurrentRow(0);
    UpdateObjectButtons();
    UpdateOtherObjectsCaption();
    RefreshMonitor();
    PaintBox->update();
}

void TSolarSystemForm::SBClearObjectsClick() {
    ObjectsListBox->clear();
    UpdateOtherObjectsCaption();
    SolarSystem->AsteroidsList().Clear();
    SBRemoveObject->setEnabled(false);
    SBClearObjects->setEnabled(false);
    RefreshMonitor();
    PaintBox->update();
}

void TSolarSystemForm::ObjectsListBoxClick() {
    if (QListWidgetItem* item = ObjectsListBox->currentItem()) MonitorSelectObject(item->text());
}

void TSolarSystemForm::SBDatabaseClick() {
    std::string location, table;
    BrowserTable(location, table);
    if (!RunDataFilesDialog(location, table)) return;
    OpenBrowserTable(location, table);
    SBAddObjectClick();
}

// --- Show all objects ---------------------------------------------------------------------------

void TSolarSystemForm::SBAllObjectsClick() {
    StopAllObjects();
    SolarSystem->AsteroidsFullList().Clear();
    LAllObjects->hide();
    if (SBAllObjects->isChecked()) {
        StartAllObjects();
        return; // recomputed and drawn when the table is read
    }
    SolarSystem->Recompute();
    PaintBox->repaint();
}

void TSolarSystemForm::StartAllObjects() {
    std::string location, table;
    BrowserTable(location, table);
    if (table.empty()) {
        SetCheckedQuietly(SBAllObjects, false);
        return;
    }
    setCursor(Qt::WaitCursor);
    PBAllObjects->setRange(0, 0); // busy until the count is known
    PBAllObjects->show();
    SBCancelAllObjects->show();
    FAllObjectsLoad = std::make_shared<TAllObjectsLoad>(this, location, table,
                                                        SolarSystem->GetObjectColor(MinorBodyColorIndex));
}

void TSolarSystemForm::StopAllObjects() {
    if (!FAllObjectsLoad) return;
    FAllObjectsLoad.reset(); // cancels and waits for the worker (one batch at most)
    unsetCursor();
    PBAllObjects->hide();
    SBCancelAllObjects->hide();
}

bool TSolarSystemForm::AllObjectsLoading() const {
    return FAllObjectsLoad != nullptr;
}

void TSolarSystemForm::WaitForAllObjects() {
    if (!FAllObjectsLoad) return;
    FAllObjectsLoad->Join();
    FinishAllObjects();
}

void TSolarSystemForm::AllObjectsRead(unsigned Load) {
    // A note from a load that was cancelled since is stale.
    if (FAllObjectsLoad && FAllObjectsLoad->Id == Load) WaitForAllObjects();
}

void TSolarSystemForm::FinishAllObjects() {
    const std::shared_ptr<TAllObjectsLoad> load = std::move(FAllObjectsLoad);
    unsetCursor();
    PBAllObjects->hide();
    SBCancelAllObjects->hide();
    if (!load->Error.empty()) {
        SetCheckedQuietly(SBAllObjects, false);
        Dialogs().ShowError(this, QString::fromStdString(load->Error));
    } else if (load->Report.Cancelled) {
        SetCheckedQuietly(SBAllObjects, false);
    } else {
        SolarSystem->AsteroidsFullList().Append(std::move(load->Bodies));
        if (load->Report.Skipped > 0) {
            LAllObjects->setText(QString("%1 records skipped (no ellipse)").arg(load->Report.Skipped));
            LAllObjects->show();
        }
    }
    SolarSystem->Recompute();
    PaintBox->repaint();
}
