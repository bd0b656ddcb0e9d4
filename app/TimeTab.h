#pragma once
// Tab Time of the main window: the time step and its unit, the date and time fields, now, zero
// time, real-time mode and the animation. The date itself is the window's (TPanelHost); the tab
// keeps the step, the unit and the two clocks.
#include "DatesAndTimes.h"

#include <QWidget>

#include <cstdint>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class TPanelHost;
class TSpinButton;

class TTimeTab : public QWidget {
    Q_OBJECT
  public:
    TTimeTab(TPanelHost& Host, QWidget* Parent = nullptr);

    // The date, time and Julian Day fields show D.
    void ShowDateFields(const TCalendarDate& D);
    // The step field, the unit buttons, the real-time button and the step label from the fields.
    void UpdateControls();
    // Both clocks stop (the window closes).
    void StopClocks();
    // The animation's buttons as when nothing runs.
    void SetAnimationIdle();

    Extended TimeStep() const { return FTimeStep; }
    int32_t TimeUnit() const { return FTimeUnit; }
    bool RealTime() const { return FRealTime; }
    void SetTimeStep(Extended Step, int32_t Unit);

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

    // The controls the tests drive.
    QLineEdit* ETimeValue() const { return FETimeValue; }
    QToolButton* SBSidYears() const { return FSBSidYears; }
    QToolButton* SBDays() const { return FSBDays; }
    QToolButton* SBHours() const { return FSBHours; }
    QToolButton* SBMinutes() const { return FSBMinutes; }
    QButtonGroup* UnitButtons() const { return FUnitButtons; } // ids are the unit codes
    QLabel* LTimeStep() const { return FLTimeStep; }
    TSpinButton* SBDateUpDown() const { return FSBDateUpDown; }
    QLineEdit* EDate() const { return FEDate; }
    QToolButton* SBNow() const { return FSBNow; }
    QLineEdit* ETime() const { return FETime; }
    QToolButton* SBZero() const { return FSBZero; }
    QToolButton* SBRealTime() const { return FSBRealTime; }
    QLabel* JDLabel() const { return FJDLabel; }
    QToolButton* SBStartAnimate() const { return FSBStartAnimate; }
    QToolButton* SBStopAnimate() const { return FSBStopAnimate; }
    QToolButton* SBPauseAnimate() const { return FSBPauseAnimate; }
    QToolButton* SBInvert() const { return FSBInvert; }
    QTimer* AnimationTimer() const { return FTimer; }
    QTimer* RealTimeTimer() const { return FRTTimer; }

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    TPanelHost& FHost;
    Extended FTimeStep = 1;
    int32_t FTimeUnit = 3;
    bool FRealTime = false;
    TCalendarDate FAnimationStart;

    QTimer* FTimer = nullptr;
    QTimer* FRTTimer = nullptr;
    QGroupBox* FGBTime = nullptr;
    QLineEdit* FETimeValue = nullptr;
    QToolButton* FSBSidYears = nullptr;
    QToolButton* FSBDays = nullptr;
    QToolButton* FSBHours = nullptr;
    QToolButton* FSBMinutes = nullptr;
    QButtonGroup* FUnitButtons = nullptr;
    QLabel* FLTimeStep = nullptr;
    TSpinButton* FSBDateUpDown = nullptr;
    QLineEdit* FEDate = nullptr;
    QToolButton* FSBNow = nullptr;
    QLineEdit* FETime = nullptr;
    QToolButton* FSBZero = nullptr;
    QToolButton* FSBRealTime = nullptr;
    QLabel* FJDLabel = nullptr;
    QGroupBox* FGBAnimate = nullptr;
    QToolButton* FSBStartAnimate = nullptr;
    QToolButton* FSBStopAnimate = nullptr;
    QToolButton* FSBPauseAnimate = nullptr;
    QToolButton* FSBInvert = nullptr;
};
