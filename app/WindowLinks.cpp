// What the main window uses of its secondary windows: the monitor, the object browser, and the
// offer of new minor bodies to the chosen list.
#include "AsterForm.h"
#include "Dialogs.h"
#include "MinorBodyAdder.h"
#include "MonitorForm.h"
#include "SSClasses.h"
#include "SSystemsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QSignalBlocker>
#include <QSlider>
#include <QString>
#include <QToolButton>

// A null Object returns false before any adder runs. Otherwise the adder is run for one body, and
// true comes back only if that one body was really added; a body the adder turns down gives false.
bool TSolarSystemForm::AddMinorBody(std::unique_ptr<TAsteroid> Object) {
    if (!Object) return false;
    TMinorBodyAdder adder(this, *FDialogs, FSolarSystem->AsteroidsList());
    // The adder calls this factory with an index; the body is moved out on that call, so the
    // lambda hands it over only once.
    adder.Run(1, [&](int) { return std::move(Object); });
    return adder.Added() == 1;
}

// The monitor opens at the saved placement. The connections keep the two sides in step: the tab's
// button and the scene flag follow a hidden monitor, a move updates the saved placement, and the
// tab's buttons drive the monitor. The toggle goes through Guarded.
void TSolarSystemForm::CreateMonitor() {
    FMonitorForm = new TMonitorForm(this, this);
    FMonitorForm->move(FMonitorPlacement.Left, FMonitorPlacement.Top);
    connect(FMonitorForm, &TMonitorForm::ObjectSelected, this,
            [this](const QString& Name) { FScene.MonitorEntry = Name.toStdString(); });
    connect(FMonitorForm, &TMonitorForm::Hidden, this, [this] {
        FViewTab->ShowMonitorShown(false);
        FScene.MonitorVisible = false;
    });
    connect(FMonitorForm, &TMonitorForm::Moved, this, [this](const QPoint& P) {
        FMonitorPlacement.Left = P.x();
        FMonitorPlacement.Top = P.y();
    });
    connect(FViewTab, &TViewTab::MonitorToggled, this,
            [this](bool Down) { Guarded([&] { ShowMonitor(Down); }); });
    connect(FViewTab, &TViewTab::MonitorStayOnTopToggled, this, [this](bool On) {
        FMonitorPlacement.StayOnTop = On;
        FMonitorForm->SetStayOnTop(On);
    });
}

void TSolarSystemForm::ShowCenterItem(int Item) {
    FViewTab->ShowCenterItem(Item);
}

std::optional<int> TSolarSystemForm::MoveZoomBar(int Position) {
    return FViewTab->MoveZoomBar(Position);
}

void TSolarSystemForm::RefreshMonitor() {
    if (FMonitorForm) FMonitorForm->RefreshFromSystem(FSolarSystem.get());
}

// A monitor not yet filled from the system is filled first, so that SelectObject can find Name.
// The scene keeps the name the monitor ended up selecting, not Name itself.
void TSolarSystemForm::MonitorSelectObject(const QString& Name) {
    if (!FMonitorForm) return;
    if (!FMonitorForm->SolarSystem) FMonitorForm->RefreshFromSystem(FSolarSystem.get());
    FMonitorForm->SelectObject(Name);
    FScene.MonitorEntry = FMonitorForm->SelectedName.toStdString();
}

// The table name is always returned, open or not; the result says whether the location came from
// the open table.
bool TSolarSystemForm::BrowserTable(std::string& Location, std::string& TableName) const {
    const bool open = FAsterForm->Table.Active();
    // A closed table keeps the location the scene loading fell back to (empty for old scenes).
    Location = open ? FAsterForm->Table.Location() : FScene.TableLocation;
    TableName = FAsterForm->TableName();
    return open;
}

// The scene flag and the tab button change even before a monitor exists. Stay-on-top is set before
// show. Only a hidden monitor is moved to the saved place, so a shown one does not jump.
void TSolarSystemForm::ShowMonitor(bool Visible) {
    FScene.MonitorVisible = Visible;
    FViewTab->ShowMonitorShown(Visible);
    if (!FMonitorForm) return;
    if (Visible) {
        FMonitorForm->SetStayOnTop(FMonitorPlacement.StayOnTop);
        if (!FMonitorForm->isVisible()) FMonitorForm->move(FMonitorPlacement.Left, FMonitorPlacement.Top);
        FMonitorForm->show();
    } else {
        FMonitorForm->hide();
    }
}

// Whether the table opened or was cleared, the scene records the table the form now holds.
void TSolarSystemForm::OpenBrowserTable(const std::string& Location, const std::string& TableName) {
    // Quietly: a scene whose table is gone still loads, with the table closed.
    if (!FAsterForm->OpenTable(Location, TableName, false)) FAsterForm->ClearTable();
    FScene.TableLocation = FAsterForm->Table.Location();
    FScene.TableName = FAsterForm->TableName();
}

void TSolarSystemForm::SetShowAllObjects(bool On) {
    FScene.ShowAllObjects = On;
    FObjectsTab->SetShowAllObjects(On);
}

// A cancelled browser gives false. An accepted one gives true even when no row is selected and no
// current object exists; Chosen is then left as it was.
bool TSolarSystemForm::RunObjectBrowser(TChosenBodies& Chosen) {
    if (FDialogs->RunModal(*FAsterForm) != QDialog::Accepted) return false;
    // The selected rows, read while they are added; else the current one.
    if (FAsterForm->SelectedCount() > 0) {
        Chosen = FAsterForm->SelectedObjects();
    } else if (auto body = FAsterForm->CreateCurrentObject()) {
        // The body is held through a shared_ptr so the lambda stays copyable while it owns a
        // move-only body.
        auto held = std::make_shared<std::unique_ptr<TAsteroid>>(std::move(body));
        Chosen = {1, [held](int) { return std::move(*held); }};
    }
    return true;
}

// On cancel, Location and TableName are left untouched.
bool TSolarSystemForm::RunDataFilesDialog(std::string& Location, std::string& TableName) {
    if (!FAsterForm->RunDataFiles()) return false;
    Location = FAsterForm->Table.Location();
    TableName = FAsterForm->TableName();
    return true;
}
