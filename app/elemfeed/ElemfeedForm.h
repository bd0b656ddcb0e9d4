#pragma once
// elemfeed's one window: the import definition in controls, its files, and the import run on a
// worker thread so the window keeps painting and can cancel it.

#include "ImportEngine.h"

#include <QWidget>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;

class TElemfeedForm : public QWidget {
    Q_OBJECT

  public:
    // Location: the data location that receives the tables. ProgramDir: where "last.svi" lives
    // and where the definition-file dialogs start; by default ElemfeedSettingsFolder and
    // ShippedDefinitionsFolder.
    explicit TElemfeedForm(std::string Location = DefaultDataLocation, std::filesystem::path ProgramDir = {},
                           QWidget* Parent = nullptr);
    ~TElemfeedForm() override;

    // User interaction that tests replace: message boxes, the replace question, file dialogs.
    std::function<void(const QString&)> ShowMessage;
    std::function<bool(const QString&)> Confirm;
    std::function<std::optional<QString>(const QString&Title, const QString&Directory, const QString&File,
                                         const QString&Filter)>
        AskOpenFile, AskSaveFile;

    void ReadControls();
    void UpdateEnabling();
    void ShowCounts();
    void LoadDefinition(const std::filesystem::path& File);
    void SaveDefinition(const std::filesystem::path& File);

    const TImportDefinition& Definition() const { return FDefinition; }
    const std::string& DefinitionFileName() const { return FDefinitionFileName; }
    const std::string& Location() const { return FLocation; }
    bool Running() const { return FWorker.joinable(); }
    TImporter& Importer() { return FImporter; }

    // Controls, named as the definition's fields they hold.
    QLineEdit *EditInputFileName, *EditTableFileName, *EditFixedEpoch;
    QToolButton* SBInputFile;
    std::array<QLabel*, SlotCount> Labels;
    std::array<QSpinBox*, SlotCount> SEStart, SELength;
    QRadioButton *RBJulianDate, *RBDate1, *RBDate2, *RBPacked, *RBFixed;
    QSpinBox* SEMaxRecordCount;
    QCheckBox *CBMPCClassification, *CBHasReference, *CBHasComputer;
    QComboBox *CBSemiMajorAxis, *CBLongitudeOfPerihelion, *CBMeanLongitudeEpoch;
    QPushButton *ButtonOpen, *ButtonSave, *ButtonStart, *ButtonCancel, *ButtonExit;
    QLabel *LabelLines, *LabelIgnored, *LabelImported, *LabelStage;
    QProgressBar* ProgressBar;

    void SBInputFileClick();
    void ButtonOpenClick();
    void ButtonSaveClick();
    void ButtonStartClick();
    void ButtonCancelClick();

  signals:
    // Emitted on the window's thread when a run has ended (well or not).
    void ImportFinished(bool Done);

  protected:
    void showEvent(QShowEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;

  private:
    std::string FLocation;
    std::filesystem::path FProgramDir;
    std::filesystem::path FDefinitionsDir; // where the definition dialogs start
    TImportDefinition FDefinition;
    std::string FDefinitionFileName;
    TImportCounters FCounters;
    TImporter FImporter;
    std::thread FWorker;
    std::mutex FCountersMutex;
    TImportCounters FPendingCounters; // from the worker, under the mutex
    bool FCountersQueued = false;
    std::atomic<bool> FWorkerDone{true};
    bool FShown = false, FCloseWhenDone = false;
    bool FCancelledRun = false, FFocusFixedEpoch = false; // of the last run
    std::vector<QWidget*> FInputs;                        // what takes no input during a run

    std::filesystem::path LastSviPath() const { return FProgramDir / "last.svi"; }
    void SetRunning(bool Running);
    void RunFinished(bool Done, const QString& Error);
    void WriteControls();
};
