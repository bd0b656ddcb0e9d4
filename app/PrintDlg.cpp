/*
 * Prints the component's scene on one page and offers a dialog to choose where and how.
 * PageGeometry derives a square drawing area from the page size; PrintScenePage draws the scene
 * and its caption through a QPainter on the printer, writing a PDF to a temporary file first and
 * renaming it over the target. TPrintDlg owns its QPrinter: with no installed printer it starts in
 * PDF mode with a file in the home directory, and ShowPrinter re-reads the printer after each
 * change to update the label, the PDF file row, the OK button and the colour choices. ColorScheme
 * gives the chosen scheme as 0 to 3, and ApplyToPrinter copies the count of copies, resolution and
 * margins into the printer.
 */
#include "PrintDlg.h"

#include "Dialogs.h"
#include "QtCanvas.h"
#include "SceneCaption.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace {

// The resolution asked of the driver: the medium print quality of the job.
constexpr int MediumResolution = 300;

int Round(double V) {
    // lrint rounds to the nearest integer in the current rounding mode; under the default mode
    // halves go to even, so 198.5 gives 198.
    return int(std::lrint(V));
}

QString DirectoryOfFile(const QString& Name) {
    // Keeps everything up to and including the last '/': "/home/u/a.pdf" gives "/home/u/"; a name
    // without a slash gives an empty string.
    return Name.left(Name.lastIndexOf('/') + 1);
}

// More than one bit per pixel: colours can be printed. A PDF file always can.
bool PrinterHasColor(const QPrinter& Printer) {
    if (Printer.outputFormat() == QPrinter::PdfFormat) return true;
    const QPrinterInfo info(Printer);
    // A printer the system knows decides by its colour modes; otherwise the device depth does.
    if (!info.isNull()) return info.supportedColorModes().contains(QPrinter::Color);
    return Printer.depth() > 1;
}

} // namespace

TPageGeometry PageGeometry(int PageWidth, int PageHeight) {
    TPageGeometry g;
    // The square is 80% of the shorter page side, offset 12.5% of it from the left and 10% from
    // the top: a 2480×3508 page gives Side 1984, Left 248, Top 198 (198.4 rounded), and mark size
    // mode 1; mode 2 needs a side above 3200.
    g.Side = Round(std::min(PageWidth, PageHeight) * 0.8);
    g.Left = Round(g.Side * 0.125);
    g.Top = Round(g.Side * 0.1);
    g.MarkSizeMode = g.Side > 3200 ? 2 : 1;
    return g;
}

void PrintScenePage(QPrinter& Printer, TSolarSystem& System, uint8_t ColorScheme) {
    // A PDF file is written beside the target and renamed over it once complete, so a failed
    // print leaves the previous file.
    const bool pdf = Printer.outputFormat() == QPrinter::PdfFormat;
    const QString target = Printer.outputFileName();
    // The temporary name is a hidden file in the target's directory: "/d/scene.pdf" with process
    // id 1234 gives "/d/.scene.pdf.1234.tmp". Staying in one directory keeps the later rename on
    // one file system.
    const QString temp = pdf ? DirectoryOfFile(target) + "." + target.mid(DirectoryOfFile(target).size()) +
                                   "." + QString::number(QCoreApplication::applicationPid()) + ".tmp"
                             : QString();
    // Runs on every exit, including throws: the temporary file is removed and the printer gets its
    // target name back. Without a PDF, Temp is empty and nothing happens.
    struct TRestore {
        QPrinter& P;
        QString Target, Temp;
        ~TRestore() {
            if (Temp.isEmpty()) return;
            QFile::remove(Temp);
            P.setOutputFileName(Target);
        }
    } restore{Printer, target, temp};
    if (pdf) Printer.setOutputFileName(temp);

    // The geometry uses the printer's page size in device pixels.
    const TPageGeometry g = PageGeometry(Printer.width(), Printer.height());
    QPainter painter;
    if (!painter.begin(&Printer))
        throw std::runtime_error(pdf ? "Cannot write the PDF file " + target.toStdString() + "."
                                     : "The printer " + Printer.printerName().toStdString() +
                                           " cannot print.");
    QFont font("Arial");
    font.setPointSize(8);
    painter.setFont(font);
    TQtCanvas canvas(painter);
    System.Draw(&canvas, g.Top, g.Left, g.Side, g.Side, g.MarkSizeMode, ColorScheme);
    // In the complement of the background, as an exported image has it: black text would vanish
    // on the colour scheme's own (by default black) background.
    DrawSceneCaption(canvas, System, g.Left + Round(g.Side * 0.04), g.Top + Round(g.Side * 0.03),
                     ComplementColor(SceneBackground(System, ColorScheme)));
    // The canvas is local, so the component drops it before it is destroyed at the return.
    System.ForgetCanvas(&canvas);
    // A failed end throws before the rename, so the target stays untouched and TRestore deletes
    // the temporary file.
    if (!painter.end()) throw std::runtime_error("Printing failed.");
    if (pdf && std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target).constData()) != 0)
        throw std::runtime_error("Cannot write the PDF file " + target.toStdString() + ".");
}

