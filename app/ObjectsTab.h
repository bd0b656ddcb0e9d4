#pragma once
// Tab Objects of the main window: the Sun, the planets and satellites, and the minor bodies (the
// chosen list, and "Show all objects" read from the browser's table on a worker thread).
#include <QWidget>

#include <memory>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class TBodyNameList;
class QProgressBar;
class QToolButton;
class TAllObjectsLoad;
struct TChosenBodies;
class TAsteroid;
class TColorSwatch;
class TPanelHost;
class TSatellitesDlg;

class TObjectsTab : public QWidget {
    Q_OBJECT
  public:
    TObjectsTab(TPanelHost& Host, QWidget* Parent = nullptr);
    // Cancels a running Show all objects and waits for its worker.
    ~TObjectsTab() override;

    // Every control from the component (steps 14-20); refreshes the monitor.
    void UpdateControls();
    // The minor bodies' box is usable while the component can show them at its date.
    void UpdateOtherObjectsEnabled();
    void UpdateOtherObjectsCaption();
    // "Show all objects": whether it is on; set as the button's click would do it, or only shown.
    bool ShowAllObjects() const;
    void SetShowAllObjects(bool On);
    void ShowAllObjectsQuietly(bool On);

    // Handlers, callable from the tests as the controls call them. Setting a check box runs its
    // handler, as a user's change would.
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
    void AddChosenObjects(bool Ok, const TChosenBodies& Chosen);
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
    // The worker's progress: Done of Total records.
    void AllObjectsProgress(int64_t Done, int64_t Total);

    // The controls the tests drive.
    QCheckBox* CBSun() const { return FCBSun; }
    TColorSwatch* ShSun() const { return FShSun; }
    QCheckBox* PlanetBox(int Body) const { return FPlanetBoxes[Body]; }          // by body number
    TColorSwatch* PlanetSwatch(int Body) const { return FPlanetSwatches[Body]; } // by body number
    QCheckBox* CBSatellites() const { return FCBSatellites; }
    TColorSwatch* ShSatellites() const { return FShSatellites; }
    QToolButton* SBShowSatellites() const { return FSBShowSatellites; }
    QToolButton* SBSelAll() const { return FSBSelAll; }
    QToolButton* SBDeselAll() const { return FSBDeselAll; }
    QGroupBox* GBOtherObjects() const { return FGBOtherObjects; }
    TBodyNameList* ObjectsListBox() const { return FObjectsListBox; }
    QToolButton* SBAddObject() const { return FSBAddObject; }
    QToolButton* SBRemoveObject() const { return FSBRemoveObject; }
    QToolButton* SBClearObjects() const { return FSBClearObjects; }
    TColorSwatch* ShAsteroids() const { return FShAsteroids; }
    QToolButton* SBAllObjects() const { return FSBAllObjects; }
    QToolButton* SBDatabase() const { return FSBDatabase; }
    QProgressBar* PBAllObjects() const { return FPBAllObjects; }            // while a table is read
    QToolButton* SBCancelAllObjects() const { return FSBCancelAllObjects; } // "Cancel" beside it
    QLabel* LAllObjects() const { return FLAllObjects; }                    // records skipped

  private:
    void Connect();
    void RefillObjectsList();
    void UpdateObjectButtons();
    void StartAllObjects();
    void FinishAllObjects();
    void StopAllObjects();

    TPanelHost& FHost;
    QGroupBox* FGBSun = nullptr;
    QCheckBox* FCBSun = nullptr;
    TColorSwatch* FShSun = nullptr;
    QGroupBox* FGBPlanets = nullptr;
    QCheckBox* FPlanetBoxes[9] = {};
    TColorSwatch* FPlanetSwatches[9] = {};
    QCheckBox* FCBSatellites = nullptr;
    TColorSwatch* FShSatellites = nullptr;
    QToolButton* FSBShowSatellites = nullptr;
    QToolButton* FSBSelAll = nullptr;
    QToolButton* FSBDeselAll = nullptr;
    QGroupBox* FGBOtherObjects = nullptr;
    TBodyNameList* FObjectsListBox = nullptr;
    QToolButton* FSBAddObject = nullptr;
    QToolButton* FSBRemoveObject = nullptr;
    QToolButton* FSBClearObjects = nullptr;
    TColorSwatch* FShAsteroids = nullptr;
    QToolButton* FSBAllObjects = nullptr;
    QToolButton* FSBDatabase = nullptr;
    QProgressBar* FPBAllObjects = nullptr;
    QToolButton* FSBCancelAllObjects = nullptr;
    QLabel* FLAllObjects = nullptr;
    TSatellitesDlg* FSatellitesDlg = nullptr;
    std::shared_ptr<TAllObjectsLoad> FAllObjectsLoad; // shared: destroyed where its type is known
};
