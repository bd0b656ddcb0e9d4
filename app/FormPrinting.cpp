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
template <typename F> void ThenDrawScreen(TPaintBox* FPaintBox, F&& Work) {
    try {
        Work();
    } catch (...) {
        FPaintBox->DrawScene();
        throw;
    }
    FPaintBox->DrawScene();
}

} // namespace

void TSolarSystemForm::ActPrintExecute() {
    if (!FPrintDlg) FPrintDlg = new TPrintDlg(*FDialogs, this);
    FPrintDlg->Prepare();
    if (FDialogs->RunModal(*FPrintDlg) != QDialog::Accepted) return;
    const uint8_t scheme = FPrintDlg->ColorScheme();
    FPrintDlg->ApplyToPrinter();
    ThenDrawScreen(FPaintBox, [&] { PrintScenePage(FPrintDlg->Printer(), *FSolarSystem, scheme); });
}

void TSolarSystemForm::ActSaveAsBitmapExecute() {
    if (!FSaveAsBitmapDlg) FSaveAsBitmapDlg = new TSaveAsBitmapDlg(*FDialogs, this);
    // The automatic scene proposes the remembered folder alone, which shows as "default.png".
    const QString proposal = FSceneFileName != "last.orb"
                                 ? FBitmapPath + QFileInfo(FSceneFileName).completeBaseName() + ".png"
                                 : FBitmapPath;
    FSaveAsBitmapDlg->SetFileName(proposal);
    FSaveAsBitmapDlg->SetGraphicSize(FBitmapSize);
    if (FDialogs->RunModal(*FSaveAsBitmapDlg) != QDialog::Accepted) return;
    FBitmapSize = FSaveAsBitmapDlg->GraphicSize();
    FBitmapPath = FSaveAsBitmapDlg->Directory();
    const QString file = FSaveAsBitmapDlg->GetFileName();
    ThenDrawScreen(FPaintBox, [&] { SaveSceneGraphic(*FSolarSystem, FBitmapSize, file.toStdString()); });
}