TPrintDlg::TPrintDlg(TDialogs& Dialogs, QWidget* Parent) : QDialog(Parent), FDialogs(Dialogs) {
    setWindowTitle("Print");
    // Removes the title bar's context help button.
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    LPrinter = new QLabel(this);
    LPrinter->setWordWrap(true);
    LPrinter->setMinimumHeight(2 * fontMetrics().height());
    Label1 = new QLabel("Copies:", this);
    ECopies = new QSpinBox(this);
    // From 1 to 20 copies.
    ECopies->setRange(1, 20);
    ECopies->setValue(1);
    BPrinterSetup = new QPushButton("Settings", this);
    RBBlackOnWhite = new QRadioButton("Black on white", this);
    RBWhiteOnBlack = new QRadioButton("White on black", this);
    RBColor = new QRadioButton("Color", this);
    RBColorWBG = new QRadioButton("Color (white background)", this);
    EPdfFile = new QLineEdit(this);
    SBPdfFile = new QToolButton(this);
    SBPdfFile->setText("...");
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(LPrinter);
    auto* pdfRow = new QHBoxLayout;
    pdfRow->addWidget(EPdfFile, 1);
    pdfRow->addWidget(SBPdfFile);
    layout->addLayout(pdfRow);
    auto* copiesRow = new QHBoxLayout;
    copiesRow->addWidget(Label1);
    copiesRow->addWidget(ECopies);
    copiesRow->addStretch(1);
    copiesRow->addWidget(BPrinterSetup);
    layout->addLayout(copiesRow);
    for (QRadioButton* rb : {RBBlackOnWhite, RBWhiteOnBlack, RBColor, RBColorWBG})
        layout->addWidget(rb);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);

    connect(ECopies, &QSpinBox::valueChanged, this, [this](int Value) { FCopies = Value; });
    connect(BPrinterSetup, &QPushButton::clicked, this, &TPrintDlg::BPrinterSetupClick);
    connect(EPdfFile, &QLineEdit::textChanged, this, [this](const QString& Text) {
        // The file field drives the printer only while no printer is installed; a blank or
        // spaces-only name disables OK.
        if (!FHasPrinter) {
            FPrinter.setOutputFileName(Text.trimmed());
            OKBtn->setEnabled(!Text.trimmed().isEmpty());
        }
    });
    connect(SBPdfFile, &QToolButton::clicked, this, [this] {
        const QString current = EPdfFile->text().trimmed();
        // The save dialog opens in the current name's directory with its file name offered.
        const auto chosen =
            FDialogs.GetSaveFileName(this, "Print to PDF file", DirectoryOfPdf(current),
                                     current.mid(DirectoryOfPdf(current).size()), "PDF documents (*.pdf)");
        if (chosen) EPdfFile->setText(*chosen);
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // With no installed printer the dialog starts in PDF mode with a file in the home directory.
    FHasPrinter = !QPrinterInfo::availablePrinterNames().isEmpty();
    if (!FHasPrinter) UsePdfFile(QDir::home().filePath("solvista.pdf"));
    Prepare();
}

QString TPrintDlg::DirectoryOfPdf(const QString& Name) {
    return DirectoryOfFile(Name);
}

void TPrintDlg::UsePdfFile(const QString& FileName) {
    FHasPrinter = false;
    FPrinter.setOutputFormat(QPrinter::PdfFormat);
    FPrinter.setOutputFileName(FileName);
    // The text is set only when it differs, so the field's textChanged handler does not run again
    // for the same name.
    if (EPdfFile->text() != FileName) EPdfFile->setText(FileName);
    ShowPrinter();
}

void TPrintDlg::ShowPrinter() {
    const bool pdf = FPrinter.outputFormat() == QPrinter::PdfFormat;
    // Three texts: PDF without a printer gives a fixed sentence, PDF chosen in the printer setup
    // gives the file name, and anything else gives the printer's name.
    LPrinter->setText(pdf && !FHasPrinter ? "No printer is installed. The page is printed to this PDF file:"
                      : pdf               ? "PDF file " + FPrinter.outputFileName()
                                          : FPrinter.printerName());
    EPdfFile->setVisible(pdf && !FHasPrinter);
    SBPdfFile->setVisible(pdf && !FHasPrinter);
    // Only a PDF with a blank file name disables OK.
    OKBtn->setEnabled(!(pdf && FPrinter.outputFileName().trimmed().isEmpty()));
    EnableColorChoices(PrinterHasColor(FPrinter));
    // The size is recomputed after each change of label and rows, and is never below 168×199.
    setFixedSize(sizeHint().expandedTo(QSize(168, 199)));
}

void TPrintDlg::EnableColorChoices(bool Color) {
    RBColor->setEnabled(Color);
    RBColorWBG->setEnabled(Color);
    // A colour choice that has just become unavailable falls back to Black on white.
    if (!Color && (RBColor->isChecked() || RBColorWBG->isChecked())) RBBlackOnWhite->setChecked(true);
}

void TPrintDlg::Prepare() {
    ShowPrinter();
    RBBlackOnWhite->setChecked(true);
    ECopies->setValue(1);
    // setValue(1) emits no signal when the spin box already holds 1, so FCopies is set directly.
    FCopies = 1;
}

void TPrintDlg::BPrinterSetupClick() {
    QPrintDialog dialog(&FPrinter, this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    dialog.setWindowTitle("Printer setup");
    FDialogs.RunModal(dialog);
    // A PDF file chosen in the setup dialog while no printer is installed is shown in the file
    // field, whose handler takes it back into the printer.
    if (FPrinter.outputFormat() == QPrinter::PdfFormat && !FPrinter.outputFileName().isEmpty() &&
        !FHasPrinter)
        EPdfFile->setText(FPrinter.outputFileName());
    ShowPrinter();
}

uint8_t TPrintDlg::ColorScheme() const {
    // The radio buttons map to 1, 2 and 3; Black on white, or no choice, gives 0.
    if (RBWhiteOnBlack->isChecked()) return 1;
    if (RBColor->isChecked()) return 2;
    if (RBColorWBG->isChecked()) return 3;
    return 0;
}

void TPrintDlg::ApplyToPrinter() {
    FPrinter.setCopyCount(FCopies);
    FPrinter.setDocName("Solvista document");
    // The driver's medium quality: a middling resolution rather than the device's finest.
    FPrinter.setResolution(MediumResolution);
    // A PDF page is all printable; a real printer keeps its own margins.
    if (FPrinter.outputFormat() == QPrinter::PdfFormat) {
        // The PDF page has zero margins, so the drawing area covers the whole page.
        FPrinter.setFullPage(true);
        FPrinter.setPageMargins(QMarginsF(0, 0, 0, 0));
    } else {
        FPrinter.setFullPage(false);
    }
}
