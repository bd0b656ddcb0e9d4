// Printing and the export as a graphic file: the dialogs' rules, the page geometry, the printed
// page as a PDF rendered by pdftoppm, the written image, and writes that fail.
#include "../common/TempDir.h"
#include "ImageFiles.h"
#include "PrintDlg.h"
#include "SSystemsForm.h"
#include "SaveAsBitmapDlg.h"
#include "SceneCaption.h"
#include "TestDialogs.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPageSize>
#include <QPrintDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// Test dialogs that let the test fill in a modal window before it "closes with OK".
class TModalDialogs : public TTestDialogs {
  public:
    std::function<int(QDialog&)> OnModal;
    int RunModal(QDialog& Dialog) override {
        ++ModalRuns;
        return OnModal ? OnModal(Dialog) : int(QDialog::Accepted);
    }
};

std::string ReadAll(const fs::path& P) {
    std::ifstream in(P, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The folder's entries other than the ones named: temporaries left behind by a failed write.
std::vector<std::string> OtherEntries(const fs::path& Dir, const std::vector<std::string>& Known) {
    std::vector<std::string> other;
    for (const auto& e : fs::directory_iterator(Dir))
        if (std::find(Known.begin(), Known.end(), e.path().filename().string()) == Known.end())
            other.push_back(e.path().filename().string());
    return other;
}

class PrintExport : public ::testing::Test {
  protected:
    TSolarSystemForm& Open() {
        TFormOptions options;
        options.ProgramDir = QString::fromStdString(Dir.Path.string());
        options.UserDir = options.ProgramDir;
        options.Dialogs = &Dialogs;
        Form = std::make_unique<TSolarSystemForm>(options);
        Form->ShowDate({1, 1, 2000, 12, 0, 0, 0});
        Dialogs.Errors.clear(); // the start without a last scene
        return *Form;
    }
    QString Path(const std::string& Name) const { return QString::fromStdString((Dir.Path / Name).string()); }

    TTempDir Dir;
    TModalDialogs Dialogs;
    std::unique_ptr<TSolarSystemForm> Form;
};

} // namespace

TEST(SaveAsBitmapDlg, FileNameRules) {
    TTestDialogs dialogs;
    TSaveAsBitmapDlg dlg(dialogs);
    dlg.SetFileName("/pics/");
    EXPECT_EQ(dlg.FileNameEdit->text(), "default.png");
    EXPECT_EQ(dlg.Directory(), "/pics/");
    EXPECT_TRUE(dlg.OKBtn->isEnabled());
    dlg.FileNameEdit->setText("   ");
    EXPECT_FALSE(dlg.OKBtn->isEnabled()) << "an empty name cannot be confirmed";

    struct {
        const char* Typed;
        const char* Result;
        const char* Directory;
    } cases[] = {
        {"graph.jpg", "/pics/graph.jpg.png", "/pics/"}, {"GRAPH.BMP", "/pics/GRAPH.BMP", "/pics/"},
        {"scene.Png", "/pics/scene.Png", "/pics/"},     {"plain", "/pics/plain.png", "/pics/"},
        {"/other/x.bmp", "/other/x.bmp", "/other/"},
    };
    for (const auto& c : cases) {
        dlg.SetFileName("/pics/old.png");
        dlg.FileNameEdit->setText(c.Typed);
        EXPECT_EQ(dlg.GetFileName(), c.Result) << c.Typed;
        EXPECT_EQ(dlg.Directory(), c.Directory) << c.Typed;
        EXPECT_EQ(dlg.FileName(), c.Result) << c.Typed;
    }

    // "..." opens the chooser in the dialog's directory with the bare name; a choice is taken.
    dialogs.FileAnswer = "/chosen/pic.bmp";
    dlg.SetFileName("/pics/old.png");
    dlg.SBFileName->click();
    EXPECT_EQ(dialogs.ProposedDirectory, "/pics/");
    EXPECT_EQ(dialogs.ProposedName, "old.png");
    EXPECT_EQ(dlg.FileNameEdit->text(), "/chosen/pic.bmp");
    EXPECT_EQ(dlg.Directory(), "/chosen/");

    // Sizes from the settings are held within 50..4000 even when the spin edit shows that already.
    for (auto [given, used] : {std::pair{10000, 4000}, {30, 50}, {4000, 4000}, {10000, 4000}, {750, 750}}) {
        dlg.SetGraphicSize(given);
        EXPECT_EQ(dlg.GraphicSize(), used) << given;
        EXPECT_EQ(dlg.SESize->value(), used) << given;
    }
}

TEST(PrintDlg, PageGeometry) {
    struct {
        int W, H, Side, Left, Top, Marks;
    } cases[] = {
        {4960, 7015, 3968, 496, 397, 2}, // A4 portrait, 600 dpi
        {2480, 3508, 1984, 248, 198, 1}, // A4 portrait, 300 dpi
        {3508, 2480, 1984, 248, 198, 1}, // landscape: the height is the smaller side
        {4000, 5000, 3200, 400, 320, 1}, // 3200 is not more than 3200
    };
    for (const auto& c : cases) {
        const TPageGeometry g = PageGeometry(c.W, c.H);
        EXPECT_EQ(g.Side, c.Side) << c.W << "x" << c.H;
        EXPECT_EQ(g.Left, c.Left) << c.W << "x" << c.H;
        EXPECT_EQ(g.Top, c.Top) << c.W << "x" << c.H;
        EXPECT_EQ(g.MarkSizeMode, c.Marks) << c.W << "x" << c.H;
    }
}

TEST(PrintDlg, FreshStateAndPdfWithoutPrinter) {
    TModalDialogs dialogs;
    TPrintDlg dlg(dialogs);
    dlg.RBWhiteOnBlack->setChecked(true);
    dlg.ECopies->setValue(7);
    EXPECT_EQ(dlg.Copies(), 7);
    EXPECT_EQ(dlg.ColorScheme(), 1);
    dlg.Prepare();
    EXPECT_TRUE(dlg.RBBlackOnWhite->isChecked()) << "the choice is not remembered between prints";
    EXPECT_EQ(dlg.ColorScheme(), 0);
    EXPECT_EQ(dlg.Copies(), 1);
    EXPECT_EQ(dlg.ECopies->minimum(), 1);
    EXPECT_EQ(dlg.ECopies->maximum(), 20);

    dlg.UsePdfFile("/tmp/page.pdf");
    EXPECT_EQ(dlg.Printer().outputFormat(), QPrinter::PdfFormat);
    EXPECT_TRUE(dlg.RBColor->isEnabled() && dlg.RBColorWBG->isEnabled()) << "a PDF file has colours";
    if (!dlg.HasPrinter()) {
        EXPECT_TRUE(dlg.LPrinter->text().contains("No printer is installed"))
            << dlg.LPrinter->text().toStdString();
        EXPECT_FALSE(dlg.EPdfFile->isHidden());
        dlg.EPdfFile->setText(" ");
        EXPECT_FALSE(dlg.OKBtn->isEnabled()) << "no file, no print";
        dlg.EPdfFile->setText("/tmp/other.pdf");
        EXPECT_TRUE(dlg.OKBtn->isEnabled());
        EXPECT_EQ(dlg.Printer().outputFileName(), "/tmp/other.pdf");
    }

    // A monochrome printer: the colour choices go, a checked one falls back to Black on white.
    dlg.RBColorWBG->setChecked(true);
    dlg.EnableColorChoices(false);
    EXPECT_FALSE(dlg.RBColor->isEnabled() || dlg.RBColorWBG->isEnabled());
    EXPECT_TRUE(dlg.RBWhiteOnBlack->isEnabled());
    EXPECT_EQ(dlg.ColorScheme(), 0);

    // Settings opens the platform's printer set-up; the dialog then shows the printer chosen there.
    dialogs.OnModal = [](QDialog& D) {
        auto& setup = dynamic_cast<QPrintDialog&>(D);
        setup.printer()->setOutputFormat(QPrinter::PdfFormat);
        setup.printer()->setOutputFileName("/tmp/chosen.pdf");
        return int(QDialog::Accepted);
    };
    dlg.BPrinterSetup->click();
    EXPECT_EQ(dialogs.ModalRuns, 1);
    EXPECT_TRUE(dlg.RBColor->isEnabled()) << "a PDF file prints colours";
    EXPECT_TRUE(dlg.LPrinter->text().contains("PDF file") || dlg.EPdfFile->text() == "/tmp/chosen.pdf")
        << dlg.LPrinter->text().toStdString();
}

namespace {

// The printed page at 100 dpi as pdftoppm renders it.
TRgbImage RenderPdf(const fs::path& Pdf) {
    const fs::path stem = Pdf.parent_path() / "page";
    const std::string command =
        "pdftoppm -r 100 -singlefile -png '" + Pdf.string() + "' '" + stem.string() + "'";
    if (std::system(command.c_str()) != 0) return {};
    return ReadPngFile(stem.string() + ".png");
}

std::string PdfInfo(const fs::path& Pdf) {
    std::string text;
    if (FILE* p = popen(("pdfinfo '" + Pdf.string() + "'").c_str(), "r")) {
        char buf[512];
        for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
            text.append(buf, n);
        pclose(p);
    }
    return text;
}

bool IsDark(const TRgbImage& I, int X, int Y) {
    const uint8_t* p = I.Row(Y) + 3 * X;
    return p[0] + p[1] + p[2] < 3 * 96;
}

// The pixels of Dark (or light) colour in a box.
int CountIn(const TRgbImage& I, int X1, int Y1, int X2, int Y2, bool Dark) {
    int n = 0;
    for (int y = Y1; y < Y2; ++y)
        for (int x = X1; x < X2; ++x)
            n += IsDark(I, x, y) == Dark;
    return n;
}

} // namespace

// The print action as a user runs it, on a PDF file: an A4 page at 100 dpi is 827 x 1169 pixels;
// the scene's square is 0.8 of the width, 1/10 of it from the left (1/8 of the side) and 0.08 of it
// from the top, and the caption's two lines lie in its top-left corner.
TEST_F(PrintExport, PrintedPageThroughThePrintAction) {
    if (std::system("command -v pdftoppm > /dev/null") != 0)
        GTEST_SKIP() << "pdftoppm (poppler-utils) missing";
    TSolarSystemForm& f = Open();
    for (uint8_t scheme : {uint8_t(0), uint8_t(1)}) {
        const fs::path pdf = Dir.Path / ("page" + std::to_string(scheme) + ".pdf");
        Dialogs.OnModal = [&](QDialog& D) {
            auto& dlg = dynamic_cast<TPrintDlg&>(D);
            EXPECT_TRUE(dlg.RBBlackOnWhite->isChecked());
            dlg.UsePdfFile(QString::fromStdString(pdf.string()));
            dlg.Printer().setPageSize(QPageSize(QPageSize::A4));
            dlg.Printer().setPageOrientation(QPageLayout::Portrait);
            (scheme == 1 ? dlg.RBWhiteOnBlack : dlg.RBBlackOnWhite)->setChecked(true);
            return int(QDialog::Accepted);
        };
        f.ActPrint()->trigger();
        ASSERT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("\n").toStdString();
        EXPECT_NE(PdfInfo(pdf).find("Solvista document"), std::string::npos) << "the job's title";

        const TRgbImage page = RenderPdf(pdf);
        ASSERT_NEAR(page.Width, 827, 1);
        ASSERT_NEAR(page.Height, 1169, 1);
        // The square: side 0.8 x 827 = 662 from x = 83, y = 66 (at 100 dpi).
        const int side = 662, left = 83, top = 66;
        // Bounding box of the dark pixels: the printer marks' frame (scheme 0) or the black
        // background (scheme 1) are exactly the square.
        int x1 = page.Width, y1 = page.Height, x2 = -1, y2 = -1;
        for (int y = 0; y < page.Height; ++y)
            for (int x = 0; x < page.Width; ++x)
                if (IsDark(page, x, y)) {
                    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
                }
        EXPECT_NEAR(x1, left, 2) << "scheme " << int(scheme);
        EXPECT_NEAR(y1, top, 2) << "scheme " << int(scheme);
        EXPECT_NEAR(x2, left + side - 1, 2) << "scheme " << int(scheme);
        EXPECT_NEAR(y2, top + side - 1, 2) << "scheme " << int(scheme);
        // The caption: black text (white on black for scheme 1) from 0.04 and 0.03 of the side,
        // two lines of 8-point text (about 11 pixels each at 100 dpi) and some 130 pixels long.
        const int tx = left + 26, ty = top + 20;
        const bool textDark = scheme != 1;
        const int line1 = CountIn(page, tx, ty, tx + 200, ty + 12, textDark);
        const int line2 = CountIn(page, tx, ty + 12, tx + 200, ty + 24, textDark);
        const int below = CountIn(page, tx, ty + 26, tx + 200, ty + 38, textDark);
        EXPECT_GT(line1, 150) << "scheme " << int(scheme);
        EXPECT_GT(line2, 100) << "scheme " << int(scheme);
        EXPECT_LT(below, line2 / 3) << "two lines only, scheme " << int(scheme);
        // The screen is the component's canvas again, with its scheme and marks.
        EXPECT_NE(f.System().LastCanvas(), nullptr);
        EXPECT_EQ(f.System().ColorScheme(), 2);
        EXPECT_EQ(f.System().MarkSizeMode(), 0);
    }
    // A PDF file that cannot be made: the message, no file and no temporary.
    Dialogs.OnModal = [&](QDialog& D) {
        dynamic_cast<TPrintDlg&>(D).UsePdfFile(
            QString::fromStdString((Dir.Path / "missing" / "p.pdf").string()));
        return int(QDialog::Accepted);
    };
    f.ActPrint()->trigger();
    EXPECT_EQ(Dialogs.Errors.join("\n").toStdString(),
              "Cannot write the PDF file " + (Dir.Path / "missing" / "p.pdf").string() + ".");
    Dialogs.Errors.clear();
    // Cancel prints nothing.
    Dialogs.OnModal = [](QDialog&) { return int(QDialog::Rejected); };
    const auto before = OtherEntries(Dir.Path, {});
    f.ActPrint()->trigger();
    EXPECT_EQ(OtherEntries(Dir.Path, {}), before);
    for (const auto& name : before)
        EXPECT_NE(name[0], '.') << "temporary left: " << name;
}

TEST_F(PrintExport, SaveAsGraphicThroughTheAction) {
    TSolarSystemForm& f = Open();
    f.FBitmapPath = Path("");
    f.FBitmapSize = 10000;
    f.FSceneFileName = "/scenes/my scene.orb";
    QString proposed;
    int size = 0;
    Dialogs.OnModal = [&](QDialog& D) {
        auto& dlg = dynamic_cast<TSaveAsBitmapDlg&>(D);
        proposed = dlg.FileNameEdit->text();
        size = dlg.GraphicSize();
        dlg.SESize->setValue(500);
        return int(QDialog::Accepted);
    };
    f.ActSaveAsBitmap()->trigger();
    ASSERT_TRUE(Dialogs.Errors.isEmpty()) << Dialogs.Errors.join("\n").toStdString();
    EXPECT_EQ(proposed, Path("my scene.png"));
    EXPECT_EQ(size, 4000);
    EXPECT_EQ(f.FBitmapSize, 500);
    const TRgbImage image = ReadPngFile((Dir.Path / "my scene.png").string());
    ASSERT_EQ(image.Width, 500);
    ASSERT_EQ(image.Height, 500);
    EXPECT_NE(ReadAll(Dir.Path / "my scene.png").find("Software"), std::string::npos);
    // White caption on the default black background, from (20, 15).
    EXPECT_GT(CountIn(image, 20, 15, 200, 27, false), 100);
    EXPECT_EQ(image.Row(499)[0], 0) << "the black background";
    EXPECT_NE(f.System().LastCanvas(), nullptr) << "the screen drawn again";
    EXPECT_EQ(f.System().ColorScheme(), 2);

    // The automatic scene proposes "default.png" in the remembered folder; a BMP name is a BMP.
    f.FSceneFileName = "last.orb";
    Dialogs.OnModal = [&](QDialog& D) {
        auto& dlg = dynamic_cast<TSaveAsBitmapDlg&>(D);
        proposed = dlg.FileNameEdit->text();
        dlg.FileNameEdit->setText("GRAPH.BMP");
        return int(QDialog::Accepted);
    };
    f.ActSaveAsBitmap()->trigger();
    EXPECT_EQ(proposed, "default.png");
    EXPECT_EQ(ReadBmpFile((Dir.Path / "GRAPH.BMP").string()).Width, 500);
    EXPECT_EQ(f.FBitmapPath, Path(""));
}

// Targets that cannot be written: the message, the previous file untouched, no temporary left.
TEST_F(PrintExport, FailedWritesKeepThePreviousFile) {
    TSolarSystemForm& f = Open();
    const fs::path sub = Dir.Path / "pics";
    fs::create_directories(sub / "taken.png" / "inside");
    std::ofstream(sub / "keep.png") << "previous";
    f.FBitmapPath = QString::fromStdString(sub.string()) + "/";
    f.FBitmapSize = 200;
    auto exportAs = [&](const std::string& Name) {
        Dialogs.Errors.clear();
        Dialogs.OnModal = [&](QDialog& D) {
            dynamic_cast<TSaveAsBitmapDlg&>(D).FileNameEdit->setText(QString::fromStdString(Name));
            return int(QDialog::Accepted);
        };
        f.ActSaveAsBitmap()->trigger();
        return Dialogs.Errors.join("\n").toStdString();
    };
    const std::vector<std::string> known = {"taken.png", "keep.png"};

    // The message names the file and the system's reason.
    EXPECT_EQ(exportAs("taken.png"),
              "Error Writing PNG File!\n" + (sub / "taken.png").string() + ": Is a directory.")
        << "a path that is a folder";
    EXPECT_TRUE(fs::is_directory(sub / "taken.png" / "inside"));
    EXPECT_EQ(exportAs((Dir.Path / "missing" / "x.png").string()),
              "Error Opening File " + (Dir.Path / "missing" / "x.png").string() +
                  "!\nNo such file or directory.");

    // A full disk, as the file-size limit makes it: writing stops with an error.
    {
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const std::string error = exportAs("keep.png");
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(error, "Error Writing PNG File!\n" + (sub / "keep.png").string() + ": File too large.");
        EXPECT_EQ(ReadAll(sub / "keep.png"), "previous");
    }
    EXPECT_EQ(OtherEntries(sub, known), std::vector<std::string>{}) << "no temporary left behind";

    // A folder without write access (root may write anywhere, so only as another user).
    if (geteuid() != 0) {
        fs::permissions(sub, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(exportAs("keep.png").rfind("Error Opening File " + (sub / "keep.png").string() + "!\n", 0),
                  0u);
        fs::permissions(sub, fs::perms::owner_all);
        EXPECT_EQ(ReadAll(sub / "keep.png"), "previous");
    }
    EXPECT_NE(f.System().LastCanvas(), nullptr) << "the screen drawn again after a failure";
}
