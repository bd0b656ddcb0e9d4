#include "TimeTab.h"

#include "Icons.h"
#include "NumberFormat.h"
#include "PanelControls.h"
#include "PanelHost.h"
#include "TimeControl.h"
#include "ToggleLook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

namespace {

QString Q(const std::string& Text) {
    return QString::fromStdString(Text);
}
std::string S(const QString& Text) {
    return Text.toStdString();
}

QString JulianDayText(Extended JD) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.3Lf", static_cast<long double>(JD));
    // snprintf follows LC_NUMERIC already; the separator is set here all the same so the label
    // always agrees with the numbers the user types.
    for (char* c = buf; *c; ++c)
        if (*c != '-' && (*c < '0' || *c > '9')) *c = LocaleDecimalSeparator();
    return "JD " + QString::fromLatin1(buf);
}

} // namespace

TTimeTab::TTimeTab(TPanelHost& Host, QWidget* Parent) : QWidget(Parent), FHost(Host) {
    QWidget* page = this;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 3, 1, 3);
    layout->setSpacing(4);

    FGBTime = new QGroupBox("&Time", page);
    auto* g = new QGridLayout(FGBTime);
    g->setContentsMargins(3, 4, 3, 4);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(3);

    // The step field takes a row of its own, wide enough for a step of 15 significant digits
    // (0.000694444444444 for one minute in days); the unit buttons follow in the next row.
    auto* label2 = new QLabel("Time step:", FGBTime);
    g->addWidget(label2, 0, 0, 1, 6);
    FETimeValue = new QLineEdit(FGBTime);
    g->addWidget(FETimeValue, 1, 0, 1, 6);
    FSBSidYears = MakeSpeedButton("Y", "years", FGBTime, true);
    FSBDays = MakeSpeedButton("D", "days", FGBTime, true);
    FSBHours = MakeSpeedButton("H", "hours", FGBTime, true);
    FSBMinutes = MakeSpeedButton("M", "minutes", FGBTime, true);
    FUnitButtons = new QButtonGroup(this);
    FUnitButtons->setExclusive(true);
    FUnitButtons->addButton(FSBSidYears, tuSiderealYear);
    FUnitButtons->addButton(FSBDays, tuDay);
    FUnitButtons->addButton(FSBHours, tuHour);
    FUnitButtons->addButton(FSBMinutes, tuMinute);
    int col = 2;
    for (QToolButton* b : {FSBSidYears, FSBDays, FSBHours, FSBMinutes}) {
        b->setFixedSize(20, 20);
        g->addWidget(b, 2, col++);
    }
    FSBDays->setChecked(true);
    // A long step wraps before its unit word rather than cutting it off.
    FLTimeStep = new QLabel(FGBTime);
    FLTimeStep->setWordWrap(true);
    g->addWidget(FLTimeStep, 3, 0, 1, 6);

    FSBDateUpDown = new TSpinButton(FGBTime);
    g->addWidget(FSBDateUpDown, 4, 0);
    FEDate = new QLineEdit(FGBTime);
    g->addWidget(FEDate, 4, 1, 1, 4);
    FSBNow = MakeSpeedButton("N", "now", FGBTime);
    FSBNow->setFixedSize(20, 20);
    g->addWidget(FSBNow, 4, 5);

    FETime = new QLineEdit(FGBTime);
    // Wide enough for a time typed as hh:mm:ss (frame and inner margins besides the text); it
    // takes the room under the date's spin button too, so the row keeps within the panel.
    FETime->setMinimumWidth(FETime->fontMetrics().horizontalAdvance("00:00:00") + 12);
    g->addWidget(FETime, 5, 0, 1, 3);
    auto* label1 = new QLabel("UT", FGBTime);
    g->addWidget(label1, 5, 3);
    FSBZero = MakeSpeedButton("Z", "zero time", FGBTime);
    FSBZero->setFixedSize(20, 20);
    g->addWidget(FSBZero, 5, 4);
    FSBRealTime = MakeSpeedButton("R", "real time mode", FGBTime, true);
    FSBRealTime->setFixedSize(20, 20);
    g->addWidget(FSBRealTime, 5, 5);

    FJDLabel = new QLabel("JD", FGBTime);
    g->addWidget(FJDLabel, 6, 0, 1, 6);
    layout->addWidget(FGBTime);

    FGBAnimate = new QGroupBox("&Animate", page);
    // The buttons in a row, the smooth switch under them: side by side they would not fit the panel.
    auto* rows = new QVBoxLayout(FGBAnimate);
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(3);
    auto* a = new QHBoxLayout;
    a->setSpacing(3);
    rows->addLayout(a);
    FSBStartAnimate = MakeSpeedButton("", "start", FGBAnimate, true);
    FSBStartAnimate->setIcon(PictureIcon(TPicture::Play));
    FSBStopAnimate = MakeSpeedButton("", "stop", FGBAnimate);
    FSBStopAnimate->setIcon(PictureIcon(TPicture::Stop));
    FSBPauseAnimate = MakeSpeedButton("", "wait", FGBAnimate, true);
    FSBPauseAnimate->setIcon(PictureIcon(TPicture::Pause));
    FSBInvert = MakeSpeedButton("", "reverse", FGBAnimate, true);
    FSBInvert->setIcon(PictureIcon(TPicture::Reverse));
    for (QToolButton* b : {FSBStartAnimate, FSBStopAnimate, FSBPauseAnimate, FSBInvert}) {
        b->setFixedSize(28, 24);
        a->addWidget(b);
    }
    FCBSmoothAnimation = new QCheckBox("&Smooth", FGBAnimate);
    FCBSmoothAnimation->setToolTip("up to 30 frames a second at the same speed");
    a->addStretch(1);
    rows->addWidget(FCBSmoothAnimation, 0, Qt::AlignLeft);
    layout->addWidget(FGBAnimate);
    layout->addStretch(1);

    for (QToolButton* b : {FSBSidYears, FSBDays, FSBHours, FSBMinutes, FSBRealTime, FSBStartAnimate,
                           FSBPauseAnimate, FSBInvert})
        ShowCheckedStatePlainly(b);

    setTabOrder(FETimeValue, FSBDateUpDown);
    setTabOrder(FSBDateUpDown, FEDate);
    setTabOrder(FEDate, FETime);
    for (QLineEdit* e : {FETimeValue, FEDate, FETime})
        e->installEventFilter(this);

    connect(FSBDateUpDown, &TSpinButton::UpClick, this,
            [this] { FHost.Guarded([this] { SBDateUpDownUpClick(); }); });
    connect(FSBDateUpDown, &TSpinButton::DownClick, this,
            [this] { FHost.Guarded([this] { SBDateUpDownDownClick(); }); });
    connect(FSBNow, &QToolButton::clicked, this, [this] { FHost.Guarded([this] { SBNowClick(); }); });
    connect(FSBZero, &QToolButton::clicked, this, [this] { FHost.Guarded([this] { SBZeroClick(); }); });
    connect(FSBRealTime, &QToolButton::clicked, this,
            [this] { FHost.Guarded([this] { SBRealTimeClick(); }); });
    connect(FUnitButtons, &QButtonGroup::buttonClicked, this,
            [this] { FHost.Guarded([this] { UnitButtonClick(); }); });
    connect(FSBStartAnimate, &QToolButton::clicked, this,
            [this] { FHost.Guarded([this] { SBStartAnimateClick(); }); });
    connect(FSBStopAnimate, &QToolButton::clicked, this,
            [this] { FHost.Guarded([this] { SBStopAnimateClick(); }); });
    connect(FSBPauseAnimate, &QToolButton::clicked, this,
            [this] { FHost.Guarded([this] { SBPauseAnimateClick(); }); });

    FTimer = new QTimer(this);
    FTimer->setInterval(200);
    connect(FTimer, &QTimer::timeout, this, [this] { FHost.Guarded([this] { TimerTimer(); }); });
    FAnimationClock.start();
    connect(FCBSmoothAnimation, &QCheckBox::toggled, this, [this](bool On) { SetSmoothAnimation(On); });
    FRTTimer = new QTimer(this);
    FRTTimer->setInterval(60000);
    connect(FRTTimer, &QTimer::timeout, this, [this] { FHost.Guarded([this] { RTTimerTimer(); }); });
}

