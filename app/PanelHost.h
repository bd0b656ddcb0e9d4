#pragma once
// What the tabs of the main window's control panel use of the window: the component, the boxes,
// the scene's repaint, the date, and the links to the secondary windows. The tabs know the window
// only through this, so they include nothing of it.
#include "DatesAndTimes.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TAsteroid;
class TDialogs;
class TSolarSystem;
struct TChosenBodies;

class TPanelHost {
  public:
    virtual TSolarSystem& System() = 0;
    virtual TDialogs& Dialogs() const = 0;
    // Runs a handler; an exception that reaches it is shown in the application's error box.
    virtual void Guarded(const std::function<void()>& Handler) = 0;
    // The scene at the next paint, at once, or the whole window at the next paint.
    virtual void RepaintScene() = 0;
    virtual void RedrawSceneNow() = 0;
    virtual void RepaintWindow() = 0;
    // Every control of the panel from the component and the window's fields.
    virtual void UpdateControls() = 0;

    // The window's date; ShowDate takes D when it lies in the shown span and shows it everywhere.
    virtual const TCalendarDate& Date() const = 0;
    virtual void ShowDate(const TCalendarDate& D) = 0;
    // Takes D without showing it (the animation's first step shows it).
    virtual void SetDateUnshown(const TCalendarDate& D) = 0;

    // The monitor window reads the component again, or selects the body of that name.
    virtual void RefreshMonitor() = 0;
    virtual void MonitorSelectObject(const QString& Name) = 0;
    // The object browser and its table (see TSolarSystemForm).
    virtual bool AddMinorBody(std::unique_ptr<TAsteroid> Object) = 0;
    virtual bool BrowserTable(std::string& Location, std::string& TableName) const = 0;
    virtual void OpenBrowserTable(const std::string& Location, const std::string& TableName) = 0;
    virtual bool RunObjectBrowser(TChosenBodies& Chosen) = 0;
    virtual bool RunDataFilesDialog(std::string& Location, std::string& TableName) = 0;

  protected:
    ~TPanelHost() = default;
};
