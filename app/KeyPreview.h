#pragma once
// Key preview: the shortcuts of a window's actions act whatever control has the focus. An edit
// claims some of those keys for itself (Ctrl+Left and Ctrl+Right move its cursor by words); the
// filter lets such keys go to the window's actions instead.
#include <QObject>

class QWidget;

class TKeyPreview : public QObject {
    Q_OBJECT
  public:
    // Watches every edit inside Window (those it holds now); the filter is Window's child.
    static void Install(QWidget& Window);

  protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

  private:
    explicit TKeyPreview(QWidget& Window);
    QWidget& FWindow;
};
