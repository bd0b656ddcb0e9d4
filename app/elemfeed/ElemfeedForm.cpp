/*
 * A window that edits an import definition (input file, table name, the start and length of each
 * field's column slot, epoch format and options), loads and saves it as .svi files, and runs an
 * importer on a worker thread. WriteControls and ReadControls copy FDefinition into the controls
 * and back, and UpdateEnabling enables only the slot rows the chosen options read. A start copies
 * the definition into FImporter and hooks its events, so that messages, questions and counters
 * reach this thread; the worker's end then queues RunFinished, which joins the thread and enables
 * the inputs again. The last definition is loaded on first show and saved on close. Closing during
 * a run cancels the run, and the window closes once the run has ended.
 */
#include "ElemfeedForm.h"

#include "ElemfeedFiles.h"
#include "ElemfeedWindow.h"
#include "Files.h"
#include "NumberFormat.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <system_error>

namespace fs = std::filesystem;

namespace {

QString Q(const std::string& S) {
    return QString::fromStdString(S);
}

const char* InputFilter = "all files (*);;text files (*.txt);;*.dat files (*.dat);;compressed files (*.gz)";
const char* DefinitionFilter = "import definition files (*.svi);;all files (*)";

} // namespace

// An empty ProgramDir picks the settings folder and the shipped definitions folder; any other
// ProgramDir serves as both folders.
TElemfeedForm::TElemfeedForm(std::string Location, fs::path ProgramDir, QWidget* Parent)
    : QWidget(Parent), FLocation(std::move(Location)),
      FProgramDir(ProgramDir.empty() ? ElemfeedSettingsFolder() : ProgramDir),
      FDefinitionsDir(ProgramDir.empty() ? ShippedDefinitionsFolder() : ProgramDir) {
    setWindowTitle("import data");
    // The methods below raise their message boxes and file dialogs through these callables.
    ShowMessage = [this](const QString& Text) {
        QMessageBox::information(this, QApplication::applicationName(), Text);
    };
    Confirm = [this](const QString& Text) {
        return QMessageBox::question(this, QApplication::applicationName(), Text,
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };
    AskOpenFile = [this](const QString& Title, const QString& Dir, const QString& File,
                         const QString& Filter) -> std::optional<QString> {
        // A file chosen before opens the dialog at that file, otherwise at Dir; a cancelled dialog
        // returns an empty name, which becomes nullopt.
        const QString name = QFileDialog::getOpenFileName(this, Title, File.isEmpty() ? Dir : File, Filter);
        if (name.isEmpty()) return std::nullopt;
        return name;
    };
    AskSaveFile = [this](const QString& Title, const QString& Dir, const QString& File,
                         const QString& Filter) -> std::optional<QString> {
        QFileDialog dialog(this, Title, File.isEmpty() ? Dir : File, Filter);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // A name typed without an extension gets .svi.
        dialog.setDefaultSuffix("svi");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
        return dialog.selectedFiles().front();
    };

    auto* top = new QVBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize); // a fixed-size dialog-style window

    auto* GroupBox1 = new QGroupBox("input file");
    auto* g1 = new QHBoxLayout(GroupBox1);
    EditInputFileName = new QLineEdit;
    EditInputFileName->setMinimumWidth(320);
    SBInputFile = new QToolButton;
    SBInputFile->setText("...");
    g1->addWidget(EditInputFileName);
    g1->addWidget(SBInputFile);
    auto* GroupBox2 = new QGroupBox("data table name");
    auto* g2 = new QHBoxLayout(GroupBox2);
    EditTableFileName = new QLineEdit;
    g2->addWidget(EditTableFileName);

    auto* GroupBox3 = new QGroupBox("fields");
    auto* g3 = new QGridLayout(GroupBox3);
    g3->addWidget(new QLabel("start"), 0, 1);
    g3->addWidget(new QLabel("length"), 0, 2);
    // Row 0 holds the column headings, so slot i goes into row i + 1.
    for (int i = 0; i < SlotCount; ++i) {
        Labels[i] = new QLabel(SlotLabels[i]);
        SEStart[i] = new QSpinBox;
        SEStart[i]->setRange(1, MaxSlotStart);
        SELength[i] = new QSpinBox;
        SELength[i]->setRange(1, MaxSlotLength);
        g3->addWidget(Labels[i], i + 1, 0);
        g3->addWidget(SEStart[i], i + 1, 1);
        g3->addWidget(SELength[i], i + 1, 2);
    }

    auto* GroupBox4 = new QGroupBox("options");
    auto* g4 = new QVBoxLayout(GroupBox4);
    auto* dates = new QGroupBox("date format");
    auto* gd = new QGridLayout(dates);
    RBJulianDate = new QRadioButton("julian date");
    RBDate1 = new QRadioButton("date (YYYYMMDD)");
    RBDate2 = new QRadioButton("date (YYYY MM DD.DDD)");
    RBPacked = new QRadioButton("packed (MPC)");
    RBFixed = new QRadioButton("fixed (JD)");
    // The group makes the five buttons exclusive. toggled fires for the button that loses its
    // check as well as for the one that gains it, so UpdateEnabling may run twice per change.
    auto* epochGroup = new QButtonGroup(this);
    int row = 0;
    for (QRadioButton* rb : {RBJulianDate, RBDate1, RBDate2, RBPacked, RBFixed}) {
        epochGroup->addButton(rb);
        gd->addWidget(rb, row++, 0);
        connect(rb, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
    }
    EditFixedEpoch = new QLineEdit;
    // Row 4 places the edit beside RBFixed, the fifth button.
    gd->addWidget(EditFixedEpoch, 4, 1);
    g4->addWidget(dates);
    auto* limit = new QHBoxLayout;
    SEMaxRecordCount = new QSpinBox;
    SEMaxRecordCount->setRange(1, MaxRecordLimit);
    limit->addWidget(new QLabel("stop after"));
    limit->addWidget(SEMaxRecordCount);
    limit->addWidget(new QLabel("records"));
    limit->addStretch();
    g4->addLayout(limit);
    CBMPCClassification = new QCheckBox("MPC classification information");
    CBHasReference = new QCheckBox("include reference information");
    CBHasComputer = new QCheckBox("include computer information");
    for (QCheckBox* cb : {CBMPCClassification, CBHasReference, CBHasComputer}) {
        g4->addWidget(cb);
        connect(cb, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
    }
    auto* lists = new QGridLayout;
    CBSemiMajorAxis = new QComboBox;
    CBSemiMajorAxis->addItems(
        {"direct", "calculated from perihel dist. / ecc.", "calculated from daily motion"});
    CBLongitudeOfPerihelion = new QComboBox;
    CBLongitudeOfPerihelion->addItems({"direct", "calculated from arg. of perihelion"});
    CBMeanLongitudeEpoch = new QComboBox;
    CBMeanLongitudeEpoch->addItems({"direct", "calculated from lon./pass. of perihelion"});
    row = 0;
    for (auto [caption, list] : {std::pair{"semi major axis:", CBSemiMajorAxis},
                                 std::pair{"longitude of perihelion:", CBLongitudeOfPerihelion},
                                 std::pair{"mean longitude / epoch:", CBMeanLongitudeEpoch}}) {
        lists->addWidget(new QLabel(caption), row, 0);
        lists->addWidget(list, row++, 1);
        connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabling(); });
    }
    g4->addLayout(lists);
    g4->addStretch();

    auto* buttons = new QHBoxLayout;
    ButtonOpen = new QPushButton("open file");
    ButtonSave = new QPushButton("save to file");
    ButtonStart = new QPushButton("start");
    ButtonCancel = new QPushButton("cancel");
    ButtonExit = new QPushButton("exit");
    for (QPushButton* b : {ButtonOpen, ButtonSave, ButtonStart, ButtonCancel, ButtonExit})
        buttons->addWidget(b);

    auto* GroupBox5 = new QGroupBox;
    auto* g5 = new QGridLayout(GroupBox5);
    LabelLines = new QLabel;
    LabelIgnored = new QLabel;
    LabelImported = new QLabel;
    LabelStage = new QLabel;
    LabelStage->setWordWrap(true); // a stop at the record limit is said in a sentence
    ProgressBar = new QProgressBar;
    ProgressBar->setRange(0, 100);
    g5->addWidget(LabelLines, 0, 0);
    g5->addWidget(LabelIgnored, 0, 1);
    g5->addWidget(LabelImported, 0, 2);
    g5->addWidget(ProgressBar, 1, 0, 1, 2);
    g5->addWidget(LabelStage, 1, 2);

    auto* middle = new QHBoxLayout;
    middle->addWidget(GroupBox3);
    middle->addWidget(GroupBox4);
    top->addWidget(GroupBox1);
    top->addWidget(GroupBox2);
    top->addLayout(middle);
    top->addLayout(buttons);
    top->addWidget(GroupBox5);
    // These inputs are disabled during a run. ButtonCancel is not among them, since SetRunning
    // sets it the opposite way.
    FInputs = {GroupBox1, GroupBox2, GroupBox3, GroupBox4, ButtonOpen, ButtonSave, ButtonStart, ButtonExit};

    connect(SBInputFile, &QToolButton::clicked, this, [this] { SBInputFileClick(); });
    connect(ButtonOpen, &QPushButton::clicked, this, [this] { ButtonOpenClick(); });
    connect(ButtonSave, &QPushButton::clicked, this, [this] { ButtonSaveClick(); });
    connect(ButtonStart, &QPushButton::clicked, this, [this] { ButtonStartClick(); });
    connect(ButtonCancel, &QPushButton::clicked, this, [this] { ButtonCancelClick(); });
    connect(ButtonExit, &QPushButton::clicked, this, [this] { close(); });

    // The start-up values: those of a new definition, the flags cleared, every list on "direct".
    FDefinition = TImportDefinition();
    // SetRunning(false) also runs UpdateEnabling, so the rows match the lists from the start.
    WriteControls();
    SetRunning(false);
}

