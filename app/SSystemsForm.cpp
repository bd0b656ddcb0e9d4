#include "SSystemsForm.h"

#include "AsterForm.h"
#include "DescriptionForm.h"
#include "Dialogs.h"
#include "Files.h"
#include "Icons.h"
#include "InfoBoxes.h"
#include "IniFile.h"
#include "KeyPreview.h"
#include "MonitorForm.h"
#include "NumberFormat.h"
#include "QtCanvas.h"
#include "SessionEnd.h"
#include "TimeControl.h"
#include "ToggleLook.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QProxyStyle>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSlider>
#include <QStandardPaths>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>
#include <system_error>

namespace {

const char* const SceneFilter = "orbit files (*.orb);;all files (*.*)";
constexpr int ControlPanelWidth = 156;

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

QToolButton* MakeSpeedButton(const QString& Caption, const QString& Hint, QWidget* Parent,
                             bool Toggle = false) {
    auto* b = new QToolButton(Parent);
    b->setText(Caption);
    b->setToolTip(Hint);
    b->setCheckable(Toggle);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// The control panel holds many small controls in 156 pixels: smaller check marks and radio
// buttons and tight rows keep every tab whole at the window's design size.
class TCompactStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override {
        switch (Metric) {
        case PM_IndicatorWidth:
        case PM_IndicatorHeight:
        case PM_ExclusiveIndicatorWidth:
        case PM_ExclusiveIndicatorHeight:
            return 12;
        case PM_CheckBoxLabelSpacing:
        case PM_RadioButtonLabelSpacing:
            return 3;
        default:
            return QProxyStyle::pixelMetric(Metric, Option, Widget);
        }
    }
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override {
        QSize s = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
        if ((Type == CT_CheckBox || Type == CT_RadioButton) && Widget)
            s.setHeight(std::max(Widget->fontMetrics().height(), 12) + 2);
        return s;
    }
};

bool IsWritableDir(const QString& Dir) {
    QFileInfo info(Dir);
    if (!info.isDir() || !info.isWritable()) return false;
    // The permission bits may say yes on a read-only mount; try it.
    QFile probe(QDir(Dir).filePath(".solvista-write-test"));
    if (!probe.open(QIODevice::WriteOnly)) return false;
    probe.close();
    probe.remove();
    return true;
}

// Settings and the last scene beside the program while its folder is writable (a build tree);
// in an installation the settings go to the user's configuration folder and the last scene to
// the user's data folder.
QString ResolveUserDir(const QString& ProgramDir, QStandardPaths::StandardLocation Kind) {
    if (IsWritableDir(ProgramDir)) return ProgramDir;
    const QString dir = QDir(QStandardPaths::writableLocation(Kind)).filePath("solvista");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Small controls

TColorSwatch::TColorSwatch(int Width, int Height, QWidget* Parent) : QFrame(Parent) {
    setFixedSize(Width, Height);
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void TColorSwatch::SetColor(TColor Color) {
    if (Color == FColor) return;
    FColor = Color;
    update();
}

void TColorSwatch::mousePressEvent(QMouseEvent* Event) {
    QFrame::mousePressEvent(Event);
    emit MouseDown();
}

void TColorSwatch::paintEvent(QPaintEvent* Event) {
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(FColor));
    }
    QFrame::paintEvent(Event);
}

TSpinButton::TSpinButton(QWidget* Parent) : QWidget(Parent) {
    setToolTip("time forward / backward");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    for (auto* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        b->setIconSize(QSize(10, 8));
        b->setToolTip(toolTip());
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    UpButton->setIcon(PictureIcon(TPicture::ArrowUp));
    DownButton->setIcon(PictureIcon(TPicture::ArrowDown));
    setFocusPolicy(Qt::TabFocus);
    connect(UpButton, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(DownButton, &QToolButton::clicked, this, &TSpinButton::DownClick);
}

TPaintBox::TPaintBox(TSolarSystemForm& Form, QWidget* Parent) : QWidget(Parent), FForm(Form) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
}

TPaintBox::~TPaintBox() {
    FCanvas.reset();
    if (FPainter) FPainter->end();
}

void TPaintBox::DrawOnImage() {
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (FImage.size() != QSize(w, h) || !FCanvas) {
        // A new image for the new size: the component draws on it before the old canvas goes, so
        // its last canvas never points to a freed one.
        QImage image = NewSceneImage(w, h);
        auto painter = std::make_unique<QPainter>(&image);
        painter->setFont(font());
        auto canvas = std::make_unique<TQtCanvas>(*painter);
        FForm.SolarSystem->Draw(canvas.get(), 0, 0, w, h, 0, 2);
        FCanvas.reset();
        if (FPainter) FPainter->end();
        // The painter keeps drawing on the image object it was begun on, so the image is moved in
        // by swapping the painter's device: end and begin again on the member.
        painter->end();
        FImage = image;
        FPainter = std::make_unique<QPainter>(&FImage);
        FPainter->setFont(font());
        FCanvas = std::make_unique<TQtCanvas>(*FPainter);
    }
    FForm.SolarSystem->Draw(FCanvas.get(), 0, 0, w, h, 0, 2);
}

void TPaintBox::DrawScene() {
    GuardedDraw();
    update();
}

void TPaintBox::paintEvent(QPaintEvent*) {
    GuardedDraw();
    QPainter p(this);
    p.drawImage(0, 0, FImage);
}

void TPaintBox::GuardedDraw() {
    // An exception must not leave a paint event (Qt would end the program): what was drawn stays,
    // the failure is logged once.
    try {
        DrawOnImage();
    } catch (const std::exception& e) {
        LogOnce(e.what());
    } catch (...) {
        LogOnce("unknown exception");
    }
}

void TPaintBox::LogOnce(const std::string& What) {
    if (What == FLastFailure) return;
    FLastFailure = What;
    std::fprintf(stderr, "solvista: drawing failed: %s\n", What.c_str());
}

// ------------------------------------------------------------------------------------------------
// Creation

void SetCheckedQuietly(QAbstractButton* B, bool On) {
    const bool blocked = B->blockSignals(true);
    B->setChecked(On);
    B->blockSignals(blocked);
}

void TSolarSystemForm::Guarded(const std::function<void()>& Handler) {
    // Timers go on ticking while an error box is open: one box at a time, the others are logged.
    static bool boxOpen = false;
    auto report = [this](const QString& Text) {
        if (boxOpen || SessionEnding()) {
            std::fprintf(stderr, "solvista: %s\n", Text.toLocal8Bit().constData());
            return;
        }
        boxOpen = true;
        FDialogs->ShowError(this, Text);
        boxOpen = false;
    };
    try {
        Handler();
    } catch (const std::exception& e) {
        report(Q(e.what()));
    } catch (...) {
        report("Unknown error");
    }
}

TSolarSystemForm::TSolarSystemForm(const TFormOptions& Options, QWidget* Parent)
    : QWidget(Parent), FOptions(Options), FDialogs(Options.Dialogs) {
    static TQtDialogs qtDialogs;
    if (!FDialogs) FDialogs = &qtDialogs;
    FProgramDir = Options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : Options.ProgramDir;
    FUserDir = Options.UserDir.isEmpty() ? ResolveUserDir(FProgramDir, QStandardPaths::GenericConfigLocation)
                                         : Options.UserDir;
    FSceneDir = !Options.SceneDir.isEmpty() ? Options.SceneDir
                : !Options.UserDir.isEmpty()
                    ? Options.UserDir
                    : ResolveUserDir(FProgramDir, QStandardPaths::GenericDataLocation);

    SolarSystem = std::make_unique<TSolarSystem>();
    FDate = SolarSystem->Date();
    AsterForm = new TAsterForm(*FDialogs, this);

    setWindowIcon(ProgramIcon());
    setWindowTitle("Solvista");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setMinimumSize(674, 550);
    resize(744, 631);
    move(508, 260);

    CreateActions();
    CreateControlPanel();
    CreateDescriptionForm();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PaintBox = new TPaintBox(*this, this);
    layout->addWidget(PaintBox, 1);
    layout->addWidget(ControlPanel, 0);
    for (QWidget* w : std::initializer_list<QWidget*>{PaintBox, ControlPanel, PageControl}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    CreateMonitor();

    Timer = new QTimer(this);
    Timer->setInterval(200);
    connect(Timer, &QTimer::timeout, this, [this] { Guarded([this] { TimerTimer(); }); });
    RTTimer = new QTimer(this);
    RTTimer->setInterval(60000);
    connect(RTTimer, &QTimer::timeout, this, [this] { Guarded([this] { RTTimerTimer(); }); });

    TKeyPreview::Install(*this); // the window's shortcuts act in its edits too
    // "Show all objects" needs an open table, whoever opened or switched it.
    connect(AsterForm, &TAsterForm::TableSwitched, this,
            [this] { SBAllObjects->setEnabled(AsterForm->Table.Active() || AllObjectsLoading()); });

    // The creation handler proper.
    setAcceptDrops(true);
    FIniFileName = QDir(FUserDir).filePath("sv.ini");
    FBitmapPath = QDir(FProgramDir).absolutePath() + "/";
    FBitmapSize = 500;
    Guarded([this] { ShowDate(SolarSystem->Date()); });
    FTimeStep = 1;
    FTimeUnit = tuDay;
    FRealTime = false;
    Guarded([this] { ReadSettings(); });

    std::vector<std::string> params;
    for (const QString& p : Options.Parameters)
        params.push_back(S(p));
    const TStartArguments args = ParseStartArguments(params, LocaleDecimalSeparator());
    const QString sceneName =
        args.SceneFileName.empty() ? QDir(FSceneDir).filePath("last.orb") : Q(args.SceneFileName);
    Guarded([&] {
        try {
            LoadScene(sceneName);
        } catch (const ESceneOpenError& e) {
            // No last scene at all is the first start: it opens the template without a word. A
            // last scene that is there but cannot be read, or a scene named on the command line,
            // is reported, and the window runs on with the defaults.
            const bool firstStart = args.SceneFileName.empty() && !QFileInfo(sceneName).exists() &&
                                    !QFileInfo(sceneName).isSymLink();
            if (!firstStart) {
                FDialogs->ShowError(this, Q(e.what()));
                return;
            }
            try {
                ActLoadTemplateExecute();
            } catch (const ESceneOpenError& t) {
                FDialogs->ShowError(this, Q(t.what()));
                return;
            }
        }
        if (args.JulianDay) {
            SolarSystem->SetDate(JulianDayToCalendar(*args.JulianDay, LocalZoneMinutes));
            ShowDate(SolarSystem->Date());
            UpdateControls();
        }
    });
    SetAnimationIdle();
}

TSolarSystemForm::~TSolarSystemForm() {
    Timer->stop();
    RTTimer->stop();
    FormDestroy();
    delete MonitorForm; // before the component it shows
}

void TSolarSystemForm::FormDestroy() {
    if (FDestroyed) return;
    FDestroyed = true;
    Guarded([this] { WriteSettings(); });
    Guarded([this] { SaveScene(QDir(FSceneDir).filePath("last.orb")); });
}

void TSolarSystemForm::CreateActions() {
    auto make = [this](const QString& Caption, const QString& Hint, const QKeySequence& Key,
                       TPicture* Picture) {
        auto* a = new QAction(Caption, this);
        a->setToolTip(Hint.isEmpty() ? QString() : Hint);
        a->setStatusTip(Hint);
        if (!Key.isEmpty()) a->setShortcut(Key);
        if (Picture) a->setIcon(PictureIcon(*Picture));
        addAction(a); // window-wide shortcuts
        return a;
    };
    TPicture open = TPicture::Open, save = TPicture::Save, print = TPicture::Print, bitmap = TPicture::Bitmap,
             about = TPicture::About, exit = TPicture::Exit;
    ActOpen = make("&Open file", "open file", QKeySequence(Qt::CTRL | Qt::Key_O), &open);
    ActSave = make("&Save file", "save file", QKeySequence(Qt::CTRL | Qt::Key_S), &save);
    ActPrint = make("&Print", "print the current plot", QKeySequence(Qt::CTRL | Qt::Key_P), &print);
    ActSaveAsBitmap = make("Save &as bitmap", "save the current plot as a bitmap file", {}, &bitmap);
    ActAbout = make("A&bout", "about this program", {}, &about);
    ActExit = make("E&xit", "exit program", {}, &exit);
    ActNextTab = make("", "", QKeySequence(Qt::SHIFT | Qt::Key_Tab), nullptr);
    ActZoomIn = make("", "", QKeySequence(Qt::ALT | Qt::Key_Up), nullptr);
    ActZoomOut = make("", "", QKeySequence(Qt::ALT | Qt::Key_Down), nullptr);
    ActRotZ0 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Right), nullptr);
    ActRotZ1 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Left), nullptr);
    ActRotX0 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Up), nullptr);
    ActRotX1 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Down), nullptr);
    ActLoadTemplate = make("Load &template file", "load template file (template.orb)",
                           QKeySequence(Qt::CTRL | Qt::Key_T), nullptr);

    connect(ActOpen, &QAction::triggered, this, [this] { Guarded([this] { ActOpenExecute(); }); });
    connect(ActSave, &QAction::triggered, this, [this] { Guarded([this] { ActSaveExecute(); }); });
    connect(ActAbout, &QAction::triggered, this, [this] { Guarded([this] { ActAboutExecute(); }); });
    connect(ActExit, &QAction::triggered, this, &QWidget::close);
    connect(ActNextTab, &QAction::triggered, this, [this] { Guarded([this] { ActNextTabExecute(); }); });
    connect(ActLoadTemplate, &QAction::triggered, this,
            [this] { Guarded([this] { ActLoadTemplateExecute(); }); });
    connect(ActPrint, &QAction::triggered, this, [this] { Guarded([this] { ActPrintExecute(); }); });
    connect(ActSaveAsBitmap, &QAction::triggered, this,
            [this] { Guarded([this] { ActSaveAsBitmapExecute(); }); });

    PopupMenu = new QMenu(this);
    PopupMenu->addAction(ActOpen);
    PopupMenu->addAction(ActSave);
    PopupMenu->addAction(ActPrint);
    PopupMenu->addAction(ActSaveAsBitmap);
    PopupMenu->addAction(ActLoadTemplate);
    PopupMenu->addSeparator();
    PopupMenu->addAction(ActAbout);
}

