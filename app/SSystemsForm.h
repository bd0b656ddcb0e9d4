#pragma once
// The main window: a paint box that shows the solar-system component, and a control panel with a
// tool bar and the tabs Time, View and Objects. It reads sv.ini at start and writes it at the end,
// takes a Julian Day and a scene-file name from the command line, keeps the last scene in
// "last.orb", and drives the date: typed dates and times, steps, now, real-time mode and the
// animation.
#include "DatesAndTimes.h"
#include "SceneFile.h"
#include "SolarSystem.h"

#include <QFrame>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPainter;
class QRadioButton;
class QSlider;
class QTabWidget;
class QTimer;
class QToolBar;
class QAbstractButton;
class QToolButton;
class TAsteroid;
class TAsterForm;
class TDescriptionForm;
class TDialogs;
class TMonitorForm;
class TPrintDlg;
class TSaveAsBitmapDlg;
class TDirectionsDlg;
class TSatellitesDlg;
class TQtCanvas;
class TSolarSystemForm;

// Sets a check box or button without running its handler (for states the handler itself set).
void SetCheckedQuietly(QAbstractButton* B, bool On);

// Where the window finds its files and what it was started with.
struct TFormOptions {
    QString ProgramDir;          // the executable's directory: template.orb, the rights notices
    QString UserDir;             // sv.ini (and last.orb when SceneDir is empty); empty: ProgramDir when
                                 // it is writable, else the user's configuration directory
    QString SceneDir;            // last.orb; empty: UserDir when given, else ProgramDir when it is
                                 // writable, else the user's data directory
    QStringList Parameters;      // the command line without the program's name
    TDialogs* Dialogs = nullptr; // message boxes and file dialogs; not owned, must outlive the window
    QWidget* InfoBox = nullptr;  // hidden when the window is shown or activated; not owned
};

// A colour shown as a filled rectangle.
class TColorSwatch : public QFrame {
    Q_OBJECT
  public:
    TColorSwatch(int Width, int Height, QWidget* Parent);
    void SetColor(TColor Color);
    TColor Color() const { return FColor; }
  signals:
    void MouseDown();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

  private:
    TColor FColor = 0;
};

// An up and a down arrow, stacked.
class TSpinButton : public QWidget {
    Q_OBJECT
  public:
    explicit TSpinButton(QWidget* Parent);
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
  signals:
    void UpClick();
    void DownClick();
};

// Draws the component into an image that lives as long as the box, so the component's last canvas
// is always a live one (its Redraw may run at any time, for example while a scene loads).
class TPaintBox : public QWidget {
    Q_OBJECT
  public:
    TPaintBox(TSolarSystemForm& Form, QWidget* Parent);
    ~TPaintBox() override;
    // The picture of the last paint.
    const QImage& Picture() const { return FImage; }
    // Draws the scene now (the screen's canvas becomes the component's last one) and asks for a
    // paint; after printing or exporting, which drew on other canvases.
    void DrawScene();

  protected:
    void paintEvent(QPaintEvent* Event) override;

  private:
    void DrawOnImage();
    void GuardedDraw();
    void LogOnce(const std::string& What);
    TSolarSystemForm& FForm;
    std::string FLastFailure;
    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TQtCanvas> FCanvas;
};

// Position, size and stay-on-top switch of a secondary window as sv.ini keeps them.
struct TWindowPlacement {
    int Top = 0, Left = 0, Width = 0, Height = 0;
    bool StayOnTop = false;
};

class TSolarSystemForm : public QWidget {
    Q_OBJECT
  public:
    explicit TSolarSystemForm(const TFormOptions& Options, QWidget* Parent = nullptr);
    // Writes sv.ini and "last.orb" (FormDestroy) unless that already ran.
    ~TSolarSystemForm() override;

    // --- Operations -----------------------------------------------------------------------------
    // Takes D when its Julian Day lies in the shown span, then shows FDate everywhere and gives it
    // to the component.
    void ShowDate(const TCalendarDate& D);
    // Every control of the control panel from the component and the window's fields.
    void UpdateControls();
    void ReadSettings();
    void WriteSettings();
    void UpdateOtherObjectsCaption();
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

    // Time control.
    void CommitTimeStep();
    void UpdateTimeStepLabel();
    void StepForward();
    void StepBackward();
    void SetRealTime(bool On);
    void StartAnimation();
    void StopAnimation();