// A worker still running may be blocked in a BlockingQueuedConnection call to this thread. Joining
// at once would deadlock, so events are processed until the worker marks itself done, and only
// then is it joined.
TElemfeedForm::~TElemfeedForm() {
    if (FWorker.joinable()) {
        // The worker may be waiting for this thread (a message, a question): keep serving it.
        FImporter.Cancel();
        while (FWorker.joinable() && !FWorkerDone)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (FWorker.joinable()) FWorker.join();
    }
}

// ---- Controls and the definition ----

void TElemfeedForm::WriteControls() {
    const TImportDefinition& D = FDefinition;
    EditInputFileName->setText(Q(D.InputFile));
    EditTableFileName->setText(Q(D.TableName));
    for (int i = 0; i < SlotCount; ++i) {
        SEStart[i]->setValue(D.Slots[i].Start);
        SELength[i]->setValue(D.Slots[i].Length);
    }
    CBSemiMajorAxis->setCurrentIndex(D.SemiMajorAxisData);
    CBLongitudeOfPerihelion->setCurrentIndex(D.LonPerihelionData);
    CBMeanLongitudeEpoch->setCurrentIndex(D.MeanLongEpochData);
    const std::array<QRadioButton*, 5> formats = {RBJulianDate, RBDate1, RBDate2, RBPacked, RBFixed};
    // Formats 1 to 5 map, in order, to the five buttons. A value out of range leaves whichever
    // button was already checked.
    if (D.EpochFormat >= 1 && D.EpochFormat <= 5)
        formats[static_cast<size_t>(D.EpochFormat - 1)]->setChecked(true);
    EditFixedEpoch->setText(Q(FormatGeneral(D.FixedEpoch, '.', 15)));
    SEMaxRecordCount->setValue(D.MaxRecordCount);
    CBMPCClassification->setChecked(D.MPCClassification);
    CBHasReference->setChecked(D.HasReference);
    CBHasComputer->setChecked(D.HasComputer);
}

