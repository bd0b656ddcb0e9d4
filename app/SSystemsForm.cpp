/*
 * Builds and runs the main window. It owns the solar-system component, a paint box that draws it,
 * and a control panel whose Time, View and Objects tabs drive it, together with the description
 * and asteroid-table windows. Each action handler runs inside Guarded, which turns any exception
 * into one error box. Start-up reads sv.ini and then loads last.orb or a scene named in the
 * arguments, using template.orb on a first start; closing writes the settings and last.orb once
 * through FormDestroy. Loading collects the current scene record, lets the loader fill it, and
 * ApplyScene pushes each stage the file reached into the windows.
 */
#include "SSystemsForm.h"
#include "SceneMouseHost.h"

#include "AsterForm.h"
#include "DescriptionForm.h"
#include "Dialogs.h"
#include "Files.h"
#include "Icons.h"
#include "InfoBoxes.h"
#include "IniFile.h"
#include "KeyPreview.h"
#include "NumberFormat.h"
#include "SessionEnd.h"
#include "TimeControl.h"
#include "WindowGeometry.h"

#include <QAction>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMimeData>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <system_error>

namespace {

const char* const SceneFilter = "orbit files (*.orb);;all files (*.*)";

QString Q(const std::string& Text) {
    return QString::fromStdString(Text);
}
std::string S(const QString& Text) {
    return Text.toStdString();
}

// Reports whether files can be created in Dir. It returns false when Dir is not a folder, lacks
// write permission, or the probe file cannot be opened; a created probe is removed again.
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
    // For example, with the program in an unwritable installation folder and Kind set to the
    // configuration location, the result is a solvista folder under the user's configuration
    // folder, created if missing.
    if (IsWritableDir(ProgramDir)) return ProgramDir;
    const QString dir = QDir(QStandardPaths::writableLocation(Kind)).filePath("solvista");
    QDir().mkpath(dir);
    return dir;
}

} // namespace

// ------------------------------------------------------------------------------------------------
// Creation

