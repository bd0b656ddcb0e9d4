#pragma once
// Tab View of the main window: view plane, grid, what is shown, colours, centre body, dimension
// and rotation, and the buttons of the description and monitor windows (whose windows the main
// window runs, through the signals below).
#include <QWidget>

#include <array>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSlider;
class QToolButton;
class TColorSwatch;
class TDirectionsDlg;
class TPanelHost;
struct TShowBox;

class TViewTab : public QWidget {
    Q_OBJECT
  public:
    TViewTab(TPanelHost& Host, QWidget* Parent = nullptr);

    // Every control from the component (steps 1-9): checking a button or moving a track bar runs
    // its handler, as a user's change would.
    void UpdateControls();
    // The window buttons, without running their handlers.
    void ShowWindowStates(bool MonitorShown, bool MonitorOnTop, bool DescriptionShown, bool DescriptionOnTop);
    void ShowMonitorShown(bool Shown);
    void ShowDescriptionShown(bool Shown);
    // The centre list shows Item; its handler does not run.
    void ShowCenterItem(int Item);
    // The zoom bar at Position within its range without running its handler; the position taken
    // when it moved.
    std::optional<int> MoveZoomBar(int Position);

    // Handlers, callable from the tests as the controls call them.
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

    // The controls the tests drive.
    QRadioButton* RBNone() const { return FRBNone; }
    QRadioButton* RBRectangular() const { return FRBRectangular; }
    QRadioButton* RBRadial() const { return FRBRadial; }
    QButtonGroup* GridButtons() const { return FGridButtons; } // ids are the grid modes
    TColorSwatch* ShpGrid() const { return FShpGrid; }
    QRadioButton* RBXY() const { return FRBXY; }
    QRadioButton* RBXZ() const { return FRBXZ; }
    QRadioButton* RBZY() const { return FRBZY; }
    QRadioButton* RB3D() const { return FRB3D; }
    QButtonGroup* PlaneButtons() const { return FPlaneButtons; } // ids are the planes
    QCheckBox* CBShowNames() const { return FCBShowNames; }
    QCheckBox* CBShowOrbits() const { return FCBShowOrbits; }
    QCheckBox* CBShowAxes() const { return FCBShowAxes; }
    QCheckBox* CBShowRotation() const { return FCBShowRotation; }
    QCheckBox* CBShowPerpendiculars() const { return FCBShowPerpendiculars; }
    QCheckBox* CBShowApsides() const { return FCBShowApsides; }
    QCheckBox* CBShowLinesOfNodes() const { return FCBShowLinesOfNodes; }
    QCheckBox* CBShowDirections() const { return FCBShowDirections; }
    TColorSwatch* ShpAxes() const { return FShpAxes; }
    TColorSwatch* ShpPerpendiculars() const { return FShpPerpendiculars; }
    QToolButton* SBLines() const { return FSBLines; }
    TColorSwatch* ShpBackground() const { return FShpBackground; }
    QComboBox* CBCenterObject() const { return FCBCenterObject; }
    QSlider* TBDim() const { return FTBDim; }
    QGroupBox* GBRotate() const { return FGBRotate; }
    QSlider* TBRotX() const { return FTBRotX; }
    QSlider* TBRotZ() const { return FTBRotZ; }
    QToolButton* SBDescription() const { return FSBDescription; }
    QCheckBox* CBDescriptionStayOnTop() const { return FCBDescriptionStayOnTop; }
    QToolButton* SBMonitor() const { return FSBMonitor; }
    QCheckBox* CBMonitorStayOnTop() const { return FCBMonitorStayOnTop; }

  signals:
    // The user pressed or released a window button or its stay-on-top box.
    void MonitorToggled(bool Down);
    void MonitorStayOnTopToggled(bool On);
    void DescriptionClicked(bool Down);
    void DescriptionStayOnTopToggled(bool On);

  private:
    void Connect();
    // The show check boxes with the component's switch each sets.
    std::array<TShowBox, 8> ShowBoxes() const;

    TPanelHost& FHost;
    QGroupBox* FGBGrid = nullptr;
    QRadioButton* FRBNone = nullptr;
    QRadioButton* FRBRectangular = nullptr;
    QRadioButton* FRBRadial = nullptr;
    QButtonGroup* FGridButtons = nullptr;
    TColorSwatch* FShpGrid = nullptr;
    QGroupBox* FGBView = nullptr;
    QRadioButton* FRBXY = nullptr;
    QRadioButton* FRBXZ = nullptr;
    QRadioButton* FRBZY = nullptr;
    QRadioButton* FRB3D = nullptr;
    QButtonGroup* FPlaneButtons = nullptr;
    QGroupBox* FGBShow = nullptr;
    QCheckBox* FCBShowNames = nullptr;
    QCheckBox* FCBShowOrbits = nullptr;
    QCheckBox* FCBShowAxes = nullptr;
    QCheckBox* FCBShowRotation = nullptr;
    QCheckBox* FCBShowPerpendiculars = nullptr;
    QCheckBox* FCBShowApsides = nullptr;
    QCheckBox* FCBShowLinesOfNodes = nullptr;
    QCheckBox* FCBShowDirections = nullptr;
    TColorSwatch* FShpAxes = nullptr;
    TColorSwatch* FShpPerpendiculars = nullptr;
    QToolButton* FSBLines = nullptr;
    QGroupBox* FGBBackground = nullptr;
    TColorSwatch* FShpBackground = nullptr;
    QGroupBox* FGroupBox1 = nullptr;
    QComboBox* FCBCenterObject = nullptr;
    QGroupBox* FGBDimension = nullptr;
    QSlider* FTBDim = nullptr;
    QGroupBox* FGBRotate = nullptr;
    QSlider* FTBRotX = nullptr;
    QSlider* FTBRotZ = nullptr;
    QGroupBox* FGBWindows = nullptr;
    QToolButton* FSBDescription = nullptr;
    QCheckBox* FCBDescriptionStayOnTop = nullptr;
    QToolButton* FSBMonitor = nullptr;
    QCheckBox* FCBMonitorStayOnTop = nullptr;
    TDirectionsDlg* FDirectionsDlg = nullptr;
};
