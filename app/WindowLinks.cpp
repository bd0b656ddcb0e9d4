// What the main window uses of its secondary windows: the monitor, the object browser, and the
// offer of new minor bodies to the chosen list.
#include "AsterForm.h"
#include "Dialogs.h"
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

namespace {
bool HasName(const TOEObjectList& List, const std::string& Name) {
    for (const auto& body : List)
        if (body->Name == Name) return true;
    return false;
}
} // namespace

bool TSolarSystemForm::AddMinorBody(std::unique_ptr<TAsteroid> Object) {
    if (!Object) return false;
    TOEObjectList& list = FSolarSystem->AsteroidsList();
    if (HasName(list, Object->Name)) {
        std::string renamed;
        for (int n = 1;; ++n) {
            renamed = Object->Name + " (" + std::to_string(n) + ")";
            if (!HasName(list, renamed)) break;
        }
        const QString question =
            "The list includes always an object named '" + QString::fromStdString(Object->Name) +
            "'.\rDo you wish do add the new object as '" + QString::fromStdString(renamed) + "' ?";
        if (!FDialogs->Confirm(this, question)) return false;
        Object->Name = renamed;
    }
    list.Add(std::move(Object));
    return true;
}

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

void TSolarSystemForm::MonitorSelectObject(const QString& Name) {
    if (!FMonitorForm) return;
    if (!FMonitorForm->SolarSystem) FMonitorForm->RefreshFromSystem(FSolarSystem.get());
    FMonitorForm->SelectObject(Name);
    FScene.MonitorEntry = FMonitorForm->SelectedName.toStdString();
}

bool TSolarSystemForm::BrowserTable(std::string& Location, std::string& TableName) const {
    const bool open = FAsterForm->Table.Active();
    // A closed table keeps the location the scene loading fell back to (empty for old scenes).
    Location = open ? FAsterForm->Table.Location() : FScene.TableLocation;
    TableName = FAsterForm->TableName();
    return open;
}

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

bool TSolarSystemForm::RunObjectBrowser(std::vector<std::unique_ptr<TAsteroid>>& Chosen) {
    if (FDialogs->RunModal(*FAsterForm) != QDialog::Accepted) return false;
    // The selected rows, else the current one; records that are no ellipse come back null.
    const int selected = FAsterForm->SelectedCount();
    if (selected > 0) {
        for (int i = 0; i < selected; ++i)
            if (auto body = FAsterForm->CreateSelectedObject(i)) Chosen.push_back(std::move(body));
    } else if (auto body = FAsterForm->CreateCurrentObject()) {
        Chosen.push_back(std::move(body));
    }
    return true;
}

bool TSolarSystemForm::RunDataFilesDialog(std::string& Location, std::string& TableName) {
    if (!FAsterForm->RunDataFiles()) return false;
    Location = FAsterForm->Table.Location();
    TableName = FAsterForm->TableName();
    return true;
}
