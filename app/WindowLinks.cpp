// What the main window uses of its secondary windows: the monitor, the object browser, and the
// offer of new minor bodies to the chosen list.
#include "Dialogs.h"
#include "SSClasses.h"
#include "SSystemsForm.h"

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
    Location = FScene.TableLocation;
    TableName = FScene.TableName;
    return false;
}

void TSolarSystemForm::ShowMonitor(bool) {}

void TSolarSystemForm::OpenBrowserTable(const std::string& Location, const std::string& TableName) {
    FScene.TableLocation = Location;
    FScene.TableName = TableName;
}

void TSolarSystemForm::SetShowAllObjects(bool On) {
    FScene.ShowAllObjects = On;
    const bool blocked = SBAllObjects->blockSignals(true);
    SBAllObjects->setChecked(On);
    SBAllObjects->blockSignals(blocked);
    SBAllObjectsClick();
}

bool TSolarSystemForm::RunObjectBrowser(std::vector<std::unique_ptr<TAsteroid>>&) { return false; }

bool TSolarSystemForm::RunDataFilesDialog(std::string&, std::string&) { return false; }
