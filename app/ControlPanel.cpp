/*
 * Builds the fixed-width control panel: a raised frame with a tool bar of the caller's actions
 * above a tab widget holding the Time, View and Objects pages. All three pages are built on the
 * same host object and sit in scroll areas that the tab widget owns. Once the pages exist, the
 * check boxes and radio buttons inside them get a compact style based on the application's current
 * style. Only the controls present at that moment are restyled.
 */
#include "ControlPanel.h"

#include "ObjectsTab.h"
#include "PanelControls.h"
#include "TimeTab.h"
#include "ViewTab.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
// Panel width in pixels; setFixedWidth stops it from stretching with the window.
constexpr int ControlPanelWidth = 156;
} // namespace

TControlPanel::TControlPanel(TPanelHost& Host, const QList<QAction*>& ToolBarActions, QWidget* Parent)
    : QFrame(Parent) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    setFixedWidth(ControlPanelWidth);
    setAutoFillBackground(true);
    // The window is black behind the scene; the panel keeps the desktop's colours (set role by role,
    // since a palette only passes on the roles set in it).
    QPalette panelPalette = palette();
    for (auto role : {QPalette::Window, QPalette::Base, QPalette::Button})
        panelPalette.setColor(role, QApplication::palette().color(role));
    setPalette(panelPalette);
    QFont f = font();
    // A pixel size, unlike a point size, does not change with the screen's DPI setting.
    f.setPixelSize(10);
    setFont(f);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);

    auto* toolBar = new QToolBar(this);
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->setIconSize(QSize(16, 16));
    toolBar->setContentsMargins(0, 0, 0, 0);
    toolBar->layout()->setSpacing(0);
    // One 23-pixel button row plus 2 pixels, matching the fixed button size set below.
    toolBar->setFixedHeight(23 + 2);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (QAction* a : ToolBarActions) {
        toolBar->addAction(a);
        // Each action's widget is forced to 23 by 23 pixels; the check skips an action that has no
        // widget.
        if (QWidget* b = toolBar->widgetForAction(a)) b->setFixedSize(23, 23);
    }
    layout->addWidget(toolBar);

    FPageControl = new QTabWidget(this);
    // Without scroll arrows, the tab bar has to fit its three titles into the panel width.
    FPageControl->setUsesScrollButtons(false);
    FPageControl->tabBar()->setMouseTracking(true); // hot tracking
    FTimeTab = new TTimeTab(Host);
    FViewTab = new TViewTab(Host);
    FObjectsTab = new TObjectsTab(Host);
    // A window made small scrolls a tab rather than squeezing its controls into each other.
    auto scrolled = [this](QWidget* Page) {
        auto* area = new QScrollArea(FPageControl);
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        // Only vertical scrolling: setWidgetResizable makes each page follow the area's width, so
        // nothing is hidden sideways.
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(Page);
        return area;
    };
    FPageControl->addTab(scrolled(FTimeTab), "&Time");
    FPageControl->addTab(scrolled(FViewTab), "&View");
    FPageControl->addTab(scrolled(FObjectsTab), "&Objects");
    // The View tab (index 1) is shown first.
    FPageControl->setCurrentIndex(1);
    layout->addWidget(FPageControl, 1);

    // The style is parented to the panel so it is deleted with it, because QWidget::setStyle does
    // not take ownership.
    auto* style = new TCompactStyle(QApplication::style()->name());
    style->setParent(this);
    for (auto* w : FPageControl->findChildren<QWidget*>())
        if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) w->setStyle(style);
}