void TSolarSystemForm::CreateControlPanel() {
    ControlPanel = new QFrame(this);
    ControlPanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ControlPanel->setLineWidth(1);
    ControlPanel->setFixedWidth(ControlPanelWidth);
    ControlPanel->setAutoFillBackground(true);
    // The window is black behind the scene; the panel keeps the desktop's colours (set role by role,
    // since a palette only passes on the roles set in it).
    QPalette panelPalette = palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        panelPalette.setColor(role, QApplication::palette().color(role));
    ControlPanel->setPalette(panelPalette);
    QFont f = ControlPanel->font();
    f.setPixelSize(10);
    ControlPanel->setFont(f);

    auto* layout = new QVBoxLayout(ControlPanel);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    ToolBar = new QToolBar(ControlPanel);
    ToolBar->setMovable(false);
    ToolBar->setFloatable(false);
    ToolBar->setIconSize(QSize(16, 16));
    ToolBar->setContentsMargins(0, 0, 0, 0);
    ToolBar->layout()->setSpacing(0);
    ToolBar->setFixedHeight(23 + 2);
    ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : {ActOpen, ActSave, ActPrint, ActSaveAsBitmap, ActAbout, ActExit}) {
        ToolBar->addAction(a);
        if (QWidget* b = ToolBar->widgetForAction(a)) b->setFixedSize(23, 23);
    }
    layout->addWidget(ToolBar);

    PageControl = new QTabWidget(ControlPanel);
    PageControl->setUsesScrollButtons(false);
    PageControl->tabBar()->setMouseTracking(true); // hot tracking
    TSTime = CreateTimeTab();
    TSView = CreateViewTab();
    TSObjects = CreateObjectsTab();
    // A window made small scrolls a tab rather than squeezing its controls into each other.
    auto scrolled = [this](QWidget* Page) {
        auto* area = new QScrollArea(PageControl);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(Page);
        return area;
    };
    PageControl->addTab(scrolled(TSTime), "&Time");
    PageControl->addTab(scrolled(TSView), "&View");
    PageControl->addTab(scrolled(TSObjects), "&Objects");
    PageControl->setCurrentIndex(1);
    layout->addWidget(PageControl, 1);

    auto* style = new TCompactStyle(QApplication::style()->name());
    style->setParent(this);
    for (auto* w : PageControl->findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) w->setStyle(style);
}