void TSolarSystemForm::Guarded(const std::function<void()>& Handler) {
    // Timers go on ticking while an error box is open: one box at a time, the others are logged.
    static bool boxOpen = false;
    // The flag is static, so it is shared by every form, and it is cleared only after ShowError
    // returns. Reports arriving while a box is open, or while the session ends, go to standard
    // error instead.
    auto report = [this](const QString& Text) {
        if (boxOpen || SessionEnding()) {
            std::fprintf(stderr, "solvista: %s\n", Text.toLocal8Bit().constData());
            return;
        }
        boxOpen = true;
        FDialogs->ShowError(this, Text);
        boxOpen = false;
    };
    // Exceptions of any type stop here, so a failing handler never propagates into Qt's event
    // loop.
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
    // Without dialogs supplied in the options, one static Qt-based implementation serves every
    // form.
    if (!FDialogs) FDialogs = &qtDialogs;
    FProgramDir = Options.ProgramDir.isEmpty() ? QCoreApplication::applicationDirPath() : Options.ProgramDir;
    // An explicit UserDir serves for both settings and scenes. Otherwise settings go to the
    // configuration location and scenes to the data location, unless the program folder is
    // writable, in which case both stay there. SceneDir overrides only the scene folder.
    FUserDir = Options.UserDir.isEmpty() ? ResolveUserDir(FProgramDir, QStandardPaths::GenericConfigLocation)
                                         : Options.UserDir;
    FSceneDir = !Options.SceneDir.isEmpty() ? Options.SceneDir
                : !Options.UserDir.isEmpty()
                    ? Options.UserDir
                    : ResolveUserDir(FProgramDir, QStandardPaths::GenericDataLocation);

    // The component must exist before its date is copied and before the paint box, which holds a
    // reference to it, is built.
    FSolarSystem = std::make_unique<TSolarSystem>();
    FDate = FSolarSystem->Date();
    FAsterForm = new TAsterForm(*FDialogs, this);

    setWindowIcon(ProgramIcon());
    setWindowTitle("Solvista");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    // These are the same numbers ReadSettings falls back on, so without sv.ini the window keeps
    // this placement.
    setMinimumSize(674, 550);
    resize(744, 631);
    move(508, 260);

    CreateActions();
    // The panel gets the actions that carry buttons, and the tab pointers are cached from it.
    // CreateDescriptionForm below connects to FViewTab, so the panel must come first.
    FControlPanel = new TControlPanel(
        *this, {FActOpen, FActSave, FActPrint, FActSaveAsBitmap, FActAbout, FActExit}, this);
    FTimeTab = &FControlPanel->TimeTab();
    FViewTab = &FControlPanel->ViewTab();
    FObjectsTab = &FControlPanel->ObjectsTab();
    FPageControl = FControlPanel->PageControl();
    // The zoom and rotation keys work anywhere in the window and move the View tab's track bars.
    const std::pair<QAction*, void (TViewTab::*)()> actions[] = {
        {FActZoomIn, &TViewTab::ActZoomInExecute}, {FActZoomOut, &TViewTab::ActZoomOutExecute},
        {FActRotZ0, &TViewTab::ActRotZ0Execute},   {FActRotZ1, &TViewTab::ActRotZ1Execute},
        {FActRotX0, &TViewTab::ActRotX0Execute},   {FActRotX1, &TViewTab::ActRotX1Execute},
    };
    // Each key calls its View tab member through a pointer-to-member, guarded like the other
    // handlers.
    for (const auto& [action, handler] : actions)
        connect(action, &QAction::triggered, this,
                [this, handler] { Guarded([&] { (FViewTab->*handler)(); }); });

    CreateDescriptionForm();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    FPaintBox = new TPaintBox(*FSolarSystem, this);
    layout->addWidget(FPaintBox, 1);
    AttachSceneMouse(*this);
    layout->addWidget(FControlPanel, 0);
    // Mouse tracking lets moves without a pressed button reach eventFilter over these three
    // widgets.
    for (QWidget* w : std::initializer_list<QWidget*>{FPaintBox, FControlPanel, FPageControl}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    CreateMonitor();

    TKeyPreview::Install(*this); // the window's shortcuts act in its edits too
    // "Show all objects" needs an open table, whoever opened or switched it.
    connect(FAsterForm, &TAsterForm::TableSwitched, this, [this] {
        FObjectsTab->SBAllObjects()->setEnabled(FAsterForm->Table.Active() ||
                                                FObjectsTab->AllObjectsLoading());
    });

    // The creation handler proper.
    setAcceptDrops(true);
    // The bitmap path keeps a trailing slash; that form is also what sv.ini stores and reads back.
    FIniFileName = QDir(FUserDir).filePath("sv.ini");
    FBitmapPath = QDir(Options.BitmapDir.isEmpty() ? FProgramDir : Options.BitmapDir).absolutePath() + "/";
    FBitmapSize = 500;
    // Each start-up step is guarded on its own, so a failing sv.ini read does not stop the scene
    // from loading.
    Guarded([this] { ShowDate(FSolarSystem->Date()); });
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
        // The start date from the arguments is applied only after the scene is loaded; loading the
        // scene afterwards would replace it with the scene's date.
        if (const auto start = StartDate(args)) {
            FTimeTab->SetRealTime(false); // the date asked for stays, whatever the scene's real-time mode
            FSolarSystem->SetDate(*start);
            ShowDate(FSolarSystem->Date());
            UpdateControls();
        }
    });
    FTimeTab->SetAnimationIdle();
}

TSolarSystemForm::~TSolarSystemForm() {
    // The clocks stop first, so no timer handler runs while the window is being dismantled.
    FTimeTab->StopClocks();
    // Does nothing if closeEvent has already run it.
    FormDestroy();
    // The windows and controls that use the component go before it: the monitor, the paint box,
    // and the panel (whose Objects tab waits for a running table read).
    delete FMonitorForm;
    delete FPaintBox;
    delete FControlPanel;
}