void TTimeTab::ShowDateFields(const TCalendarDate& D) {
    FEDate->setText(Q(FormatDateNumeric(D)));
    FETime->setText(Q(FormatTime(D, tfShortHourMinute)));
    FJDLabel->setText(JulianDayText(CalendarToJulianDay(D)));
}

void TTimeTab::UpdateControls() {
    FETimeValue->setText(Q(FormatGeneral(FTimeStep, LocaleDecimalSeparator())));
    if (auto* b = FUnitButtons->button(FTimeUnit)) SetCheckedQuietly(b, true);
    SetCheckedQuietly(FSBRealTime, FRealTime);
    UpdateTimeStepLabel();
}

void TTimeTab::StopClocks() {
    FTimer->stop();
    FRTTimer->stop();
}

void TTimeTab::SetTimeStep(Extended Step, int32_t Unit) {
    FTimeStep = Step;
    FTimeUnit = Unit;
}

void TTimeTab::UpdateTimeStepLabel() {
    FLTimeStep->setText(Q(TimeStepText(FTimeStep, FTimeUnit, LocaleDecimalSeparator())));
}

void TTimeTab::CommitTimeStep() {
    const QString text = FETimeValue->text().trimmed();
    // A number beyond the range of reals (1e5000) reads as infinite: that is a failed conversion.
    if (const auto value = TryStrToFloat(S(text), LocaleDecimalSeparator()); value && std::isfinite(*value))
        FTimeStep = *value;
    FETimeValue->setText(Q(FormatGeneral(FTimeStep, LocaleDecimalSeparator())));
    UpdateTimeStepLabel();
}