QWidget* TSolarSystemForm::CreateTimeTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 3, 1, 3);
    layout->setSpacing(4);

    GBTime = new QGroupBox("&Time", page);
    auto* g = new QGridLayout(GBTime);
    g->setContentsMargins(3, 4, 3, 4);
    g->setHorizontalSpacing(2);
    g->setVerticalSpacing(3);

    // The step field takes a row of its own, wide enough for a step of 15 significant digits
    // (0.000694444444444 for one minute in days); the unit buttons follow in the next row.
    Label2 = new QLabel("Time step:", GBTime);
    g->addWidget(Label2, 0, 0, 1, 6);
    ETimeValue = new QLineEdit(GBTime);
    g->addWidget(ETimeValue, 1, 0, 1, 6);
    SBSidYears = MakeSpeedButton("Y", "years", GBTime, true);
    SBDays = MakeSpeedButton("D", "days", GBTime, true);
    SBHours = MakeSpeedButton("H", "hours", GBTime, true);
    SBMinutes = MakeSpeedButton("M", "minutes", GBTime, true);
    UnitButtons = new QButtonGroup(this);
    UnitButtons->setExclusive(true);
    UnitButtons->addButton(SBSidYears, tuSiderealYear);
    UnitButtons->addButton(SBDays, tuDay);
    UnitButtons->addButton(SBHours, tuHour);
    UnitButtons->addButton(SBMinutes, tuMinute);
    int col = 2;
    for (QToolButton* b : {SBSidYears, SBDays, SBHours, SBMinutes}) {
        b->setFixedSize(20, 20);
        g->addWidget(b, 2, col++);
    }
    SBDays->setChecked(true);
    // A long step wraps before its unit word rather than cutting it off.
    LTimeStep = new QLabel(GBTime);
    LTimeStep->setWordWrap(true);
    g->addWidget(LTimeStep, 3, 0, 1, 6);

    SBDateUpDown = new TSpinButton(GBTime);
    g->addWidget(SBDateUpDown, 4, 0);
    EDate = new QLineEdit(GBTime);
    g->addWidget(EDate, 4, 1, 1, 4);
    SBNow = MakeSpeedButton("N", "now", GBTime);
    SBNow->setFixedSize(20, 20);
    g->addWidget(SBNow, 4, 5);

    ETime = new QLineEdit(GBTime);
    // Wide enough for a time typed as hh:mm:ss (frame and inner margins besides the text); it
    // takes the room under the date's spin button too, so the row keeps within the panel.
    ETime->setMinimumWidth(ETime->fontMetrics().horizontalAdvance("00:00:00") + 12);
    g->addWidget(ETime, 5, 0, 1, 3);
    Label1 = new QLabel("UT", GBTime);
    g->addWidget(Label1, 5, 3);
    SBZero = MakeSpeedButton("Z", "zero time", GBTime);
    SBZero->setFixedSize(20, 20);
    g->addWidget(SBZero, 5, 4);
    SBRealTime = MakeSpeedButton("R", "real time mode", GBTime, true);
    SBRealTime->setFixedSize(20, 20);
    g->addWidget(SBRealTime, 5, 5);

    JDLabel = new QLabel("JD", GBTime);
    g->addWidget(JDLabel, 6, 0, 1, 6);
    layout->addWidget(GBTime);

    GBAnimate = new QGroupBox("&Animate", page);
    auto* a = new QHBoxLayout(GBAnimate);
    a->setContentsMargins(4, 4, 4, 4);
    a->setSpacing(3);
    SBStartAnimate = MakeSpeedButton("", "start", GBAnimate, true);
    SBStartAnimate->setIcon(PictureIcon(TPicture::Play));
    SBStopAnimate = MakeSpeedButton("", "stop", GBAnimate);
    SBStopAnimate->setIcon(PictureIcon(TPicture::Stop));
    SBPauseAnimate = MakeSpeedButton("", "wait", GBAnimate, true);
    SBPauseAnimate->setIcon(PictureIcon(TPicture::Pause));
    SBInvert = MakeSpeedButton("", "reverse", GBAnimate, true);
    SBInvert->setIcon(PictureIcon(TPicture::Reverse));
    for (QToolButton* b : {SBStartAnimate, SBStopAnimate, SBPauseAnimate, SBInvert}) {
        b->setFixedSize(28, 24);
        a->addWidget(b);
    }
    layout->addWidget(GBAnimate);
    layout->addStretch(1);

    for (QToolButton* b :
         {SBSidYears, SBDays, SBHours, SBMinutes, SBRealTime, SBStartAnimate, SBPauseAnimate, SBInvert})
        ShowCheckedStatePlainly(b);

    setTabOrder(ETimeValue, SBDateUpDown);
    setTabOrder(SBDateUpDown, EDate);
    setTabOrder(EDate, ETime);
    for (QLineEdit* e : {ETimeValue, EDate, ETime})
        e->installEventFilter(this);

    connect(SBDateUpDown, &TSpinButton::UpClick, this,
            [this] { Guarded([this] { SBDateUpDownUpClick(); }); });
    connect(SBDateUpDown, &TSpinButton::DownClick, this,
            [this] { Guarded([this] { SBDateUpDownDownClick(); }); });
    connect(SBNow, &QToolButton::clicked, this, [this] { Guarded([this] { SBNowClick(); }); });
    connect(SBZero, &QToolButton::clicked, this, [this] { Guarded([this] { SBZeroClick(); }); });
    connect(SBRealTime, &QToolButton::clicked, this, [this] { Guarded([this] { SBRealTimeClick(); }); });
    connect(UnitButtons, &QButtonGroup::buttonClicked, this,
            [this] { Guarded([this] { UnitButtonClick(); }); });
    connect(SBStartAnimate, &QToolButton::clicked, this,
            [this] { Guarded([this] { SBStartAnimateClick(); }); });
    connect(SBStopAnimate, &QToolButton::clicked, this,
            [this] { Guarded([this] { SBStopAnimateClick(); }); });
    connect(SBPauseAnimate, &QToolButton::clicked, this,
            [this] { Guarded([this] { SBPauseAnimateClick(); }); });
    return page;
}