    // Handlers, callable from the tests as the controls call them.
    void SBDateUpDownUpClick();
    void SBDateUpDownDownClick();
    void SBNowClick();
    void SBZeroClick();
    void SBRealTimeClick();
    void UnitButtonClick();
    void EDateEnter();
    void EDateExit();
    void ETimeExit();
    void ETimeValueExit();
    void SBStartAnimateClick();
    void SBStopAnimateClick();
    void SBPauseAnimateClick();
    void TimerTimer();
    void RTTimerTimer();
    void ActOpenExecute();
    void ActSaveExecute();
    void ActLoadTemplateExecute();
    void ActAboutExecute();
    void ActNextTabExecute();
    // Printing and the export as a graphic file (app/FormPrinting.cpp).
    void ActPrintExecute();
    void ActSaveAsBitmapExecute();

    // Tabs View and Objects (app/ViewTab.cpp, app/ObjectsTab.cpp). Setting one of their check
    // boxes, radio buttons or track bars runs the handler, as a user's change would.
    void PlaneButtonClick(int Plane);
    void GridButtonClick(int Mode);
    void CBShowClick(QCheckBox* Box);
    void ViewSwatchMouseDown(TColorSwatch* Swatch);
    void CBCenterObjectChange();
    void TBDimChange();
    void TBRotXChange();
    void TBRotZChange();
    void ActZoomInExecute();
    void ActZoomOutExecute();
    void ActRotZ0Execute();
    void ActRotZ1Execute();
    void ActRotX0Execute();
    void ActRotX1Execute();
    void SBLinesClick();
    void CBSunClick();
    void ShSunMouseDown();
    void PlanetBoxClick(int Body);
    // Planet swatches by body number, ShSatellites with 12, ShAsteroids with 11.
    void ObjectSwatchMouseDown(int Index);
    void CBSatellitesClick();
    void SBShowSatellitesClick();
    void SBSelAllClick(int Tag); // 0 All, 1 None
    void SBAllObjectsClick();
    void SBAddObjectClick();
    // The second half of Add: the bodies the browser gave (Ok false: it was cancelled).
    void AddChosenObjects(bool Ok, std::vector<std::unique_ptr<TAsteroid>> Chosen);
    void SBRemoveObjectClick();
    void SBClearObjectsClick();
    void ObjectsListBoxClick();
    void SBDatabaseClick();
    // Show all objects at work: true from the button's press until the table is read.
    bool AllObjectsLoading() const;
    // Waits for a running load to end and shows its bodies (for tests and scripts).
    void WaitForAllObjects();
    // The worker's note that load number Load has ended.
    void AllObjectsRead(unsigned Load);

    // --- Links to the secondary windows (app/WindowLinks.cpp) -----------------------------------
    // Offers a new minor body to AsteroidsList: appended when its name is new, else renamed to
    // "name (n)" on Yes or discarded on No. True when it was appended.
    bool AddMinorBody(std::unique_ptr<TAsteroid> Object);
    // The monitor window reads the component again (its list, the selected body, every value).
    void RefreshMonitor();
    // The monitor window selects the body of that name (list selection in the Objects tab).
    void MonitorSelectObject(const QString& Name);
    // The object browser's table: true while it is open, with its location and table name.
    bool BrowserTable(std::string& Location, std::string& TableName) const;
    // The monitor window, its Monitor and stay-on-top controls and the refresh on centre changes.
    void CreateMonitor();
    // Scene loading, in file order: the monitor's visibility, the browser's table (closed, then
    // reopened on Location and TableName; a store error leaves it closed on "MPC" with no name),
    // and "Show all objects" as the button's click would do it.
    void ShowMonitor(bool Visible);
    void OpenBrowserTable(const std::string& Location, const std::string& TableName);
    void SetShowAllObjects(bool On);
    // The object browser, run modally for Add: its chosen bodies (the selection, else the current
    // row); false on Cancel.
    bool RunObjectBrowser(std::vector<std::unique_ptr<TAsteroid>>& Chosen);
    // The data-files dialog preset with Location and TableName; on OK true with the choice.
    bool RunDataFilesDialog(std::string& Location, std::string& TableName);
    // The Description button: shows or hides the description window.
    void ShowDescription(bool Visible);