void TTimeTab::StepForward() {
    if (const auto j = SteppedJulianDay(CalendarToJulianDay(FHost.Date()), FTimeStep, FTimeUnit, true))
        FHost.ShowDate(JulianDayToCalendar(*j, 0));
}

void TTimeTab::StepBackward() {
    if (const auto j = SteppedJulianDay(CalendarToJulianDay(FHost.Date()), FTimeStep, FTimeUnit, false))
        FHost.ShowDate(JulianDayToCalendar(*j, 0));
}

void TTimeTab::SetRealTime(bool On) {
    FRealTime = On;
    if (On)
        FRTTimer->start();
    else
        FRTTimer->stop();
    SetCheckedQuietly(FSBRealTime, On);
    if (On) FHost.ShowDate(CurrentUT());
}

void TTimeTab::SBDateUpDownUpClick() {
    SetRealTime(false);
    CommitTimeStep();
    StepForward();
    FHost.ShowDate(FHost.Date());
}

void TTimeTab::SBDateUpDownDownClick() {
    SetRealTime(false);
    CommitTimeStep();
    StepBackward();
    FHost.ShowDate(FHost.Date());
}

void TTimeTab::SBNowClick() {
    SetRealTime(false);
    CommitTimeStep();
    FHost.ShowDate(CurrentUT());
}

void TTimeTab::SBZeroClick() {
    SetRealTime(false);
    // On a copy, so that ShowDate can refuse a midnight outside the shown span (the first day with
    // a zone east of Greenwich).
    TCalendarDate midnight = FHost.Date();
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    FHost.ShowDate(midnight);
    FHost.RepaintScene();
}

void TTimeTab::SBRealTimeClick() {
    SetRealTime(FSBRealTime->isChecked());
}

void TTimeTab::UnitButtonClick() {
    CommitTimeStep();
    FTimeUnit = FUnitButtons->checkedId();
    UpdateTimeStepLabel();
}

void TTimeTab::EDateEnter() {
    FEDate->setText(Q(FormatDateNumeric(FHost.Date())));
}

void TTimeTab::EDateExit() {
    SetRealTime(false);
    TCalendarDate work = FHost.Date();
    try {
        ParseDateString(S(FEDate->text()), work);
    } catch (const EDateError&) {
        FEDate->setText(Q(FormatDateNumeric(FHost.Date())));
        return;
    }
    FHost.ShowDate(work);
}

void TTimeTab::ETimeExit() {
    SetRealTime(false);
    TCalendarDate work = FHost.Date();
    try {
        ParseTimeString(S(FETime->text()), work);
    } catch (const EDateError&) {
        FETime->setText(Q(FormatTime(FHost.Date(), tfHourMinuteSecond)));
        return;
    }
    FHost.ShowDate(work);
}

void TTimeTab::ETimeValueExit() {
    CommitTimeStep();
}