QWidget* TSolarSystemForm::CreateViewTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 2, 1, 2);
    layout->setSpacing(0);
    auto tight = [](QLayout* l) {
        l->setContentsMargins(2, 0, 2, 1);
        l->setSpacing(0);
    };

    GBGrid = new QGroupBox("&Grid", page);
    auto* grid = new QGridLayout(GBGrid);
    tight(grid);
    RBNone = new QRadioButton("None", GBGrid);
    RBRectangular = new QRadioButton("Rect.", GBGrid);
    RBRadial = new QRadioButton("Radial", GBGrid);
    GridButtons = new QButtonGroup(this);
    GridButtons->addButton(RBNone, 0);
    GridButtons->addButton(RBRadial, 1);
    GridButtons->addButton(RBRectangular, 2);
    grid->addWidget(RBNone, 0, 0);
    grid->addWidget(RBRectangular, 0, 1);
    grid->addWidget(RBRadial, 1, 0);
    ShpGrid = new TColorSwatch(60, 11, GBGrid);
    grid->addWidget(ShpGrid, 1, 1);
    layout->addWidget(GBGrid);

    GBView = new QGroupBox("&view", page);
    auto* view = new QGridLayout(GBView);
    tight(view);
    RBXY = new QRadioButton("X-Y-Pl.", GBView);
    RBXZ = new QRadioButton("X-Z-Pl.", GBView);
    RBZY = new QRadioButton("Z-Y-Pl.", GBView);
    RB3D = new QRadioButton("3D", GBView);
    PlaneButtons = new QButtonGroup(this);
    PlaneButtons->addButton(RBXY, 0);
    PlaneButtons->addButton(RBXZ, 1);
    PlaneButtons->addButton(RBZY, 2);
    PlaneButtons->addButton(RB3D, 3);
    view->addWidget(RBXY, 0, 0);
    view->addWidget(RBXZ, 0, 1);
    view->addWidget(RBZY, 1, 0);
    view->addWidget(RB3D, 1, 1);
    layout->addWidget(GBView);

    GBShow = new QGroupBox("&show", page);
    auto* show = new QGridLayout(GBShow);
    tight(show);
    CBShowNames = new QCheckBox("&Names", GBShow);
    CBShowOrbits = new QCheckBox("&Orbits", GBShow);
    CBShowAxes = new QCheckBox("&Axes", GBShow);
    CBShowRotation = new QCheckBox("&Rot. direction", GBShow);
    CBShowPerpendiculars = new QCheckBox("Perpendiculars", GBShow);
    CBShowApsides = new QCheckBox("Ap&sides", GBShow);
    CBShowLinesOfNodes = new QCheckBox("L&ines of nodes", GBShow);
    CBShowDirections = new QCheckBox("User def. lines", GBShow);
    ShpAxes = new TColorSwatch(37, 27, GBShow);
    ShpPerpendiculars = new TColorSwatch(37, 11, GBShow);
    SBLines = MakeSpeedButton(":::", "", GBShow);
    SBLines->setFixedSize(22, 16);
    show->addWidget(CBShowNames, 0, 0);
    show->addWidget(CBShowOrbits, 1, 0);
    show->addWidget(CBShowAxes, 2, 0);
    show->addWidget(ShpAxes, 2, 1, 2, 1, Qt::AlignRight | Qt::AlignVCenter);
    show->addWidget(CBShowRotation, 3, 0);
    show->addWidget(CBShowPerpendiculars, 4, 0);
    show->addWidget(ShpPerpendiculars, 4, 1, Qt::AlignRight);
    show->addWidget(CBShowApsides, 5, 0);
    show->addWidget(CBShowLinesOfNodes, 6, 0);
    show->addWidget(CBShowDirections, 7, 0);
    show->addWidget(SBLines, 7, 1, Qt::AlignRight);
    layout->addWidget(GBShow);

    GBBackground = new QGroupBox("&Background color", page);
    auto* bg = new QHBoxLayout(GBBackground);
    tight(bg);
    ShpBackground = new TColorSwatch(133, 11, GBBackground);
    ShpBackground->setMinimumWidth(60);
    ShpBackground->setMaximumWidth(133);
    bg->addWidget(ShpBackground);
    layout->addWidget(GBBackground);

    GroupBox1 = new QGroupBox("&Center to object", page);
    auto* centre = new QHBoxLayout(GroupBox1);
    tight(centre);
    CBCenterObject = new QComboBox(GroupBox1);
    CBCenterObject->addItems(
        {"Sun", "Mercury", "Venus", "Earth", "Mars", "Jupiter", "Saturn", "Uranus", "Neptune", "Pluto"});
    CBCenterObject->setMaxVisibleItems(10);
    centre->addWidget(CBCenterObject);
    layout->addWidget(GroupBox1);

    GBDimension = new QGroupBox("&Dimension", page);
    auto* dim = new QHBoxLayout(GBDimension);
    tight(dim);
    TBDim = new QSlider(Qt::Horizontal, GBDimension);
    TBDim->setRange(1, 150);
    TBDim->setPageStep(1);
    TBDim->setTickInterval(8);
    TBDim->setTickPosition(QSlider::TicksBelow);
    TBDim->setFixedHeight(22);
    TBDim->setValue(16);
    dim->addWidget(TBDim);
    layout->addWidget(GBDimension);

    GBRotate = new QGroupBox("&Rotate", page);
    auto* rot = new QVBoxLayout(GBRotate);
    tight(rot);
    TBRotX = new QSlider(Qt::Horizontal, GBRotate);
    TBRotX->setRange(0, 180);
    TBRotX->setPageStep(1);
    TBRotX->setTickInterval(15);
    TBRotX->setTickPosition(QSlider::TicksBelow);
    TBRotX->setFixedHeight(22);
    TBRotZ = new QSlider(Qt::Horizontal, GBRotate);
    TBRotZ->setRange(-180, 180);
    TBRotZ->setPageStep(1);
    TBRotZ->setTickInterval(30);
    TBRotZ->setTickPosition(QSlider::TicksBelow);
    TBRotZ->setFixedHeight(22);
    rot->addWidget(TBRotX);
    rot->addWidget(TBRotZ);
    layout->addWidget(GBRotate);

    GBWindows = new QGroupBox("&Windows", page);
    auto* win = new QGridLayout(GBWindows);
    tight(win);
    SBDescription = MakeSpeedButton("Description", "view file description", GBWindows, true);
    CBDescriptionStayOnTop = new QCheckBox("Stay on top", GBWindows);
    SBMonitor = MakeSpeedButton("Monitor", "view monitor", GBWindows, true);
    CBMonitorStayOnTop = new QCheckBox("Stay on top", GBWindows);
    // A button and its switch beside it do not fit the panel's width with the captions whole:
    // each switch goes under its button. One size for both buttons, enough for the longer caption.
    const QSize windowButton = QSize(56, 19).expandedTo(SBDescription->sizeHint());
    SBDescription->setFixedSize(windowButton);
    SBMonitor->setFixedSize(windowButton);
    win->addWidget(SBDescription, 0, 0, 1, 2, Qt::AlignLeft);
    win->addWidget(CBDescriptionStayOnTop, 1, 1);
    win->addWidget(SBMonitor, 2, 0, 1, 2, Qt::AlignLeft);
    win->addWidget(CBMonitorStayOnTop, 3, 1);
    win->setColumnMinimumWidth(0, 10);
    win->setColumnStretch(1, 1);
    layout->addWidget(GBWindows);
    layout->addStretch(1);
    ConnectViewTab();
    return page;
}

