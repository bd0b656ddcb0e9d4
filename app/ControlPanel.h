#pragma once
// The main window's control panel: the tool bar over the tabs Time, View and Objects, in the
// desktop's colours beside the black scene.
#include <QFrame>
#include <QList>

class QAction;
class QTabWidget;
class TObjectsTab;
class TPanelHost;
class TTimeTab;
class TViewTab;

class TControlPanel : public QFrame {
    Q_OBJECT
  public:
    // ToolBarActions become the tool bar's buttons, in that order.
    TControlPanel(TPanelHost& Host, const QList<QAction*>& ToolBarActions, QWidget* Parent);

    TTimeTab& TimeTab() const { return *FTimeTab; }
    TViewTab& ViewTab() const { return *FViewTab; }
    TObjectsTab& ObjectsTab() const { return *FObjectsTab; }
    QTabWidget* PageControl() const { return FPageControl; }

  private:
    QTabWidget* FPageControl = nullptr;
    TTimeTab* FTimeTab = nullptr;
    TViewTab* FViewTab = nullptr;
    TObjectsTab* FObjectsTab = nullptr;
};
