#pragma once
// The main window: a paint box that shows the solar-system component, and a control panel with a
// tool bar and the tabs Time, View and Objects (each a class of its own, TimeTab.h, ViewTab.h,
// ObjectsTab.h). The window holds the date, reads sv.ini at start and writes it at the end, takes
// a Julian Day and a scene-file name from the command line, keeps the last scene in "last.orb", and
// links the secondary windows: monitor, description and object browser.
#include "ControlPanel.h"
#include "DatesAndTimes.h"
#include "MonitorForm.h"
#include "ObjectsTab.h"
#include "PanelControls.h"
#include "PanelHost.h"
#include "SceneFile.h"
#include "SolarSystem.h"
#include "TimeTab.h"
#include "ViewTab.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QMenu;
class QTabWidget;
class TAsterForm;
class TDescriptionForm;
class TDialogs;
class TPrintDlg;
class TSaveAsBitmapDlg;

// Where the window finds its files and what it was started with.
struct TFormOptions {
    QString ProgramDir;          // the executable's directory: template.orb, the rights notices
    QString UserDir;             // sv.ini (and last.orb when SceneDir is empty); empty: ProgramDir when
                                 // it is writable, else the user's configuration directory
    QString SceneDir;            // last.orb; empty: UserDir when given, else ProgramDir when it is
                                 // writable, else the user's data directory
    QString BitmapDir;           // where graphic export starts; empty: ProgramDir
    QStringList Parameters;      // the command line without the program's name
    TDialogs* Dialogs = nullptr; // message boxes and file dialogs; not owned, must outlive the window
    QWidget* InfoBox = nullptr;  // hidden when the window is shown or activated; not owned
};

// Position, size and stay-on-top switch of a secondary window as sv.ini keeps them.
struct TWindowPlacement {
    int Top = 0, Left = 0, Width = 0, Height = 0;
    bool StayOnTop = false;
};

class TSolarSystemForm : public QWidget, public TPanelHost, private TMonitorView {
    Q_OBJECT
  public:
    explicit TSolarSystemForm(const TFormOptions& Options, QWidget* Parent = nullptr);
    // Writes sv.ini and "last.orb" (FormDestroy) unless that already ran.
    ~TSolarSystemForm() override;

    // --- Operations -----------------------------------------------------------------------------
    // Takes D when its Julian Day lies in the shown span, then shows FDate everywhere and gives it
    // to the component.
    void ShowDate(const TCalendarDate& D) override;
    // Every control of the control panel from the component and the window's fields.
    void UpdateControls() override;
    void ReadSettings();
    void WriteSettings();
    // Reads a scene file into the component and the window. A file that cannot be opened throws
    // ESceneOpenError; read errors are shown in error boxes.
    void LoadScene(const QString& Path);
    // Writes the scene (version 1.6); a failure is shown in an error box. True on success.
    bool SaveScene(const QString& Path);
    void FilesDropped(const QStringList& Files);
    // The end of the window's life: sv.ini and "last.orb". Runs once.
    void FormDestroy();
    // Makes the paint box square again (the window follows the mouse over it and the panel).
    void KeepPaintBoxSquare();

    // Handlers of the window's actions, callable from the tests as the actions call them.
    void ActOpenExecute();
    void ActSaveExecute();
    void ActLoadTemplateExecute();
    void ActAboutExecute();
    void ActNextTabExecute();
    // Printing and the export as a graphic file (app/FormPrinting.cpp).
    void ActPrintExecute();
    void ActSaveAsBitmapExecute();

    // --- The tabs and the window's parts ----------------------------------------------------------
    TTimeTab& TimeTab() const { return *FTimeTab; }
    TViewTab& ViewTab() const { return *FViewTab; }
    TObjectsTab& ObjectsTab() const { return *FObjectsTab; }
    TPaintBox* PaintBox() const { return FPaintBox; }
    QTabWidget* PageControl() const { return FPageControl; }
    QMenu* PopupMenu() const { return FPopupMenu; }
    QAction* ActOpen() const { return FActOpen; }
    QAction* ActSave() const { return FActSave; }
    QAction* ActPrint() const { return FActPrint; }
    QAction* ActSaveAsBitmap() const { return FActSaveAsBitmap; }
    QAction* ActAbout() const { return FActAbout; }
    QAction* ActExit() const { return FActExit; }
    QAction* ActNextTab() const { return FActNextTab; }
    QAction* ActZoomIn() const { return FActZoomIn; }
    QAction* ActZoomOut() const { return FActZoomOut; }
    QAction* ActRotZ0() const { return FActRotZ0; }
    QAction* ActRotZ1() const { return FActRotZ1; }
    QAction* ActRotX0() const { return FActRotX0; }
    QAction* ActRotX1() const { return FActRotX1; }
    QAction* ActLoadTemplate() const { return FActLoadTemplate; }
    // Secondary windows, owned as child windows.
    TMonitorForm* MonitorForm() const { return FMonitorForm; }
    TAsterForm* AsterForm() const { return FAsterForm; } // the object browser
    TDescriptionForm* DescriptionForm() const { return FDescriptionForm; }