QWidget* TSolarSystemForm::CreateObjectsTab() {
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(1, 3, 1, 3);
    layout->setSpacing(3);
    auto tight = [](QLayout* l) {
        l->setContentsMargins(2, 1, 2, 1);
        l->setSpacing(1);
    };

    GBSun = new QGroupBox(page);
    auto* sun = new QHBoxLayout(GBSun);
    tight(sun);
    CBSun = new QCheckBox("Sun", GBSun);
    ShSun = new TColorSwatch(55, 11, GBSun);
    sun->addWidget(CBSun);
    sun->addWidget(ShSun, 0, Qt::AlignRight);
    layout->addWidget(GBSun);

    GBPlanets = new QGroupBox("&Planets", page);
    auto* planets = new QGridLayout(GBPlanets);
    tight(planets);
    const char* names[9] = {"Mercury", "Venus",  "Earth",   "Mars", "Jupiter",
                            "Saturn",  "Uranus", "Neptune", "Pluto"};
    const int bodies[9] = {1, 2, 0, 3, 4, 5, 6, 7, 8};
    for (int row = 0; row < 9; ++row) {
        const int body = bodies[row];
        PlanetBoxes[body] = new QCheckBox(names[row], GBPlanets);
        PlanetSwatches[body] = new TColorSwatch(55, 11, GBPlanets);
        planets->addWidget(PlanetBoxes[body], row, 0);
        planets->addWidget(PlanetSwatches[body], row, 1, Qt::AlignRight);
    }
    CBMercury = PlanetBoxes[1], CBVenus = PlanetBoxes[2], CBEarth = PlanetBoxes[0], CBMars = PlanetBoxes[3];
    CBJupiter = PlanetBoxes[4], CBSaturn = PlanetBoxes[5], CBUranus = PlanetBoxes[6],
    CBNeptune = PlanetBoxes[7];
    CBPluto = PlanetBoxes[8];
    SHMercury = PlanetSwatches[1], ShVenus = PlanetSwatches[2], SHEarth = PlanetSwatches[0],
    SHMars = PlanetSwatches[3];
    SHJupiter = PlanetSwatches[4], ShSaturn = PlanetSwatches[5], ShUranus = PlanetSwatches[6];
    ShNeptune = PlanetSwatches[7], ShPluto = PlanetSwatches[8];
    auto* sats = new QHBoxLayout;
    CBSatellites = new QCheckBox("Satellites", GBPlanets);
    ShSatellites = new TColorSwatch(25, 11, GBPlanets);
    SBShowSatellites = MakeSpeedButton(":::", "", GBPlanets);
    SBShowSatellites->setFixedSize(22, 16);
    sats->addWidget(CBSatellites);
    sats->addWidget(ShSatellites);
    sats->addWidget(SBShowSatellites);
    planets->addLayout(sats, 9, 0, 1, 2);
    auto* all = new QHBoxLayout;
    SBSelAll = MakeSpeedButton("All", "", GBPlanets);
    SBDeselAll = MakeSpeedButton("None", "", GBPlanets);
    all->addWidget(SBSelAll);
    all->addWidget(SBDeselAll);
    planets->addLayout(all, 10, 0, 1, 2);
    layout->addWidget(GBPlanets);

    GBOtherObjects = new QGroupBox("&Other objects", page);
    auto* other = new QGridLayout(GBOtherObjects);
    tight(other);
    ObjectsListBox = new QListWidget(GBOtherObjects);
    ObjectsListBox->setMinimumHeight(70);
    other->addWidget(ObjectsListBox, 0, 0, 1, 3);
    SBAddObject = MakeSpeedButton("Add", "", GBOtherObjects);
    SBRemoveObject = MakeSpeedButton("Rem.", "", GBOtherObjects);
    SBClearObjects = MakeSpeedButton("Clear", "", GBOtherObjects);
    other->addWidget(SBAddObject, 1, 0);
    other->addWidget(SBRemoveObject, 1, 1);
    other->addWidget(SBClearObjects, 1, 2);
    ShAsteroids = new TColorSwatch(93, 11, GBOtherObjects);
    other->addWidget(ShAsteroids, 2, 0, 1, 3, Qt::AlignHCenter);
    SBAllObjects = MakeSpeedButton("Show all objects", "show all objects of database", GBOtherObjects, true);
    other->addWidget(SBAllObjects, 3, 0, 1, 3);
    SBDatabase = MakeSpeedButton("Data file", "", GBOtherObjects);
    other->addWidget(SBDatabase, 4, 0, 1, 3);
    for (QToolButton* b : {SBAddObject, SBRemoveObject, SBClearObjects, SBAllObjects, SBDatabase}) {
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        b->setMinimumWidth(30);
    }
    layout->addWidget(GBOtherObjects, 1);
    ConnectObjectsTab();
    return page;
}

// ------------------------------------------------------------------------------------------------
// Date, caption and controls

void TSolarSystemForm::ShowDate(const TCalendarDate& D) {
    if (IsShownJulianDay(CalendarToJulianDay(D))) FDate = D;
    EDate->setText(Q(FormatDateNumeric(FDate)));
    ETime->setText(Q(FormatTime(FDate, tfShortHourMinute)));
    const bool couldShow = SolarSystem->CanShowObjects();
    SolarSystem->SetDate(FDate);
    JDLabel->setText(JulianDayText(CalendarToJulianDay(FDate)));
    const std::string clock = FormatTime(FDate, tfHourMinute);
    if (FDate.Year <= 0)
        setWindowTitle(Q("Solvista - " + FormatDateNumeric(FDate) + " (" + FormatDateWithEra(FDate) + ") - " +
                         clock + " UT"));
    else
        setWindowTitle(Q("Solvista - " + FormatDateNumeric(FDate) + " - " + clock + " UT"));
    GBOtherObjects->setEnabled(SolarSystem->CanShowObjects());
    PaintBox->update();
    const TOEObjectList& chosen = SolarSystem->AsteroidsList();
    if (couldShow && !SolarSystem->CanShowObjects() &&
        (chosen.Count() > 0 || SolarSystem->AsteroidsFullList().Count() > 0)) {
        QString text =
            "One or more objects can not be shown for the selected date due to uncertainties in the "
            "calculation of the position(s)";
        if (chosen.Count() > 0) {
            QStringList names;
            for (const auto& body : chosen)
                names << Q(body->Name);
            text += ":\n" + names.join(", ");
        }
        text += ".";
        // Shown once the handler that changed the date has returned: a box opened inside the
        // animation timer's handler would hold that timer until OK is pressed.
        QMetaObject::invokeMethod(
            this, [this, text] { FDialogs->ShowMessage(this, text); }, Qt::QueuedConnection);
    }
    RefreshMonitor();
}

