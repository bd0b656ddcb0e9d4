#pragma once
// The monitor window: the numbers of one body at the component's instant, as a two-column table
// of labels and values. Every number comes from the core (MonitorReadout); this window only picks
// the body, shows the rows and frames the body in the main view ("Show").
#include "MonitorReadout.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QTableWidget;
class QToolButton;

// What "Show" changes on the main view; the main window implements it.
class TMonitorView {
  public:
    virtual ~TMonitorView() = default;
    // The centre list shows item Item of its ten (Sun, Mercury ... Pluto); its handler does not run.
    virtual void ShowCenterItem(int Item) = 0;
    // Moves the zoom bar to Position, clamped to the bar, without running its handler. The position
    // taken when the bar moved, else empty.
    virtual std::optional<int> MoveZoomBar(int Position) = 0;
    // The scene is drawn again at the next paint.
    virtual void RepaintScene() = 0;
};

class TMonitorForm : public QWidget {
    Q_OBJECT
  public:
    // A tool window owned by Parent (the main window); Show frames the body through View (none:
    // Show does nothing).
    TMonitorForm(QWidget* Parent, TMonitorView* View);

    // Rebuilds the list (minor bodies only while the component can show them), selects
    // SelectedName again (the Earth when it is gone) and shows its values. Runs while hidden too.
    void RefreshFromSystem(TSolarSystem* System);
    // Selects the entry of that name without regard to case, the Earth when there is none.
    void SelectObject(const QString& Name);
    void SetLayout(TMonitorLayout Kind);
    void ShowValues();
    // Stay-on-top or normal; a visible window stays visible.
    void SetStayOnTop(bool On);
    bool StayOnTop() const;
    // The body now shown; resolved from the list entry each time, so a body removed from the
    // component is never reached (the Earth is shown instead). Null without a component.
    TAstronomialObject* SelectedObject() const;

    // Handlers, callable from the tests as the controls call them.
    void CBObjectChange(int Index);
    void SBShowObjectClick();

    TSolarSystem* SolarSystem = nullptr; // not owned
    QString SelectedName = "Earth";
    TMonitorLayout LayoutKind = TMonitorLayout::Planet;

    QComboBox* CBObject = nullptr;
    QToolButton* SBShowObject = nullptr;
    QTableWidget* StringGrid = nullptr;

  signals:
    // The user chose an entry in the list (its text). A refresh that falls back to the Earth does
    // not count: the scene keeps the body the user chose.
    void ObjectSelected(const QString& Name);
    // Hidden by the user or by a caller (not while the stay-on-top style changes).
    void Hidden();
    void Moved(const QPoint& Position);

  protected:
    void hideEvent(QHideEvent* Event) override;
    void moveEvent(QMoveEvent* Event) override;

  private:
    void FitToRows(int Rows);

    TMonitorView* FView;
    std::vector<std::string> FEntries;
    int FSelectedEntry = MonitorEarthEntry;
    bool FChangingStyle = false;
    // Column widths: the design's 200 and 87 pixels at least, wider when the font in use needs it
    // for the widest label and the widest usual value, so that nothing is cut off.
    int FLabelWidth = 200, FValueWidth = 87;
};
