// The main window's printing and export as a graphic file: the dialogs choose, the scene is drawn
// on the page or image through the component's Draw, and the screen is drawn again afterwards so
// that the component's last canvas is the screen's.
#include "Dialogs.h"
#include "PrintDlg.h"
#include "SSystemsForm.h"
#include "SaveAsBitmapDlg.h"
#include "SceneGraphic.h"

#include <QFileInfo>

namespace {

// Runs Work, then draws the screen again, also when Work throws.
template <typename F> void ThenDrawScreen(TPaintBox* PaintBox, F&& Work) {
    try {
        Work();
    } catch (...) {
        PaintBox->DrawScene();
        throw;
    }
    PaintBox->DrawScene();
}

} // namespace

void TSolarSystemForm::ActPrintExecute() {
    if (!PrintDlg) PrintDlg = new TPrintDlg(*FDialogs, this);
    PrintDlg->Prepare();
    if (FDialogs->RunModal(*PrintDlg) != QDialog::Accepted) return;
    const uint8_t scheme = PrintDlg->ColorScheme();
    PrintDlg->ApplyToPrinter();
    ThenDrawScreen(PaintBox, [&] { PrintScenePage(PrintDlg->Printer(), *SolarSystem, scheme); });
}

void TSolarSystemForm::ActSaveAsBitmapExecute() {
    if (!SaveAsBitmapDlg) SaveAsBitmapDlg = new TSaveAsBitmapDlg(*FDialogs, this);
    // The automatic scene proposes the remembered folder alone, which shows as "default.png".
    const QString proposal = FSceneFileName != "last.orb"
                                 ? FBitmapPath + QFileInfo(FSceneFileName).completeBaseName() + ".png"
                                 : FBitmapPath;
    SaveAsBitmapDlg->SetFileName(proposal);
    SaveAsBitmapDlg->SetGraphicSize(FBitmapSize);
    if (FDialogs->RunModal(*SaveAsBitmapDlg) != QDialog::Accepted) return;
    FBitmapSize = SaveAsBitmapDlg->GraphicSize();
    FBitmapPath = SaveAsBitmapDlg->Directory();
    const QString file = SaveAsBitmapDlg->GetFileName();
    ThenDrawScreen(PaintBox, [&] { SaveSceneGraphic(*SolarSystem, FBitmapSize, file.toStdString()); });
}
