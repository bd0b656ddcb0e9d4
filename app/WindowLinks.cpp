// What the main window uses of its secondary windows: the monitor, the object browser, and the
// offer of new minor bodies to the chosen list.
#include "AsterForm.h"
#include "Dialogs.h"
#include "SSClasses.h"
#include "SSystemsForm.h"

#include <QGroupBox>
#include <QListWidget>
#include <QString>

namespace {
bool HasName(const TOEObjectList& List, const std::string& Name) {
    for (const auto& body : List)
        if (body->Name == Name) return true;
    return false;
}
} // namespace

bool TSolarSystemForm::AddMinorBody(std::unique_ptr<TAsteroid> Object) {
    if (!Object) return false;
    TOEObjectList& list = SolarSystem->AsteroidsList();
    if (HasName(list, Object->Name)) {
        std::string renamed;
        for (int n = 1;; ++n) {
            renamed = Object->Name + " (" + std::to_string(n) + ")";
            if (!HasName(list, renamed)) break;
        }
        const QString question = "The list includes always an object named '" + QString::fromStdString(Object->Name) +
                                 "'.\rDo you wish do add the new object as '" + QString::fromStdString(renamed) +
                                 "' ?";
        if (!FDialogs->Confirm(this, question)) return false;
        Object->Name = renamed;
    }
    list.Add(std::move(Object));
    return true;
}

void TSolarSystemForm::RefreshMonitor() {}

void TSolarSystemForm::MonitorSelectObject(const QString&) {}

bool TSolarSystemForm::BrowserTable(std::string& Location, std::string& TableName) const {
    const bool open = AsterForm->Table.Active();
    // A closed table keeps the location the scene loading fell back to (empty for old scenes).
    Location = open ? AsterForm->Table.Location() : FScene.TableLocation;
    TableName = AsterForm->TableName();
    return open;
}

void TSolarSystemForm::ShowMonitor(bool) {}

void TSolarSystemForm::OpenBrowserTable(const std::string& Location, const std::string& TableName) {
    // Quietly: a scene whose table is gone still loads, with the table closed.
    if (!AsterForm->OpenTable(Location, TableName, false)) AsterForm->ClearTable();
    FScene.TableLocation = AsterForm->Table.Location();
    FScene.TableName = AsterForm->TableName();
}

int TSolarSystemForm::RunObjectBrowser() {
    if (FDialogs->RunModal(*AsterForm) != QDialog::Accepted) return 0;
    int added = 0;
    const int selected = AsterForm->SelectedCount();
    if (selected > 0) {
        for (int i = 0; i < selected; ++i)
            if (AddMinorBody(AsterForm->CreateSelectedObject(i))) ++added;
    } else if (AddMinorBody(AsterForm->CreateCurrentObject())) {
        ++added;
    }
    SolarSystem->Recompute();
    ObjectsListBox->clear();
    for (const auto& body : SolarSystem->AsteroidsList()) ObjectsListBox->addItem(QString::fromStdString(body->Name));
    return added;
}

void TSolarSystemForm::SBAddObjectClick() {
    RunObjectBrowser();
    if (ObjectsListBox->count() > 0) ObjectsListBox->setCurrentRow(ObjectsListBox->count() - 1);
    UpdateOtherObjectsCaption();
    // New bodies take the colour the swatch shows.
    SolarSystem->SetObjectColor(MinorBodyColorIndex, ShAsteroids->Color());
    RefreshMonitor();
    PaintBox->update();
}

void TSolarSystemForm::SBDatabaseClick() {
    if (AsterForm->RunDataFiles()) SBAddObjectClick();
}

void TSolarSystemForm::SetShowAllObjects(bool On) { FScene.ShowAllObjects = On; }
