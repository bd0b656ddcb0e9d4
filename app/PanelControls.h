#pragma once
// Small controls of the main window's panel and its scene: a colour swatch, a stacked pair of
// arrows, the paint box that shows the component, and helpers the tabs share.
#include "Canvas.h"

#include <QAbstractListModel>
#include <QFrame>
#include <QImage>
#include <QListView>
#include <QProxyStyle>
#include <QWidget>

#include <memory>
#include <string>

class QAbstractButton;
class QPainter;
class QToolButton;
class TQtCanvas;
class TOEObjectList;
class TSolarSystem;

// Sets a check box or button without running its handler (for states the handler itself set).
void SetCheckedQuietly(QAbstractButton* B, bool On);

// A flat button of the panel that takes no focus; Toggle makes it stay down when clicked.
QToolButton* MakeSpeedButton(const QString& Caption, const QString& Hint, QWidget* Parent,
                             bool Toggle = false);

// A colour shown as a filled rectangle.
class TColorSwatch : public QFrame {
    Q_OBJECT
  public:
    TColorSwatch(int Width, int Height, QWidget* Parent);
    void SetColor(TColor Color);
    TColor Color() const { return FColor; }
  signals:
    void MouseDown();

  protected:
    void paintEvent(QPaintEvent* Event) override;
    void mousePressEvent(QMouseEvent* Event) override;

  private:
    TColor FColor = 0;
};

// The names of a body list, read from it as they are shown: a list of any length fills at once.
// It keeps the count of its last Refill, so a list that shrank before the next Refill shows
// empty rows instead of reading past its end.
class TNameListModel : public QAbstractListModel {
  public:
    using QAbstractListModel::QAbstractListModel;
    void Refill(const TOEObjectList* List);
    int rowCount(const QModelIndex& Parent = {}) const override;
    QVariant data(const QModelIndex& Index, int Role = Qt::DisplayRole) const override;

  private:
    const TOEObjectList* FList = nullptr;
    int FCount = 0;
};

// A list view of body names with the calls of a list widget that the panel uses.
class TBodyNameList : public QListView {
    Q_OBJECT
  public:
    explicit TBodyNameList(QWidget* Parent);
    // The list changed (or is another one now).
    void Refill(const TOEObjectList* List);
    int count() const;
    int currentRow() const;
    void setCurrentRow(int Row);
    QString text(int Row) const;
    QString currentText() const; // empty without a current row
  signals:
    void itemClicked(int Row);
    void currentRowChanged(int Row);

  private:
    TNameListModel FModel;
};

// An up and a down arrow, stacked.
class TSpinButton : public QWidget {
    Q_OBJECT
  public:
    explicit TSpinButton(QWidget* Parent);
    QToolButton* UpButton = nullptr;
    QToolButton* DownButton = nullptr;
  signals:
    void UpClick();
    void DownClick();
};

// Draws the component into an image that lives as long as the box, so the component's last canvas
// is always a live one (its Redraw may run at any time, for example while a scene loads).
class TPaintBox : public QWidget {
    Q_OBJECT
  public:
    // System must outlive every paint of the box.
    TPaintBox(TSolarSystem& System, QWidget* Parent);
    ~TPaintBox() override;
    // The picture of the last paint.
    const QImage& Picture() const { return FImage; }
    // Draws the scene now (the screen's canvas becomes the component's last one) and asks for a
    // paint; after printing or exporting, which drew on other canvases.
    void DrawScene();
    // Leaves the component without a canvas until the next paint, so that what changes it in
    // between (a scene read in) is drawn once, by that paint.
    void Release();

  protected:
    void paintEvent(QPaintEvent* Event) override;

  private:
    void DrawOnImage();
    void GuardedDraw();
    void LogOnce(const std::string& What);
    TSolarSystem& FSystem;
    std::string FLastFailure;
    QImage FImage;
    std::unique_ptr<QPainter> FPainter;
    std::unique_ptr<TQtCanvas> FCanvas;
};

// The control panel holds many small controls in 156 pixels: smaller check marks and radio
// buttons and tight rows keep every tab whole at the window's design size.
class TCompactStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const override;
    QSize sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                           const QWidget* Widget) const override;
};