    // --- What the tabs use of the window ----------------------------------------------------------
    TSolarSystem& System() override { return *FSolarSystem; }
    TDialogs& Dialogs() const override { return *FDialogs; }
    void Guarded(const std::function<void()>& Handler) override;
    void RepaintScene() override;
    void RedrawSceneNow() override;
    void RepaintWindow() override;
    const TCalendarDate& Date() const override { return FDate; }
    void SetDateUnshown(const TCalendarDate& D) override { FDate = D; }

    // --- Links to the secondary windows (app/WindowLinks.cpp) -----------------------------------
    // Offers a new minor body to AsteroidsList: appended when its name is new, else renamed to
    // "name (n)" on Yes or discarded on No. True when it was appended.
    bool AddMinorBody(std::unique_ptr<TAsteroid> Object) override;
    // The monitor window reads the component again (its list, the selected body, every value).
    void RefreshMonitor() override;
    // The monitor window selects the body of that name (list selection in the Objects tab).
    void MonitorSelectObject(const QString& Name) override;
    // The object browser's table: true while it is open, with its location and table name.
    bool BrowserTable(std::string& Location, std::string& TableName) const override;
    // Scene loading, in file order: the monitor's visibility, the browser's table (closed, then
    // reopened on Location and TableName; a store error leaves it closed on "MPC" with no name),
    // and "Show all objects" as the button's click would do it.
    void ShowMonitor(bool Visible);
    void OpenBrowserTable(const std::string& Location, const std::string& TableName) override;
    void SetShowAllObjects(bool On);
    // The object browser, run modally for Add: its chosen bodies (the selection, else the current
    // row); false on Cancel.
    bool RunObjectBrowser(TChosenBodies& Chosen) override;
    // The data-files dialog preset with Location and TableName; on OK true with the choice.
    bool RunDataFilesDialog(std::string& Location, std::string& TableName) override;
    // The Description button: shows or hides the description window.
    void ShowDescription(bool Visible);

    // --- Fields ---------------------------------------------------------------------------------
    TCalendarDate FDate;
    QString FSceneFileName;
    QString FIniFileName;
    QString FBitmapPath;
    int32_t FBitmapSize = 500;
    // The scene's fields of windows that this window does not own yet (monitor, object
    // browser): kept as loaded and written back unchanged. The description's come from its window.
    TSceneRecord FScene;
    TWindowPlacement FDescriptionPlacement{120, 200, 420, 320, false};
    TWindowPlacement FMonitorPlacement{100, 100, 0, 0, false};

    QString ProgramDir() const { return FProgramDir; }
    QString UserDir() const { return FUserDir; }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    void showEvent(QShowEvent* Event) override;
    // Closing the window (Exit, the close box, the end of the session) ends the program: the scene
    // is kept with the secondary windows as the user left them, then they go too.
    void closeEvent(QCloseEvent* Event) override;
    void changeEvent(QEvent* Event) override;
    void contextMenuEvent(QContextMenuEvent* Event) override;
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

  private:
    // What the monitor's Show changes (app/WindowLinks.cpp).
    void ShowCenterItem(int Item) override;
    std::optional<int> MoveZoomBar(int Position) override;

    void CreateActions();
    void CreateMonitor();
    void CreateDescriptionForm();
    // The record handed to the scene file: the kept fields plus the window's own.
    TSceneRecord CollectScene() const;
    void ApplyScene(const TSceneLoadResult& Result, const TSceneRecord& Loaded);
    // What converting an old scene writes back over it.
    TSceneRecord ConvertedScene(const TSceneRecord& Loaded) const;
    bool SaveScene(const QString& Path, const TSceneRecord& Record);

    TFormOptions FOptions;
    TDialogs* FDialogs = nullptr;
    QString FProgramDir;
    QString FUserDir;  // sv.ini
    QString FSceneDir; // last.orb
    bool FDestroyed = false;
    bool FDescriptionShown = false;
    std::unique_ptr<TSolarSystem> FSolarSystem;

    TMonitorForm* FMonitorForm = nullptr;
    TAsterForm* FAsterForm = nullptr;
    TDescriptionForm* FDescriptionForm = nullptr;
    TPrintDlg* FPrintDlg = nullptr;               // made at the first print
    TSaveAsBitmapDlg* FSaveAsBitmapDlg = nullptr; // made at the first export

    TPaintBox* FPaintBox = nullptr;
    TControlPanel* FControlPanel = nullptr;
    QTabWidget* FPageControl = nullptr;
    TTimeTab* FTimeTab = nullptr;
    TViewTab* FViewTab = nullptr;
    TObjectsTab* FObjectsTab = nullptr;
    QMenu* FPopupMenu = nullptr;
    QAction* FActOpen = nullptr;
    QAction* FActSave = nullptr;
    QAction* FActPrint = nullptr;
    QAction* FActSaveAsBitmap = nullptr;
    QAction* FActAbout = nullptr;
    QAction* FActExit = nullptr;
    QAction* FActNextTab = nullptr;
    QAction* FActZoomIn = nullptr;
    QAction* FActZoomOut = nullptr;
    QAction* FActRotZ0 = nullptr;
    QAction* FActRotZ1 = nullptr;
    QAction* FActRotX0 = nullptr;
    QAction* FActRotX1 = nullptr;
    QAction* FActLoadTemplate = nullptr;
};