// Runs once, from closeEvent or the destructor, whichever comes first. The two writes are guarded
// separately, so a failing sv.ini still lets last.orb be saved.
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
    // Only the pictures' addresses are passed, but make turns them into icons at once and keeps no
    // pointer, so these locals need not outlive the function.
    TPicture open = TPicture::Open, save = TPicture::Save, print = TPicture::Print, bitmap = TPicture::Bitmap,
             about = TPicture::About, exit = TPicture::Exit;
    FActOpen = make("&Open file", "open file", QKeySequence(Qt::CTRL | Qt::Key_O), &open);
    FActSave = make("&Save file", "save file", QKeySequence(Qt::CTRL | Qt::Key_S), &save);
    FActPrint = make("&Print", "print the current plot", QKeySequence(Qt::CTRL | Qt::Key_P), &print);
    FActSaveAsBitmap = make("Save &as bitmap", "save the current plot as a bitmap file", {}, &bitmap);
    FActAbout = make("A&bout", "about this program", {}, &about);
    FActExit = make("E&xit", "exit program", {}, &exit);
    // The shortcut-only actions have no caption. Shift+Tab cycles the tabs; the zoom and rotation
    // keys are connected in the constructor.
    FActNextTab = make("", "", QKeySequence(Qt::SHIFT | Qt::Key_Tab), nullptr);
    FActZoomIn = make("", "", QKeySequence(Qt::ALT | Qt::Key_Up), nullptr);
    FActZoomOut = make("", "", QKeySequence(Qt::ALT | Qt::Key_Down), nullptr);
    FActRotZ0 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Right), nullptr);
    FActRotZ1 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Left), nullptr);
    FActRotX0 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Up), nullptr);
    FActRotX1 = make("", "", QKeySequence(Qt::CTRL | Qt::Key_Down), nullptr);
    FActLoadTemplate = make("Load &template file", "load template file (template.orb)",
                            QKeySequence(Qt::CTRL | Qt::Key_T), nullptr);

    connect(FActOpen, &QAction::triggered, this, [this] { Guarded([this] { ActOpenExecute(); }); });
    connect(FActSave, &QAction::triggered, this, [this] { Guarded([this] { ActSaveExecute(); }); });
    connect(FActAbout, &QAction::triggered, this, [this] { Guarded([this] { ActAboutExecute(); }); });
    // Exit goes through the ordinary close, so closeEvent still saves the settings and last.orb.
    connect(FActExit, &QAction::triggered, this, &QWidget::close);
    connect(FActNextTab, &QAction::triggered, this, [this] { Guarded([this] { ActNextTabExecute(); }); });
    connect(FActLoadTemplate, &QAction::triggered, this,
            [this] { Guarded([this] { ActLoadTemplateExecute(); }); });
    connect(FActPrint, &QAction::triggered, this, [this] { Guarded([this] { ActPrintExecute(); }); });
    connect(FActSaveAsBitmap, &QAction::triggered, this,
            [this] { Guarded([this] { ActSaveAsBitmapExecute(); }); });

    FPopupMenu = new QMenu(this);
    FPopupMenu->addAction(FActOpen);
    FPopupMenu->addAction(FActSave);
    FPopupMenu->addAction(FActPrint);
    FPopupMenu->addAction(FActSaveAsBitmap);
    FPopupMenu->addAction(FActLoadTemplate);
    FPopupMenu->addSeparator();
    FPopupMenu->addAction(FActAbout);
}

// ------------------------------------------------------------------------------------------------
// Date, caption and controls

