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
#include <QString>
#include <QToolButton>

bool TSolarSystemForm::AddMinorBody(std::unique_ptr<TAsteroid> Object) {
    if (!Object) return false;
    TMinorBodyAdder adder(this, *FDialogs, SolarSystem->AsteroidsList());
    adder.Run(1, [&](int) { return std::move(Object); });
    return adder.Added() == 1;
}

void TSolarSystemForm::CreateMonitor() {
    MonitorForm = new TMonitorForm(this);
    MonitorForm->move(FMonitorPlacement.Left, FMonitorPlacement.Top);
    connect(MonitorForm, &TMonitorForm::ObjectSelected, this,
            [this](const QString& Name) { FScene.MonitorEntry = Name.toStdString(); });
    connect(MonitorForm, &TMonitorForm::Hidden, this, [this] {
        const QSignalBlocker block(SBMonitor);
        SBMonitor->setChecked(false);
        FScene.MonitorVisible = false;
    });
    connect(MonitorForm, &TMonitorForm::Moved, this, [this](const QPoint& P) {
        FMonitorPlacement.Left = P.x();
        FMonitorPlacement.Top = P.y();
    });
    SBMonitor->setEnabled(true);
    CBMonitorStayOnTop->setEnabled(true);
    connect(SBMonitor, &QToolButton::toggled, this,
            [this](bool Down) { Guarded([&] { ShowMonitor(Down); }); });
    connect(CBMonitorStayOnTop, &QCheckBox::toggled, this, [this](bool On) {
        FMonitorPlacement.StayOnTop = On;
        MonitorForm->SetStayOnTop(On);
    });
    // The centre changes the distances and elongations shown: refreshed once the centre list's own
    // handler has set the new centre, whenever that one was connected. A click in the list of minor
    // bodies shows that body.
    connect(
        CBCenterObject, &QComboBox::currentIndexChanged, this,
        [this] { Guarded([this] { RefreshMonitor(); }); }, Qt::QueuedConnection);
    connect(ObjectsListBox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* Item) { Guarded([&] { MonitorSelectObject(Item->text()); }); });
}

void TSolarSystemForm::RefreshMonitor() {
    if (MonitorForm) MonitorForm->RefreshFromSystem(SolarSystem.get());
}

void TSolarSystemForm::MonitorSelectObject(const QString& Name) {
    if (!MonitorForm) return;
    if (!MonitorForm->SolarSystem) MonitorForm->RefreshFromSystem(SolarSystem.get());
    MonitorForm->SelectObject(Name);
    FScene.MonitorEntry = MonitorForm->SelectedName.toStdString();
}

bool TSolarSystemForm::BrowserTable(std::string& Location, std::string& TableName) const {
    const bool open = AsterForm->Table.Active();
    // A closed table keeps the location the scene loading fell back to (empty for old scenes).
    Location = open ? AsterForm->Table.Location() : FScene.TableLocation;
    TableName = AsterForm->TableName();
    return open;
}

void TSolarSystemForm::ShowMonitor(bool Visible) {
    FScene.MonitorVisible = Visible;
    {
        const QSignalBlocker block(SBMonitor);
        SBMonitor->setChecked(Visible);
    }
    if (!MonitorForm) return;
    if (Visible) {
        MonitorForm->SetStayOnTop(FMonitorPlacement.StayOnTop);
        if (!MonitorForm->isVisible()) MonitorForm->move(FMonitorPlacement.Left, FMonitorPlacement.Top);
        MonitorForm->show();
    } else {
        MonitorForm->hide();
    }
}

void TSolarSystemForm::OpenBrowserTable(const std::string& Location, const std::string& TableName) {
    // Quietly: a scene whose table is gone still loads, with the table closed.
    if (!AsterForm->OpenTable(Location, TableName, false)) AsterForm->ClearTable();
    FScene.TableLocation = AsterForm->Table.Location();
    FScene.TableName = AsterForm->TableName();
}

void TSolarSystemForm::SetShowAllObjects(bool On) {
    FScene.ShowAllObjects = On;
    const bool blocked = SBAllObjects->blockSignals(true);
    SBAllObjects->setChecked(On);
    SBAllObjects->blockSignals(blocked);
    SBAllObjectsClick();
}

bool TSolarSystemForm::RunObjectBrowser(std::vector<std::unique_ptr<TAsteroid>>& Chosen) {
    if (FDialogs->RunModal(*AsterForm) != QDialog::Accepted) return false;
    // The selected rows, else the current one; records that are no ellipse come back null.
    const int selected = AsterForm->SelectedCount();
    if (selected > 0) {
        for (int i = 0; i < selected; ++i)
            if (auto body = AsterForm->CreateSelectedObject(i)) Chosen.push_back(std::move(body));
    } else if (auto body = AsterForm->CreateCurrentObject()) {
        Chosen.push_back(std::move(body));
    }
    return true;
}

bool TSolarSystemForm::RunDataFilesDialog(std::string& Location, std::string& TableName) {
    if (!AsterForm->RunDataFiles()) return false;
    Location = AsterForm->Table.Location();
    TableName = AsterForm->TableName();
    return true;
}