void TElemfeedForm::ReadControls() {
    TImportDefinition& D = FDefinition;
    // Surrounding blanks are cut from both names.
    D.InputFile = EditInputFileName->text().trimmed().toStdString();
    D.TableName = EditTableFileName->text().trimmed().toStdString();
    for (int i = 0; i < SlotCount; ++i) {
        D.Slots[i].Start = SEStart[i]->value();
        D.Slots[i].Length = SELength[i]->value();
    }
    D.SemiMajorAxisData = CBSemiMajorAxis->currentIndex();
    D.LonPerihelionData = CBLongitudeOfPerihelion->currentIndex();
    D.MeanLongEpochData = CBMeanLongitudeEpoch->currentIndex();
    const std::array<QRadioButton*, 5> formats = {RBJulianDate, RBDate1, RBDate2, RBPacked, RBFixed};
    // If no button is checked, EpochFormat keeps its value.
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i]->isChecked()) D.EpochFormat = static_cast<int32_t>(i + 1);
    D.FixedEpoch = FixedEpochFromText(EditFixedEpoch->text().toStdString());
    D.MaxRecordCount = SEMaxRecordCount->value();
    D.MPCClassification = CBMPCClassification->isChecked();
    D.HasReference = CBHasReference->isChecked();
    D.HasComputer = CBHasComputer->isChecked();
}