    // --- Fields ---------------------------------------------------------------------------------
    TCalendarDate FDate;
    TCalendarDate FAnimationStart;
    Extended FTimeStep = 1;
    int32_t FTimeUnit = 3;
    bool FRealTime = false;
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
    TDialogs& Dialogs() const { return *FDialogs; }

    std::unique_ptr<TSolarSystem> SolarSystem;
    // Secondary windows, owned as child windows.
    TMonitorForm* MonitorForm = nullptr;
    TAsterForm* AsterForm = nullptr; // the object browser, a child window of this one
    TDescriptionForm* DescriptionForm = nullptr;
    bool FDescriptionShown = false;

    // --- Controls -------------------------------------------------------------------------------
    TPaintBox* PaintBox = nullptr;
    QFrame* ControlPanel = nullptr;
    QToolBar* ToolBar = nullptr;
    QTabWidget* PageControl = nullptr;
    QWidget* TSTime = nullptr;
    QWidget* TSView = nullptr;
    QWidget* TSObjects = nullptr;
    QTimer* Timer = nullptr;
    QTimer* RTTimer = nullptr;
    QMenu* PopupMenu = nullptr;
    TPrintDlg* PrintDlg = nullptr;               // made at the first print
    TSaveAsBitmapDlg* SaveAsBitmapDlg = nullptr; // made at the first export

    QAction* ActOpen = nullptr;
    QAction* ActSave = nullptr;
    QAction* ActPrint = nullptr;
    QAction* ActSaveAsBitmap = nullptr;
    QAction* ActAbout = nullptr;
    QAction* ActExit = nullptr;
    QAction* ActNextTab = nullptr;
    QAction* ActZoomIn = nullptr;
    QAction* ActZoomOut = nullptr;
    QAction* ActRotZ0 = nullptr;
    QAction* ActRotZ1 = nullptr;
    QAction* ActRotX0 = nullptr;
    QAction* ActRotX1 = nullptr;
    QAction* ActLoadTemplate = nullptr;

    // Tab Time.
    QGroupBox* GBTime = nullptr;
    QLineEdit* ETimeValue = nullptr;
    QToolButton* SBSidYears = nullptr;
    QToolButton* SBDays = nullptr;
    QToolButton* SBHours = nullptr;
    QToolButton* SBMinutes = nullptr;
    QButtonGroup* UnitButtons = nullptr; // ids are the unit codes
    QLabel* Label2 = nullptr;
    QLabel* LTimeStep = nullptr;
    TSpinButton* SBDateUpDown = nullptr;
    QLineEdit* EDate = nullptr;
    QToolButton* SBNow = nullptr;
    QLineEdit* ETime = nullptr;
    QLabel* Label1 = nullptr;
    QToolButton* SBZero = nullptr;
    QToolButton* SBRealTime = nullptr;
    QLabel* JDLabel = nullptr;
    QGroupBox* GBAnimate = nullptr;
    QToolButton* SBStartAnimate = nullptr;
    QToolButton* SBStopAnimate = nullptr;
    QToolButton* SBPauseAnimate = nullptr;
    QToolButton* SBInvert = nullptr;

    // Tab View.
    QGroupBox* GBGrid = nullptr;
    QRadioButton* RBNone = nullptr;
    QRadioButton* RBRectangular = nullptr;
    QRadioButton* RBRadial = nullptr;
    QButtonGroup* GridButtons = nullptr; // ids are the grid modes
    TColorSwatch* ShpGrid = nullptr;
    QGroupBox* GBView = nullptr;
    QRadioButton* RBXY = nullptr;
    QRadioButton* RBXZ = nullptr;
    QRadioButton* RBZY = nullptr;
    QRadioButton* RB3D = nullptr;
    QButtonGroup* PlaneButtons = nullptr; // ids are the planes
    QGroupBox* GBShow = nullptr;
    QCheckBox* CBShowNames = nullptr;
    QCheckBox* CBShowOrbits = nullptr;
    QCheckBox* CBShowAxes = nullptr;
    QCheckBox* CBShowRotation = nullptr;
    QCheckBox* CBShowPerpendiculars = nullptr;
    QCheckBox* CBShowApsides = nullptr;
    QCheckBox* CBShowLinesOfNodes = nullptr;
    QCheckBox* CBShowDirections = nullptr;
    TColorSwatch* ShpAxes = nullptr;
    TColorSwatch* ShpPerpendiculars = nullptr;
    QToolButton* SBLines = nullptr;
    QGroupBox* GBBackground = nullptr;
    TColorSwatch* ShpBackground = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QComboBox* CBCenterObject = nullptr;
    QGroupBox* GBDimension = nullptr;
    QSlider* TBDim = nullptr;
    QGroupBox* GBRotate = nullptr;
    QSlider* TBRotX = nullptr;
    QSlider* TBRotZ = nullptr;
    QGroupBox* GBWindows = nullptr;
    QToolButton* SBDescription = nullptr;
    QCheckBox* CBDescriptionStayOnTop = nullptr;
    QToolButton* SBMonitor = nullptr;
    QCheckBox* CBMonitorStayOnTop = nullptr;