void TSolarSystemForm::UpdateTimeStepLabel() {
    LTimeStep->setText(Q(TimeStepText(FTimeStep, FTimeUnit, LocaleDecimalSeparator())));
}

void TSolarSystemForm::UpdateOtherObjectsCaption() {
    const int n = ObjectsListBox->count();
    GBOtherObjects->setTitle(n > 0 ? QString("&Other objects (%1)").arg(n) : QString("&Other objects"));
}

void TSolarSystemForm::UpdateControls() {
    UpdateViewControls();
    ETimeValue->setText(Q(FormatGeneral(FTimeStep, LocaleDecimalSeparator())));
    if (auto* b = UnitButtons->button(FTimeUnit)) SetCheckedQuietly(b, true);
    SetCheckedQuietly(SBRealTime, FRealTime);
    UpdateTimeStepLabel();
    UpdateObjectsControls();
}

// ------------------------------------------------------------------------------------------------
// Settings

void TSolarSystemForm::ReadSettings() {
    const TIniFile ini(S(FIniFileName));
    const int top = ini.ReadInteger("MainForm", "Top", 260);
    move(x(), top);
    const int left = ini.ReadInteger("MainForm", "Left", 508);
    move(left, y());
    const int width = ini.ReadInteger("MainForm", "Width", 744);
    resize(width, height());
    const int height = ini.ReadInteger("MainForm", "Height", 631);
    resize(this->width(), height);
    // A damaged or foreign file must not put the window off the screen or make it huge.
    const QScreen* screen = QGuiApplication::screenAt(QPoint(left, top));
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect fitted =
            FitIntoArea(left, top, width, height, screen->availableGeometry(), minimumSize());
        move(fitted.topLeft());
        resize(fitted.size());
    }
    const int page = ini.ReadInteger("MainForm", "Page", 1);
    if (page >= 0 && page < PageControl->count()) PageControl->setCurrentIndex(page);
    TWindowPlacement& d = FDescriptionPlacement;
    d.Top = ini.ReadInteger("DescriptionForm", "Top", d.Top);
    d.Left = ini.ReadInteger("DescriptionForm", "Left", d.Left);
    d.Width = ini.ReadInteger("DescriptionForm", "Width", d.Width);
    d.Height = ini.ReadInteger("DescriptionForm", "Height", d.Height);
    d.StayOnTop = ini.ReadBool("DescriptionForm", "StayOnTop", false);
    DescriptionForm->move(d.Left, d.Top);
    if (d.Width > 0 && d.Height > 0) DescriptionForm->resize(d.Width, d.Height);
    DescriptionForm->SetStayOnTop(d.StayOnTop);
    TWindowPlacement& m = FMonitorPlacement;
    m.Top = ini.ReadInteger("MonitorForm", "Top", m.Top);
    m.Left = ini.ReadInteger("MonitorForm", "Left", m.Left);
    m.StayOnTop = ini.ReadBool("MonitorForm", "StayOnTop", false);
    FBitmapSize = ini.ReadInteger("Bitmap", "Size", 500);
    FBitmapPath = Q(ini.ReadString("Bitmap", "Path", S(FBitmapPath)));
}

void TSolarSystemForm::WriteSettings() {
    // Other keys of the file stay as they are.
    TIniFile ini(S(FIniFileName));
    const QRect frame = frameGeometry();
    ini.WriteInteger("MainForm", "Top", frame.top());
    ini.WriteInteger("MainForm", "Left", frame.left());
    ini.WriteInteger("MainForm", "Width", width());
    ini.WriteInteger("MainForm", "Height", height());
    ini.WriteInteger("MainForm", "Page", PageControl->currentIndex());
    TWindowPlacement& d = FDescriptionPlacement;
    d.Left = DescriptionForm->x();
    d.Top = DescriptionForm->y();
    d.Width = DescriptionForm->width();
    d.Height = DescriptionForm->height();
    ini.WriteInteger("DescriptionForm", "Top", d.Top);
    ini.WriteInteger("DescriptionForm", "Left", d.Left);
    ini.WriteInteger("DescriptionForm", "Width", d.Width);
    ini.WriteInteger("DescriptionForm", "Height", d.Height);
    ini.WriteBool("DescriptionForm", "StayOnTop", d.StayOnTop);
    const TWindowPlacement& m = FMonitorPlacement;
    ini.WriteInteger("MonitorForm", "Top", m.Top);
    ini.WriteInteger("MonitorForm", "Left", m.Left);
    ini.WriteBool("MonitorForm", "StayOnTop", m.StayOnTop);
    ini.WriteInteger("Colors", "Color0", 0);
    ini.WriteInteger("Colors", "Color1", static_cast<int32_t>(SolarSystem->BgColor));
    ini.WriteInteger("Colors", "Color2", static_cast<int32_t>(SolarSystem->GridColor));
    ini.WriteInteger("Bitmap", "Size", FBitmapSize);
    ini.WriteString("Bitmap", "Path", S(FBitmapPath));
    try {
        ini.SaveToFile(S(FIniFileName));
    } catch (const std::system_error& e) {
        // As a scene save says it; a write-protected sv.ini is kept as it is.
        throw std::runtime_error(S("Could not create file " + FIniFileName + ".\n") +
                                 SystemErrorText(e.code().value()) + ".");
    }
}

// ------------------------------------------------------------------------------------------------
// Scene files

TSceneRecord TSolarSystemForm::CollectScene() const {
    TSceneRecord r = FScene;
    r.RealTime = FRealTime;
    r.TimeStep = FTimeStep;
    r.TimeUnit = FTimeUnit;
    r.ShowAllObjects = SBAllObjects->isChecked();
    BrowserTable(r.TableLocation, r.TableName);
    r.DescriptionColor = DescriptionForm->BackgroundColor();
    r.DescriptionVisible = FDescriptionShown;
    r.DescriptionLines = DescriptionForm->WriteDescription();
    return r;
}

void TSolarSystemForm::CreateDescriptionForm() {
    DescriptionForm = new TDescriptionForm(*FDialogs, this);
    DescriptionForm->setWindowIcon(ProgramIcon());
    // The button as the context: the window is hidden once more as the main window's children go.
    connect(DescriptionForm, &TDescriptionForm::Hidden, SBDescription, [this] {
        FDescriptionShown = false;
        SetCheckedQuietly(SBDescription, false);
    });
    SBDescription->setEnabled(true);
    CBDescriptionStayOnTop->setEnabled(true);
    connect(SBDescription, &QToolButton::clicked, this,
            [this](bool On) { Guarded([=, this] { ShowDescription(On); }); });
    connect(CBDescriptionStayOnTop, &QCheckBox::toggled, this, [this](bool On) {
        FDescriptionPlacement.StayOnTop = On;
        DescriptionForm->SetStayOnTop(On);
    });
}

void TSolarSystemForm::ShowDescription(bool Visible) {
    FDescriptionShown = Visible;
    SetCheckedQuietly(SBDescription, Visible);
    if (Visible) {
        DescriptionForm->show();
        DescriptionForm->raise();
    } else {
        DescriptionForm->hide();
    }
}