// Each list enables only the rows its choice reads. For example, semi major axis index 2 (from
// daily motion) enables the daily motion row and disables the semi major axis and perihelion
// distance rows. Name, eccentricity, inclination and ascending node are always on.
void TElemfeedForm::UpdateEnabling() {
    auto row = [&](TSlotIndex Slot, bool On) {
        Labels[Slot]->setEnabled(On);
        SEStart[Slot]->setEnabled(On);
        SELength[Slot]->setEnabled(On);
    };
    const int a = CBSemiMajorAxis->currentIndex();
    row(siSemiMajorAxis, a == 0);
    row(siDistPerihelion, a == 1);
    row(siDailyMotion, a == 2);
    const int w = CBLongitudeOfPerihelion->currentIndex();
    row(siLonPerihelion, w == 0);
    row(siArgPerihelion, w == 1);
    const int m = CBMeanLongitudeEpoch->currentIndex();
    // Direct mean longitude needs both the mean anomaly and the epoch rows; index 1 needs the
    // perihelion passage row instead.
    row(siMeanAnomaly, m == 0);
    row(siEpoch, m == 0);
    row(siPerihelionPass, m == 1);
    EditFixedEpoch->setEnabled(RBFixed->isChecked());
    row(siMPCClassification, CBMPCClassification->isChecked());
    row(siReference, CBHasReference->isChecked());
    row(siComputer, CBHasComputer->isChecked());
    for (TSlotIndex s : {siName, siEccentricity, siInclination, siLonAscNode})
        row(s, true);
}

void TElemfeedForm::ShowCounts() {
    const auto t = CounterTexts(FCounters);
    LabelLines->setText(Q(t[0]));
    LabelIgnored->setText(Q(t[1]));
    // Records read before a cancel were never stored: the old table, if any, is as it was.
    LabelImported->setText(FCancelledRun ? QString("import cancelled, the table is unchanged") : Q(t[2]));
    // A percentage of bytes read: 250 of 1000 gives 25. A zero total gives 0, which avoids a
    // division by zero.
    ProgressBar->setValue(
        FCounters.BytesTotal > 0 ? static_cast<int>(100 * FCounters.BytesRead / FCounters.BytesTotal) : 0);
    // The record limit shown is the one of the definition the importer ran with, not the one the
    // controls now show.
    LabelStage->setText(FCounters.Stage == TImportStage::Indexing ? "building the indexes..."
                        : FCounters.StoppedAtLimit ? Q(RecordLimitText(FImporter.Definition.MaxRecordCount))
                                                   : QString());
}