    // Tab Objects.
    QGroupBox* GBSun = nullptr;
    QCheckBox* CBSun = nullptr;
    TColorSwatch* ShSun = nullptr;
    QGroupBox* GBPlanets = nullptr;
    QCheckBox* PlanetBoxes[9] = {};       // by body number
    TColorSwatch* PlanetSwatches[9] = {}; // by body number
    QCheckBox *CBMercury = nullptr, *CBVenus = nullptr, *CBEarth = nullptr, *CBMars = nullptr,
              *CBJupiter = nullptr, *CBSaturn = nullptr, *CBUranus = nullptr, *CBNeptune = nullptr,
              *CBPluto = nullptr;
    TColorSwatch *SHMercury = nullptr, *ShVenus = nullptr, *SHEarth = nullptr, *SHMars = nullptr,
                 *SHJupiter = nullptr, *ShSaturn = nullptr, *ShUranus = nullptr, *ShNeptune = nullptr,
                 *ShPluto = nullptr;
    QCheckBox* CBSatellites = nullptr;
    TColorSwatch* ShSatellites = nullptr;
    QToolButton* SBShowSatellites = nullptr;
    QToolButton* SBSelAll = nullptr;
    QToolButton* SBDeselAll = nullptr;
    QGroupBox* GBOtherObjects = nullptr;
    QListWidget* ObjectsListBox = nullptr;
    QToolButton* SBAddObject = nullptr;
    QToolButton* SBRemoveObject = nullptr;
    QToolButton* SBClearObjects = nullptr;
    TColorSwatch* ShAsteroids = nullptr;
    QToolButton* SBAllObjects = nullptr;
    QToolButton* SBDatabase = nullptr;
    QProgressBar* PBAllObjects = nullptr;      // shown while Show all objects reads the table
    QToolButton* SBCancelAllObjects = nullptr; // "Cancel" beside it
    QLabel* LAllObjects = nullptr;             // records skipped as no ellipse
    TDirectionsDlg* DirectionsDlg = nullptr;
    TSatellitesDlg* SatellitesDlg = nullptr;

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
    void CreateActions();
    void CreateControlPanel();
    QWidget* CreateTimeTab();
    QWidget* CreateViewTab();
    QWidget* CreateObjectsTab();
    void SetAnimationIdle();
    void ConnectViewTab();
    void ConnectObjectsTab();
    // UpdateControls in three parts: View (steps 1-9), the time controls, Objects (14-20).
    void UpdateViewControls();
    void UpdateObjectsControls();
    void RefillObjectsList();
    void UpdateObjectButtons();
    void RepaintWindow();
    void StartAllObjects();
    void FinishAllObjects();
    void StopAllObjects();
    void CreateDescriptionForm();
    // The record handed to the scene file: the kept fields plus the window's own.
    TSceneRecord CollectScene() const;
    void ApplyScene(const TSceneLoadResult& Result, const TSceneRecord& Loaded);
    // What converting an old scene writes back over it.
    TSceneRecord ConvertedScene(const TSceneRecord& Loaded) const;
    bool SaveScene(const QString& Path, const TSceneRecord& Record);
    // Runs a handler; an exception that reaches it is shown in the application's error box.
    void Guarded(const std::function<void()>& Handler);

    TFormOptions FOptions;
    TDialogs* FDialogs = nullptr;
    QString FProgramDir;
    QString FUserDir;  // sv.ini
    QString FSceneDir; // last.orb
    bool FDestroyed = false;
    std::shared_ptr<class TAllObjectsLoad> FAllObjectsLoad; // shared: destroyed where its type is known
};