void TSolarSystemForm::ApplyScene(const TSceneLoadResult& Result, const TSceneRecord& Loaded) {
    const TSceneStage reached = Result.Reached;
    const bool v10 = Result.Version == TSceneVersion::V10;
    if (reached >= TSceneStage::Component && v10) {
        const TWindowBounds& b = Loaded.MainWindow;
        if (b.Width > 0 && b.Height > 0) {
            move(b.Left, b.Top);
            resize(b.Width, b.Height);
        }
    }
    if (reached >= TSceneStage::Time) {
        if (!v10) SetRealTime(Loaded.RealTime);
        FTimeStep = Loaded.TimeStep;
        FTimeUnit = Loaded.TimeUnit;
    }
    // Fields of the monitor and the browser are kept for the next save as well; the switch
    // follows only through SetShowAllObjects.
    const bool showAll = FScene.ShowAllObjects;
    FScene = Loaded;
    FScene.ShowAllObjects = showAll;
    // The windows in file order: monitor, description, the browser's table, show-all, the text.
    if (reached >= TSceneStage::Monitor) {
        if (v10) {
            FMonitorPlacement.Left = Loaded.MonitorLeft;
            FMonitorPlacement.Top = Loaded.MonitorTop;
        }
        ShowMonitor(Loaded.MonitorVisible);
        if (v10 && MonitorForm) MonitorForm->move(Loaded.MonitorLeft, Loaded.MonitorTop); // shown before too
        RefreshMonitor();
        MonitorSelectObject(Q(Loaded.MonitorEntry));
    }
    if (reached >= TSceneStage::Description) {
        const TWindowBounds& b = Loaded.DescriptionWindow;
        if (v10 && b.Width > 0 && b.Height > 0) {
            DescriptionForm->move(b.Left, b.Top);
            DescriptionForm->resize(b.Width, b.Height);
        }
        DescriptionForm->SetBackgroundColor(Loaded.DescriptionColor);
        ShowDescription(Loaded.DescriptionVisible);
    }
    if (reached >= TSceneStage::Table) {
        OpenBrowserTable(Loaded.TableLocation, Loaded.TableName);
        if (!AsterForm->Table.Active()) FScene.TableLocation = SceneTableFallbackLocation(Result.Version);
        SetShowAllObjects(Loaded.ShowAllObjects);
    }
    if (reached >= TSceneStage::Lines) DescriptionForm->ReadDescription(Loaded.DescriptionLines);
    if (v10 && reached >= TSceneStage::Table) {
        // A 1.0 scene keeps its description in a rich-text file beside it; from now on it
        // travels in the scene.
        DescriptionForm->LoadDescription(Q(Result.CompanionRtf));
        if (DescriptionForm->isVisible()) ShowDescription(true);
    }
    SetCheckedQuietly(SBAllObjects, FScene.ShowAllObjects);
}

void TSolarSystemForm::LoadScene(const QString& Path) {
    TSceneRecord record = CollectScene();
    const TSceneLoadResult result = ::LoadScene(S(Path), *SolarSystem, record);
    if (result.Status == TSceneLoadStatus::UnknownVersion) return;
    DescriptionForm->ClearDescription();
    ApplyScene(result, record);
    if (result.Status == TSceneLoadStatus::ReadError) FDialogs->ShowError(this, Q(result.Message));
    ShowDate(SolarSystem->Date());
    FSceneFileName = Path;
    UpdateControls();
    if (result.Status == TSceneLoadStatus::Malformed) {
        FDialogs->ShowError(this, Q(result.Message));
        return;
    }
    if (!result.ConvertQuestion.empty() && FDialogs->Confirm(this, Q(result.ConvertQuestion)))
        SaveScene(Path, ConvertedScene(record));
}

TSceneRecord TSolarSystemForm::ConvertedScene(const TSceneRecord& Loaded) const {
    // The file is rewritten in place: a table that could not be opened here keeps the reference
    // the file had instead of the fallback.
    TSceneRecord r = CollectScene();
    if (!AsterForm->Table.Active()) {
        r.TableLocation = Loaded.TableLocation;
        r.TableName = Loaded.TableName;
    }
    return r;
}

bool TSolarSystemForm::SaveScene(const QString& Path) {
    return SaveScene(Path, CollectScene());
}

bool TSolarSystemForm::SaveScene(const QString& Path, const TSceneRecord& Record) {
    const std::string error = ::SaveScene(S(Path), *SolarSystem, Record);
    if (error.empty()) return true;
    if (SessionEnding())
        std::fprintf(stderr, "solvista: %s\n", error.c_str()); // nobody left to close a box
    else
        FDialogs->ShowError(this, Q(error));
    return false;
}

void TSolarSystemForm::ActOpenExecute() {
    const QFileInfo current(FSceneFileName);
    QString name = FSceneFileName.isEmpty() ? QString() : current.fileName();
    if (name.compare("last.orb", Qt::CaseInsensitive) == 0) name.clear();
    const QString dir = FSceneFileName.isEmpty() ? FSceneDir : current.absolutePath();
    const auto chosen = FDialogs->GetOpenFileName(this, "Open file", dir, name, SceneFilter);
    if (!chosen) return;
    try {
        LoadScene(*chosen);
    } catch (const ESceneOpenError& e) {
        FDialogs->ShowError(this, Q(e.what()));
        return;
    }
    FSceneFileName = *chosen;
    UpdateControls();
}

void TSolarSystemForm::ActSaveExecute() {
    const QFileInfo current(FSceneFileName);
    QString name = FSceneFileName.isEmpty() ? QString() : current.fileName();
    if (name.compare("last.orb", Qt::CaseInsensitive) == 0) name.clear();
    const QString dir = FSceneFileName.isEmpty() ? FSceneDir : current.absolutePath();
    const auto chosen = FDialogs->GetSaveFileName(this, "Save file", dir, name, SceneFilter);
    if (!chosen) return;
    SaveScene(*chosen);
    FSceneFileName = *chosen;
}

void TSolarSystemForm::ActLoadTemplateExecute() {
    LoadScene(QDir(FProgramDir).filePath("template.orb"));
    FSceneFileName = QDir(FSceneDir).filePath("last.orb");
    UpdateControls();
}

void TSolarSystemForm::ActAboutExecute() {
    TAboutBox box(this);
    FDialogs->RunModal(box);
}

void TSolarSystemForm::ActNextTabExecute() {
    const int next = PageControl->currentIndex() + 1;
    PageControl->setCurrentIndex(next >= PageControl->count() ? 0 : next);
}

void TSolarSystemForm::FilesDropped(const QStringList& Files) {
    if (Files.isEmpty()) return;
    const QString& first = Files.first();
    if (!first.endsWith(".orb", Qt::CaseSensitive)) return;
    try {
        LoadScene(first);
    } catch (const ESceneOpenError& e) {
        FDialogs->ShowError(this, Q(e.what()));
    }
}

// ------------------------------------------------------------------------------------------------
// Time control

void TSolarSystemForm::CommitTimeStep() {
    const QString text = ETimeValue->text().trimmed();
    // A number beyond the range of reals (1e5000) reads as infinite: that is a failed conversion.
    if (const auto value = TryStrToFloat(S(text), LocaleDecimalSeparator()); value && std::isfinite(*value))
        FTimeStep = *value;
    ETimeValue->setText(Q(FormatGeneral(FTimeStep, LocaleDecimalSeparator())));
    UpdateTimeStepLabel();
}