// Reading the controls first makes their values the defaults for keys the file lacks. After the
// load the controls are written and read again, so FDefinition holds what the controls accept; a
// spin box clamps an out-of-range start of 0 to 1, for example.
void TElemfeedForm::LoadDefinition(const fs::path& File) {
    ReadControls(); // the check boxes' state is the default of their keys
    ::LoadDefinition(File, FDefinition);
    WriteControls();
    ReadControls();
    UpdateEnabling();
}

// What is saved is what the controls show, not an older FDefinition.
void TElemfeedForm::SaveDefinition(const fs::path& File) {
    ReadControls();
    ::SaveDefinition(File, FDefinition);
}

// ---- Buttons ----

void TElemfeedForm::SBInputFileClick() {
    // The dialog opens in the folder of the current input file. A cancel keeps the old name, and
    // the edit is set to the definition's name in both cases.
    const fs::path current(FDefinition.InputFile);
    if (const auto name = AskOpenFile("input file", Q(current.parent_path().string()),
                                      Q(FDefinition.InputFile), InputFilter))
        FDefinition.InputFile = name->toStdString();
    EditInputFileName->setText(Q(FDefinition.InputFile));
}

void TElemfeedForm::ButtonOpenClick() {
    const auto name = AskOpenFile("open import definition", Q(FDefinitionsDir.string()),
                                  Q(FDefinitionFileName), DefinitionFilter);
    if (!name) return;
    FDefinitionFileName = name->toStdString();
    // For example, "mpc" becomes "mpc.svi".
    if (fs::path(FDefinitionFileName).extension().empty()) FDefinitionFileName += ".svi";
    std::error_code ec;
    // The error_code form makes a failed check count as a missing file instead of throwing.
    if (!fs::is_regular_file(FDefinitionFileName, ec)) {
        ShowMessage("The definition file '" + Q(FDefinitionFileName) + "' does not exist.");
        return;
    }
    LoadDefinition(FDefinitionFileName);
}

void TElemfeedForm::ButtonSaveClick() {
    const auto name = AskSaveFile("save import definition", Q(FDefinitionsDir.string()),
                                  Q(FDefinitionFileName), DefinitionFilter);
    if (!name) return;
    FDefinitionFileName = name->toStdString();
    if (fs::path(FDefinitionFileName).extension().empty()) FDefinitionFileName += ".svi";
    // A failed save is reported in a message; the exception goes no further.
    try {
        SaveDefinition(FDefinitionFileName);
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TElemfeedForm::ButtonCancelClick() {
    // The worker notices the cancel; the end of the run comes through RunFinished.
    if (Running()) FImporter.Cancel();
}

void TElemfeedForm::SetRunning(bool Running) {
    for (QWidget* w : FInputs)
        w->setEnabled(!Running); // no other input while a run goes on
    ButtonCancel->setEnabled(Running);
    if (!Running) UpdateEnabling();
}

// A second start during a run is ignored. The importer takes its own copy of the definition, so
// edits made during the run cannot reach it.
void TElemfeedForm::ButtonStartClick() {
    if (Running()) return;
    ReadControls();
    FCounters = {};
    FCancelledRun = FFocusFixedEpoch = false;
    ShowCounts();
    FImporter.Definition = FDefinition;
    FImporter.Location = FLocation;
    FImporter.CounterInterval = std::chrono::milliseconds(50); // the counters repaint at most this often
    // The engine runs on the worker; whatever it asks or says is done on this thread.
    FImporter.Events.Message = [this](TImportMessage Kind, const std::string& Text) {
        // The worker waits until the message has been shown.
        QMetaObject::invokeMethod(
            this,
            [this, Kind, Text] {
                ShowMessage(Q(Text));
                // The edit is disabled until the run has ended: it takes the focus then.
                if (Kind == TImportMessage::InvalidEpoch) FFocusFixedEpoch = true;
            },
            Qt::BlockingQueuedConnection);
    };
    FImporter.Events.Confirm = [this](const std::string& Question) {
        bool yes = false;
        // Because the call blocks, the worker's local yes stays alive until the answer is written
        // into it.
        QMetaObject::invokeMethod(
            this, [&] { yes = Confirm(Q(Question)); }, Qt::BlockingQueuedConnection);
        return yes;
    };
    // Updates are coalesced: each call stores the newest counters, and at most one repaint is
    // queued at a time. Three updates before this thread runs give one repaint, showing the third.
    FImporter.Events.Counters = [this](const TImportCounters& C) {
        std::lock_guard<std::mutex> lock(FCountersMutex);
        FPendingCounters = C;
        if (FCountersQueued) return;
        FCountersQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                {
                    std::lock_guard<std::mutex> lock(FCountersMutex);
                    FCounters = FPendingCounters;
                    FCountersQueued = false;
                }
                ShowCounts();
            },
            Qt::QueuedConnection);
    };
    FImporter.ResetCancel(); // here, before the worker runs, so that no early Cancel is lost
    SetRunning(true);
    FWorkerDone = false;
    // An exception from the engine becomes the error text. FWorkerDone is set before the end is
    // queued, so the destructor's wait can end.
    FWorker = std::thread([this] {
        bool done = false;
        QString error;
        try {
            done = FImporter.Start();
        } catch (const std::exception& e) {
            error = QString::fromLocal8Bit(e.what());
        }
        // The final counters are read here, so the end shows the last state even if a coalesced
        // update was dropped.
        const TImportCounters last = FImporter.Counters();
        FWorkerDone = true;
        QMetaObject::invokeMethod(
            this,
            [this, done, error, last] {
                FCounters = last;
                RunFinished(done, error);
            },
            Qt::QueuedConnection);
    });
}