void TTimeTab::SetAnimationIdle() {
    FTimer->stop();
    FSBStartAnimate->setEnabled(true);
    SetCheckedQuietly(FSBStartAnimate, false);
    FSBStopAnimate->setEnabled(false);
    SetCheckedQuietly(FSBPauseAnimate, false);
    FSBPauseAnimate->setEnabled(false);
    SetCheckedQuietly(FSBInvert, false);
    FSBInvert->setEnabled(false);
}

void TTimeTab::StartAnimation() {
    FAnimationStart = FHost.Date();
    // Shown by the first step. The date never leaves the shown span, not even for that moment.
    TCalendarDate midnight = FHost.Date();
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    if (IsShownJulianDay(CalendarToJulianDay(midnight))) FHost.SetDateUnshown(midnight);
    FTimer->start();
}

void TTimeTab::StopAnimation() {
    FTimer->stop();
    FHost.ShowDate(FAnimationStart);
}

void TTimeTab::SBStartAnimateClick() {
    SetRealTime(false);
    StartAnimation();
    SetCheckedQuietly(FSBStartAnimate, true);
    FSBStartAnimate->setEnabled(false);
    FSBStopAnimate->setEnabled(true);
    FSBPauseAnimate->setEnabled(true);
    SetCheckedQuietly(FSBPauseAnimate, false);
    FSBInvert->setEnabled(true);
}

void TTimeTab::SBStopAnimateClick() {
    StopAnimation();
    SetAnimationIdle();
}

void TTimeTab::SBPauseAnimateClick() {
    SetRealTime(false);
    if (FSBPauseAnimate->isChecked())
        FTimer->stop();
    else
        FTimer->start();
}

void TTimeTab::TimerTimer() {
    if (FSmoothAnimation) {
        SmoothAnimationFrame();
        return;
    }
    if (FSBInvert->isChecked())
        SBDateUpDownDownClick();
    else
        SBDateUpDownUpClick();
}

void TTimeTab::SetSmoothAnimation(bool On) {
    FSmoothAnimation = On;
    SetCheckedQuietly(FCBSmoothAnimation, On);
    const bool running = FTimer->isActive();
    FTimer->setInterval(On ? 1 : TFramePacer::TickMs);
    if (running) FTimer->start();
}

// A frame of the smooth animation: what a tick does (real time off, the step committed, the date
// stepped and shown), with the share of the step that the frames since the last one make.
void TTimeTab::SmoothAnimationFrame() {
    if (const int frames = FFramePacer.Advance(double(FAnimationClock.nsecsElapsed()) / 1e6)) {
        SetRealTime(false);
        CommitTimeStep();
        // A date set since the last frame (typed, Now, Zero, the start) is taken up.
        const Extended shown = CalendarToJulianDay(FHost.Date());
        if (std::fabs(shown - FSmoothJulianDay) > 1.0L / 86400) FSmoothJulianDay = shown;
        if (const auto j = SteppedJulianDay(FSmoothJulianDay, FTimeStep * frames / TFramePacer::FramesPerTick,
                                            FTimeUnit, !FSBInvert->isChecked())) {
            FSmoothJulianDay = *j;
            FHost.ShowDate(JulianDayToCalendar(*j, 0));
        }
    }
    // The next frame at its time; a Stop or Pause during this one (behind a message box) stays.
    if (FTimer->isActive())
        FTimer->start(FFramePacer.MsToNextFrame(double(FAnimationClock.nsecsElapsed()) / 1e6));
}

void TTimeTab::RTTimerTimer() {
    FHost.ShowDate(CurrentUT());
}

bool TTimeTab::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Entering or leaving an edit from or for another control counts; switching windows or
        // closing a popup menu does not (a date half typed survives a look at another window).
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (Event->type() == QEvent::FocusIn) {
            if (Watched == FEDate) FHost.Guarded([this] { EDateEnter(); });
            break;
        }
        if (Watched == FEDate) FHost.Guarded([this] { EDateExit(); });
        if (Watched == FETime) FHost.Guarded([this] { ETimeExit(); });
        if (Watched == FETimeValue) FHost.Guarded([this] { ETimeValueExit(); });
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
        if (Watched == FEDate)
            FHost.Guarded([this] { EDateExit(); });
        else if (Watched == FETime)
            FHost.Guarded([this] { ETimeExit(); });
        else if (Watched == FETimeValue)
            FHost.Guarded([this] { ETimeValueExit(); });
        else
            break;
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}