void TSolarSystemForm::StepForward() {
    if (const auto j = SteppedJulianDay(CalendarToJulianDay(FDate), FTimeStep, FTimeUnit, true))
        ShowDate(JulianDayToCalendar(*j, 0));
}

void TSolarSystemForm::StepBackward() {
    if (const auto j = SteppedJulianDay(CalendarToJulianDay(FDate), FTimeStep, FTimeUnit, false))
        ShowDate(JulianDayToCalendar(*j, 0));
}

void TSolarSystemForm::SetRealTime(bool On) {
    FRealTime = On;
    if (On)
        RTTimer->start();
    else
        RTTimer->stop();
    SetCheckedQuietly(SBRealTime, On);
    if (On) ShowDate(CurrentUT());
}

void TSolarSystemForm::SBDateUpDownUpClick() {
    SetRealTime(false);
    CommitTimeStep();
    StepForward();
    ShowDate(FDate);
}

void TSolarSystemForm::SBDateUpDownDownClick() {
    SetRealTime(false);
    CommitTimeStep();
    StepBackward();
    ShowDate(FDate);
}

void TSolarSystemForm::SBNowClick() {
    SetRealTime(false);
    CommitTimeStep();
    ShowDate(CurrentUT());
}

void TSolarSystemForm::SBZeroClick() {
    SetRealTime(false);
    // On a copy, so that ShowDate can refuse a midnight outside the shown span (the first day with
    // a zone east of Greenwich).
    TCalendarDate midnight = FDate;
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    ShowDate(midnight);
    PaintBox->update();
}

void TSolarSystemForm::SBRealTimeClick() {
    SetRealTime(SBRealTime->isChecked());
}

void TSolarSystemForm::UnitButtonClick() {
    CommitTimeStep();
    FTimeUnit = UnitButtons->checkedId();
    UpdateTimeStepLabel();
}

void TSolarSystemForm::EDateEnter() {
    EDate->setText(Q(FormatDateNumeric(FDate)));
}

void TSolarSystemForm::EDateExit() {
    SetRealTime(false);
    TCalendarDate work = FDate;
    try {
        ParseDateString(S(EDate->text()), work);
    } catch (const EDateError&) {
        EDate->setText(Q(FormatDateNumeric(FDate)));
        return;
    }
    ShowDate(work);
}

void TSolarSystemForm::ETimeExit() {
    SetRealTime(false);
    TCalendarDate work = FDate;
    try {
        ParseTimeString(S(ETime->text()), work);
    } catch (const EDateError&) {
        ETime->setText(Q(FormatTime(FDate, tfHourMinuteSecond)));
        return;
    }
    ShowDate(work);
}

void TSolarSystemForm::ETimeValueExit() {
    CommitTimeStep();
}

void TSolarSystemForm::SetAnimationIdle() {
    Timer->stop();
    SBStartAnimate->setEnabled(true);
    SetCheckedQuietly(SBStartAnimate, false);
    SBStopAnimate->setEnabled(false);
    SetCheckedQuietly(SBPauseAnimate, false);
    SBPauseAnimate->setEnabled(false);
    SetCheckedQuietly(SBInvert, false);
    SBInvert->setEnabled(false);
}

void TSolarSystemForm::StartAnimation() {
    FAnimationStart = FDate;
    // Shown by the first step. FDate never leaves the shown span, not even for that moment.
    TCalendarDate midnight = FDate;
    midnight.Hour = midnight.Minute = midnight.Second = 0;
    if (IsShownJulianDay(CalendarToJulianDay(midnight))) FDate = midnight;
    Timer->start();
}

void TSolarSystemForm::StopAnimation() {
    Timer->stop();
    ShowDate(FAnimationStart);
}

void TSolarSystemForm::SBStartAnimateClick() {
    SetRealTime(false);
    StartAnimation();
    SetCheckedQuietly(SBStartAnimate, true);
    SBStartAnimate->setEnabled(false);
    SBStopAnimate->setEnabled(true);
    SBPauseAnimate->setEnabled(true);
    SetCheckedQuietly(SBPauseAnimate, false);
    SBInvert->setEnabled(true);
}

void TSolarSystemForm::SBStopAnimateClick() {
    StopAnimation();
    SetAnimationIdle();
}

void TSolarSystemForm::SBPauseAnimateClick() {
    SetRealTime(false);
    if (SBPauseAnimate->isChecked())
        Timer->stop();
    else
        Timer->start();
}

void TSolarSystemForm::TimerTimer() {
    if (SBInvert->isChecked())
        SBDateUpDownDownClick();
    else
        SBDateUpDownUpClick();
}

void TSolarSystemForm::RTTimerTimer() {
    ShowDate(CurrentUT());
}

// ------------------------------------------------------------------------------------------------
// Window events

void TSolarSystemForm::KeepPaintBoxSquare() {
    const int panel = ControlPanel->width();
    if (height() + panel < width())
        resize(height() + panel, height());
    else
        resize(width(), width() - panel);
}

bool TSolarSystemForm::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::MouseMove:
        if (Watched == PaintBox || Watched == ControlPanel || Watched == PageControl) KeepPaintBoxSquare();
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Entering or leaving an edit from or for another control counts; switching windows or
        // closing a popup menu does not (a date half typed survives a look at another window).
        const auto reason = static_cast<QFocusEvent*>(Event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
        if (Event->type() == QEvent::FocusIn) {
            if (Watched == EDate) Guarded([this] { EDateEnter(); });
            break;
        }
        if (Watched == EDate) Guarded([this] { EDateExit(); });
        if (Watched == ETime) Guarded([this] { ETimeExit(); });
        if (Watched == ETimeValue) Guarded([this] { ETimeValueExit(); });
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(Event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter) break;
        if (Watched == EDate)
            Guarded([this] { EDateExit(); });
        else if (Watched == ETime)
            Guarded([this] { ETimeExit(); });
        else if (Watched == ETimeValue)
            Guarded([this] { ETimeValueExit(); });
        else
            break;
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSolarSystemForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    if (FOptions.InfoBox) FOptions.InfoBox->hide();
    Guarded([this] { UpdateControls(); });
}

void TSolarSystemForm::closeEvent(QCloseEvent* Event) {
    QWidget::closeEvent(Event);
    if (!Event->isAccepted()) return;
    // Written before anything else closes, so last.orb records the monitor and the description as
    // they are on screen. The secondary windows then go with the main one: one left visible (the
    // description refuses to close by itself) would keep the program from ending.
    FormDestroy();
    if (MonitorForm) MonitorForm->hide();
    if (DescriptionForm) DescriptionForm->hide();
}

void TSolarSystemForm::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && FOptions.InfoBox)
        FOptions.InfoBox->hide();
}

void TSolarSystemForm::contextMenuEvent(QContextMenuEvent* Event) {
    PopupMenu->exec(Event->globalPos());
}

void TSolarSystemForm::dragEnterEvent(QDragEnterEvent* Event) {
    if (Event->mimeData()->hasUrls()) Event->acceptProposedAction();
}

void TSolarSystemForm::dropEvent(QDropEvent* Event) {
    QStringList files;
    // Only the first item counts, so one that is no local file stands in the list as a blank name.
    for (const QUrl& url : Event->mimeData()->urls())
        files << (url.isLocalFile() ? url.toLocalFile() : QString());
    Event->acceptProposedAction();
    Guarded([&] { FilesDropped(files); });
}