// The worker has finished its work by now, so the join returns quickly. FCountersQueued is cleared
// so the next run can queue updates again.
void TElemfeedForm::RunFinished(bool Done, const QString& Error) {
    if (FWorker.joinable()) FWorker.join();
    {
        std::lock_guard<std::mutex> lock(FCountersMutex);
        FCountersQueued = false;
    }
    // A run that failed without a cancel is not called cancelled.
    FCancelledRun = !Done && FImporter.Cancelled();
    ShowCounts();
    SetRunning(false);
    // The focus is set only now, after SetRunning has enabled the edit again.
    if (FFocusFixedEpoch) {
        FFocusFixedEpoch = false;
        EditFixedEpoch->setFocus(Qt::OtherFocusReason);
        EditFixedEpoch->selectAll();
    }
    if (!Error.isEmpty()) ShowMessage(Error);
    emit ImportFinished(Done);
    // A close that was asked for during the run is carried out now.
    if (FCloseWhenDone) close();
}

// ---- Start and end ----

void TElemfeedForm::showEvent(QShowEvent* Event) {
    QWidget::showEvent(Event);
    // Only the first show loads the last definition; a missing file leaves the start-up values.
    if (FShown) return;
    FShown = true;
    FCounters = {};
    std::error_code ec;
    if (fs::is_regular_file(LastSviPath(), ec)) LoadDefinition(LastSviPath());
    ReadControls();
    UpdateEnabling();
    ShowCounts();
}

void TElemfeedForm::closeEvent(QCloseEvent* Event) {
    // The close is refused for now, and RunFinished closes the window when the run has stopped.
    if (Running()) {
        // The run stops first, leaving any old table as it was; the window closes when it has.
        FCloseWhenDone = true;
        FImporter.Cancel();
        Event->ignore();
        return;
    }
    try {
        SaveDefinition(LastSviPath());
    } catch (const std::exception& e) {
        ShowMessage(QString::fromLocal8Bit(e.what()));
    }
    // The importer's table is closed before the window is allowed to close.
    FImporter.Table().Close();
    Event->accept();
}

int RunElemfeedWindow(int argc, char** argv, const std::string& Location) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Solvista Elemfeed"); // also the WM_CLASS the launcher expects
    QGuiApplication::setDesktopFileName("org.solvista.Elemfeed");
    TElemfeedForm form(Location);
    form.show();
    return app.exec();
}