void TSolarSystemForm::ShowDate(const TCalendarDate& D) {
    // A date outside the shown range is ignored; the previous FDate is displayed again and the
    // date fields snap back.
    if (IsShownJulianDay(CalendarToJulianDay(D))) FDate = D;
    FTimeTab->ShowDateFields(FDate);
    // Read before the new date is set, so the warning below appears only on the change that makes
    // objects unshowable, not on every later change.
    const bool couldShow = FSolarSystem->CanShowObjects();
    FSolarSystem->SetDate(FDate);
    const std::string clock = FormatTime(FDate, tfHourMinute);
    // Dates in year 0 or earlier get the era form in parentheses after the numeric date.
    if (FDate.Year <= 0)
        setWindowTitle(Q("Solvista - " + FormatDateNumeric(FDate) + " (" + FormatDateWithEra(FDate) + ") - " +
                         clock + " UT"));
    else
        setWindowTitle(Q("Solvista - " + FormatDateNumeric(FDate) + " - " + clock + " UT"));
    FObjectsTab->UpdateOtherObjectsEnabled();
    FPaintBox->update();
    const TOEObjectList& chosen = FSolarSystem->AsteroidsList();
    // The warning needs objects that were showable before this change, cannot be shown now, and
    // are chosen or present in the full list. Names are listed only for the chosen ones.
    if (couldShow && !FSolarSystem->CanShowObjects() &&
        (chosen.Count() > 0 || FSolarSystem->AsteroidsFullList().Count() > 0)) {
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

void TSolarSystemForm::UpdateControls() {
    FViewTab->UpdateControls();
    FViewTab->ShowWindowStates(FMonitorForm && FMonitorForm->isVisible(), FMonitorPlacement.StayOnTop,
                               FDescriptionShown, FDescriptionPlacement.StayOnTop);
    FTimeTab->UpdateControls();
    FObjectsTab->UpdateControls();
}

// ------------------------------------------------------------------------------------------------
// Settings

void TSolarSystemForm::ReadSettings() {
    const TIniFile ini(S(FIniFileName));
    // Each stored value is applied at once, and then all four are fitted together below.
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
    // A stored position on no current screen falls back to the primary screen. If there is no
    // screen at all, the raw values stay.
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (screen) {
        const QRect fitted =
            FitIntoArea(left, top, width, height, screen->availableGeometry(), minimumSize());
        move(fitted.topLeft());
        resize(fitted.size());
    }
    const int page = ini.ReadInteger("MainForm", "Page", 1);
    // An index outside the panel's tab range keeps the current tab.
    if (page >= 0 && page < FPageControl->count()) FPageControl->setCurrentIndex(page);
    TWindowPlacement& d = FDescriptionPlacement;
    // Missing keys keep the placement's present values, and a zero or negative size leaves the
    // window's size as it is.
    d.Top = ini.ReadInteger("DescriptionForm", "Top", d.Top);
    d.Left = ini.ReadInteger("DescriptionForm", "Left", d.Left);
    d.Width = ini.ReadInteger("DescriptionForm", "Width", d.Width);
    d.Height = ini.ReadInteger("DescriptionForm", "Height", d.Height);
    d.StayOnTop = ini.ReadBool("DescriptionForm", "StayOnTop", false);
    FDescriptionForm->move(d.Left, d.Top);
    if (d.Width > 0 && d.Height > 0) FDescriptionForm->resize(d.Width, d.Height);
    FDescriptionForm->SetStayOnTop(d.StayOnTop);
    TWindowPlacement& m = FMonitorPlacement;
    m.Top = ini.ReadInteger("MonitorForm", "Top", m.Top);
    m.Left = ini.ReadInteger("MonitorForm", "Left", m.Left);
    m.StayOnTop = ini.ReadBool("MonitorForm", "StayOnTop", false);
    FBitmapSize = ini.ReadInteger("Bitmap", "Size", 500);
    FBitmapPath = Q(ini.ReadString("Bitmap", "Path", S(FBitmapPath)));
    FTimeTab->SetSmoothAnimation(ini.ReadBool("Animation", "Smooth", false));
}

void TSolarSystemForm::WriteSettings() {
    // Other keys of the file stay as they are.
    TIniFile ini(S(FIniFileName));
    // The position comes from the frame and the size from the client area, matching how move and
    // resize apply them in ReadSettings.
    const QRect frame = frameGeometry();
    ini.WriteInteger("MainForm", "Top", frame.top());
    ini.WriteInteger("MainForm", "Left", frame.left());
    ini.WriteInteger("MainForm", "Width", width());
    ini.WriteInteger("MainForm", "Height", height());
    ini.WriteInteger("MainForm", "Page", FPageControl->currentIndex());
    TWindowPlacement& d = FDescriptionPlacement;
    // The placement is refreshed from the live window before writing, so the last move or resize
    // is what gets stored.
    d.Left = FDescriptionForm->x();
    d.Top = FDescriptionForm->y();
    d.Width = FDescriptionForm->width();
    d.Height = FDescriptionForm->height();
    ini.WriteInteger("DescriptionForm", "Top", d.Top);
    ini.WriteInteger("DescriptionForm", "Left", d.Left);
    ini.WriteInteger("DescriptionForm", "Width", d.Width);
    ini.WriteInteger("DescriptionForm", "Height", d.Height);
    ini.WriteBool("DescriptionForm", "StayOnTop", d.StayOnTop);
    const TWindowPlacement& m = FMonitorPlacement;
    ini.WriteInteger("MonitorForm", "Top", m.Top);
    ini.WriteInteger("MonitorForm", "Left", m.Left);
    ini.WriteBool("MonitorForm", "StayOnTop", m.StayOnTop);
    // Color0 is always written as 0. The other two hold the component's background and grid
    // colours as signed 32-bit values.
    ini.WriteInteger("Colors", "Color0", 0);
    ini.WriteInteger("Colors", "Color1", static_cast<int32_t>(FSolarSystem->BgColor));
    ini.WriteInteger("Colors", "Color2", static_cast<int32_t>(FSolarSystem->GridColor));
    ini.WriteInteger("Bitmap", "Size", FBitmapSize);
    ini.WriteString("Bitmap", "Path", S(FBitmapPath));
    ini.WriteBool("Animation", "Smooth", FTimeTab->SmoothAnimation());
    // A system error from the save is rethrown as a runtime_error with the wording of a failed
    // scene save, for the caller's Guarded to report.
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
    // Starts from the last loaded record, so fields no control owns, such as the monitor's
    // details, pass unchanged into the next save. Then the fields owned by the tabs, the browser
    // and the description window are overwritten.
    TSceneRecord r = FScene;
    r.RealTime = FTimeTab->RealTime();
    r.TimeStep = FTimeTab->TimeStep();
    r.TimeUnit = FTimeTab->TimeUnit();
    r.ShowAllObjects = FObjectsTab->ShowAllObjects();
    BrowserTable(r.TableLocation, r.TableName);
    r.DescriptionColor = FDescriptionForm->BackgroundColor();
    r.DescriptionVisible = FDescriptionShown;
    r.DescriptionLines = FDescriptionForm->WriteDescription();
    return r;
}

void TSolarSystemForm::CreateDescriptionForm() {
    FDescriptionForm = new TDescriptionForm(*FDialogs, this);
    FDescriptionForm->setWindowIcon(ProgramIcon());
    // The button as the context: the window is hidden once more as the main window's children go.
    // The view tab as the context: the window is hidden once more as the main window's children go.
    connect(FDescriptionForm, &TDescriptionForm::Hidden, FViewTab, [this] {
        FDescriptionShown = false;
        FViewTab->ShowDescriptionShown(false);
    });
    // Both handlers keep FDescriptionShown, FDescriptionPlacement and the view tab in step with
    // the window.
    connect(FViewTab, &TViewTab::DescriptionClicked, this,
            [this](bool On) { Guarded([=, this] { ShowDescription(On); }); });
    connect(FViewTab, &TViewTab::DescriptionStayOnTopToggled, this, [this](bool On) {
        FDescriptionPlacement.StayOnTop = On;
        FDescriptionForm->SetStayOnTop(On);
    });
}

void TSolarSystemForm::ShowDescription(bool Visible) {
    FDescriptionShown = Visible;
    FViewTab->ShowDescriptionShown(Visible);
    if (Visible) {
        FDescriptionForm->show();
        FDescriptionForm->raise();
    } else {
        FDescriptionForm->hide();
    }
}

void TSolarSystemForm::ApplyScene(const TSceneLoadResult& Result, const TSceneRecord& Loaded) {
    // Reached tells how far the loader got. Each stage below is applied only if the file was read
    // that far, so a truncated file still applies its earlier parts.
    const TSceneStage reached = Result.Reached;
    // Only 1.0 files carry window bounds. The real-time flag from the file is applied only for
    // other versions.
    const bool v10 = Result.Version == TSceneVersion::V10;
    if (reached >= TSceneStage::Component && v10) {
        const TWindowBounds& b = Loaded.MainWindow;
        // A zero or negative size means no bounds were stored, and the window stays where it is.
        if (b.Width > 0 && b.Height > 0) {
            move(b.Left, b.Top);
            resize(b.Width, b.Height);
        }
    }
    if (reached >= TSceneStage::Time) {
        if (!v10) FTimeTab->SetRealTime(Loaded.RealTime);
        FTimeTab->SetTimeStep(Loaded.TimeStep, Loaded.TimeUnit);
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
        if (v10) FMonitorForm->move(Loaded.MonitorLeft, Loaded.MonitorTop); // shown before too
        RefreshMonitor();
        MonitorSelectObject(Q(Loaded.MonitorEntry));
    }
    if (reached >= TSceneStage::Description) {
        const TWindowBounds& b = Loaded.DescriptionWindow;
        if (v10 && b.Width > 0 && b.Height > 0) {
            FDescriptionForm->move(b.Left, b.Top);
            FDescriptionForm->resize(b.Width, b.Height);
        }
        FDescriptionForm->SetBackgroundColor(Loaded.DescriptionColor);
        ShowDescription(Loaded.DescriptionVisible);
    }
    if (reached >= TSceneStage::Table) {
        OpenBrowserTable(Loaded.TableLocation, Loaded.TableName);
        // When the table does not open, the recorded location becomes this version's fallback.
        if (!FAsterForm->Table.Active()) FScene.TableLocation = SceneTableFallbackLocation(Result.Version);
        SetShowAllObjects(Loaded.ShowAllObjects);
    }
    if (reached >= TSceneStage::Lines) FDescriptionForm->ReadDescription(Loaded.DescriptionLines);
    if (v10 && reached >= TSceneStage::Table) {
        // A 1.0 scene keeps its description in a rich-text file beside it; from now on it
        // travels in the scene.
        FDescriptionForm->LoadDescription(Q(Result.CompanionRtf));
        // Shown again through ShowDescription, so FDescriptionShown and the view tab's button
        // match the visible window and the window is raised.
        if (FDescriptionForm->isVisible()) ShowDescription(true);
    }
    // The tab shows the switch value that SetShowAllObjects left in FScene.
    FObjectsTab->ShowAllObjectsQuietly(FScene.ShowAllObjects);
}

void TSolarSystemForm::LoadScene(const QString& Path) {
    // The current state is collected first, so fields the file does not reach keep their present
    // values.
    TSceneRecord record = CollectScene();
    FPaintBox->Release(); // reading the scene would draw it once more before the paint
    const TSceneLoadResult result = ::LoadScene(S(Path), *FSolarSystem, record);
    // An unknown version returns before anything is cleared or applied.
    if (result.Status == TSceneLoadStatus::UnknownVersion) return;
    // Cleared before applying, so a file that stops before its text leaves the description empty
    // rather than showing the previous scene's.
    FDescriptionForm->ClearDescription();
    ApplyScene(result, record);
    if (result.Status == TSceneLoadStatus::ReadError) FDialogs->ShowError(this, Q(result.Message));
    ShowDate(FSolarSystem->Date());
    FSceneFileName = Path;
    UpdateControls();
    // A malformed file still applies what was read, sets the file name and updates the controls,
    // but is not offered for conversion.
    if (result.Status == TSceneLoadStatus::Malformed) {
        FDialogs->ShowError(this, Q(result.Message));
        return;
    }
    // The conversion rewrites the same path, keeping the file's own table reference when the table
    // did not open.
    if (!result.ConvertQuestion.empty() && FDialogs->Confirm(this, Q(result.ConvertQuestion)))
        SaveScene(Path, ConvertedScene(record));
}

TSceneRecord TSolarSystemForm::ConvertedScene(const TSceneRecord& Loaded) const {
    // The file is rewritten in place: a table that could not be opened here keeps the reference
    // the file had instead of the fallback.
    TSceneRecord r = CollectScene();
    if (!FAsterForm->Table.Active()) {
        r.TableLocation = Loaded.TableLocation;
        r.TableName = Loaded.TableName;
    }
    return r;
}

bool TSolarSystemForm::SaveScene(const QString& Path) {
    return SaveScene(Path, CollectScene());
}

bool TSolarSystemForm::SaveScene(const QString& Path, const TSceneRecord& Record) {
    const std::string error = ::SaveScene(S(Path), *FSolarSystem, Record);
    if (error.empty()) return true;
    if (SessionEnding())
        std::fprintf(stderr, "solvista: %s\n", error.c_str()); // nobody left to close a box
    else
        FDialogs->ShowError(this, Q(error));
    return false;
}

// The dialog opens in the current scene's folder with its name preselected, except for last.orb,
// whose name is left blank. With no scene yet, it opens in the scene folder.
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
    // After the template, the scene counts as last.orb in the scene folder. A later Save dialog
    // therefore opens there with no name offered, and template.orb is not proposed.
    FSceneFileName = QDir(FSceneDir).filePath("last.orb");
    UpdateControls();
}

void TSolarSystemForm::ActAboutExecute() {
    TAboutBox box(this);
    FDialogs->RunModal(box);
}

void TSolarSystemForm::ActNextTabExecute() {
    // Wraps around: on the last of three tabs, next is 3, which is out of range, so it goes back
    // to 0.
    const int next = FPageControl->currentIndex() + 1;
    FPageControl->setCurrentIndex(next >= FPageControl->count() ? 0 : next);
}

void TSolarSystemForm::FilesDropped(const QStringList& Files) {
    if (Files.isEmpty()) return;
    const QString& first = Files.first();
    // Only the first file counts, and only if it ends in .orb in exactly that case. A blank name
    // from a non-local URL fails this test, and nothing happens.
    if (!first.endsWith(".orb", Qt::CaseSensitive)) return;
    try {
        LoadScene(first);
    } catch (const ESceneOpenError& e) {
        FDialogs->ShowError(this, Q(e.what()));
    }
}

// ------------------------------------------------------------------------------------------------
// Window events

void TSolarSystemForm::RepaintScene() {
    FPaintBox->update();
}

void TSolarSystemForm::RedrawSceneNow() {
    FPaintBox->repaint();
}

void TSolarSystemForm::RepaintWindow() {
    update();
    FPaintBox->update();
}

// Makes the area beside the panel square. With a 200-pixel panel and a 900x600 window, 600+200 is
// less than 900, so the width drops to 800. Otherwise the height becomes the width minus the
// panel.
void TSolarSystemForm::KeepPaintBoxSquare() {
    const int panel = FControlPanel->width();
    if (height() + panel < width())
        resize(height() + panel, height());
    else
        resize(width(), width() - panel);
}

bool TSolarSystemForm::eventFilter(QObject* Watched, QEvent* Event) {
    switch (Event->type()) {
    case QEvent::MouseMove:
        if (Watched == FPaintBox || Watched == FControlPanel || Watched == FPageControl) KeepPaintBoxSquare();
        break;
    default:
        break;
    }
    return QWidget::eventFilter(Watched, Event);
}

void TSolarSystemForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // The info box, if one was passed, is hidden once the main window appears or becomes active.
    if (FOptions.InfoBox) FOptions.InfoBox->hide();
    Guarded([this] { UpdateControls(); });
}

void TSolarSystemForm::closeEvent(QCloseEvent* Event) {
    QWidget::closeEvent(Event);
    // A close refused by the base handler leaves everything running and unsaved.
    if (!Event->isAccepted()) return;
    // Written before anything else closes, so last.orb records the monitor and the description as
    // they are on screen. The secondary windows then go with the main one: one left visible (the
    // description refuses to close by itself) would keep the program from ending.
    FormDestroy();
    if (FMonitorForm) FMonitorForm->hide();
    if (FDescriptionForm) FDescriptionForm->hide();
}

void TSolarSystemForm::changeEvent(QEvent* Event) {
    QWidget::changeEvent(Event);
    if (Event->type() == QEvent::ActivationChange && isActiveWindow() && FOptions.InfoBox)
        FOptions.InfoBox->hide();
}

void TSolarSystemForm::contextMenuEvent(QContextMenuEvent* Event) {
    FPopupMenu->exec(Event->globalPos());
}

void TSolarSystemForm::dragEnterEvent(QDragEnterEvent* Event) {
    // Any drag carrying URLs is accepted; the file type is checked only on drop.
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
