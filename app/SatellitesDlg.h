#pragma once
// "Show satellites": which of the 22 satellites of the model are drawn. Reads the satellites'
// flags on SetPlanets and writes them on OK; Cancel leaves them alone.
#include "SSClasses.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QToolButton;

class TSatellitesDlg : public QDialog {
    Q_OBJECT
  public:
    explicit TSatellitesDlg(QWidget* Parent = nullptr);
    // Remembers the list and sets each box, in table order, from its satellite's flag.
    void SetPlanets(const TOEObjectList& Planets);

    void OKBtnClick();
    void SBAllClick();
    void SBNoneClick();
    void CBTethysClick();
    void CBDioneClick();

    // The boxes in table order; each box's body number is CheckBoxBody(i).
    std::array<QCheckBox*, 22> CheckBoxes{};
    static int32_t CheckBoxBody(int I);

    QGroupBox *GBEarth = nullptr, *GBJupiter = nullptr, *GBSaturn = nullptr, *GroupBox1 = nullptr;
    QCheckBox *CBMoon = nullptr, *CBIo = nullptr, *CBEuropa = nullptr, *CBGanymede = nullptr,
              *CBCallisto = nullptr, *CBMimas = nullptr, *CBEnceladus = nullptr, *CBTethys = nullptr,
              *CBTelesto = nullptr, *CBCalypso = nullptr, *CBDione = nullptr, *CBHelene = nullptr,
              *CBRhea = nullptr, *CBTitan = nullptr, *CBHyperion = nullptr, *CBIapetus = nullptr,
              *CBPhoebe = nullptr, *CBMiranda = nullptr, *CBAriel = nullptr, *CBUmbriel = nullptr,
              *CBTitania = nullptr, *CBOberon = nullptr;
    QToolButton* SBAll = nullptr;
    QToolButton* SBNone = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

  private:
    // The satellite of that number: the first planet of the list that has one gives it.
    TSatellite* FindSatellite(int32_t Body) const;

    const TOEObjectList* FPlanets = nullptr; // not owned
};
