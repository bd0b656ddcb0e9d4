/*
 * Implements the panel's small controls: a quiet setter for buttons, a factory for speed buttons,
 * a compact proxy style, the colour swatch, the arrow pair, the paint box and the body name list.
 * The paint box keeps a member image, painter and canvas that last across paints; it rebuilds them
 * only when the widget's size changes or no canvas exists yet, draws the component on that canvas
 * and copies the image to the screen. Drawing exceptions are caught and logged once per distinct
 * message. The list model reads names from a body list on demand, with a row count fixed at each
 * Refill, and the list view turns clicks and current-row changes into row numbers.
 */
#include "PanelControls.h"

#include "SSClasses.h"

#include "Icons.h"
#include "QtCanvas.h"
#include "SolarSystem.h"

#include <QAbstractButton>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdio>

void SetCheckedQuietly(QAbstractButton* B, bool On) {
    // blockSignals returns the earlier state; restoring that state, rather than unblocking, keeps
    // any blocking a caller had already set.
    const bool blocked = B->blockSignals(true);
    B->setChecked(On);
    B->blockSignals(blocked);
}

QToolButton* MakeSpeedButton(const QString& Caption, const QString& Hint, QWidget* Parent, bool Toggle) {
    auto* b = new QToolButton(Parent);
    b->setText(Caption);
    b->setToolTip(Hint);
    b->setCheckable(Toggle);
    b->setAutoRaise(false);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

int TCompactStyle::pixelMetric(PixelMetric Metric, const QStyleOption* Option, const QWidget* Widget) const {
    // Check boxes and radio buttons get 12-pixel indicators and 3 pixels before their labels;
    // every other metric comes from the base style.
    switch (Metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        return 12;
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return 3;
    default:
        return QProxyStyle::pixelMetric(Metric, Option, Widget);
    }
}

QSize TCompactStyle::sizeFromContents(ContentsType Type, const QStyleOption* Option, const QSize& Size,
                                      const QWidget* Widget) const {
    QSize s = QProxyStyle::sizeFromContents(Type, Option, Size, Widget);
    // The row is the taller of the font's line and the 12-pixel indicator, plus 2: a 15-pixel font
    // gives 17, a 10-pixel font gives 14. Without a widget there are no font metrics, so the base
    // size stays.
    if ((Type == CT_CheckBox || Type == CT_RadioButton) && Widget)
        s.setHeight(std::max(Widget->fontMetrics().height(), 12) + 2);
    return s;
}

// ------------------------------------------------------------------------------------------------
// Small controls

TColorSwatch::TColorSwatch(int Width, int Height, QWidget* Parent) : QFrame(Parent) {
    setFixedSize(Width, Height);
    setFrameStyle(QFrame::Box | QFrame::Plain);
}

void TColorSwatch::SetColor(TColor Color) {
    // An unchanged colour asks for no repaint.
    if (Color == FColor) return;
    FColor = Color;
    update();
}

void TColorSwatch::mousePressEvent(QMouseEvent* Event) {
    QFrame::mousePressEvent(Event);
    // Every press, with any button, emits MouseDown after the frame's own handling.
    emit MouseDown();
}

void TColorSwatch::paintEvent(QPaintEvent* Event) {
    {
        QPainter p(this);
        p.fillRect(rect(), ToQColor(FColor));
    }
    QFrame::paintEvent(Event);
}

TSpinButton::TSpinButton(QWidget* Parent) : QWidget(Parent) {
    setToolTip("time forward / backward");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    UpButton = new QToolButton(this);
    DownButton = new QToolButton(this);
    // Both arrows share size, tooltip and auto-repeat, so holding one keeps emitting its click
    // signal.
    for (auto* b : {UpButton, DownButton}) {
        b->setFixedSize(16, 11);
        b->setIconSize(QSize(10, 8));
        b->setToolTip(toolTip());
        b->setAutoRepeat(true);
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
    }
    UpButton->setIcon(PictureIcon(TPicture::ArrowUp));
    DownButton->setIcon(PictureIcon(TPicture::ArrowDown));
    setFocusPolicy(Qt::TabFocus);
    connect(UpButton, &QToolButton::clicked, this, &TSpinButton::UpClick);
    connect(DownButton, &QToolButton::clicked, this, &TSpinButton::DownClick);
}

TPaintBox::TPaintBox(TSolarSystem& System, QWidget* Parent) : QWidget(Parent), FSystem(System) {
    // paintEvent covers the whole widget with the image, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setMinimumSize(10, 10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
}

TPaintBox::~TPaintBox() {
    // The canvas refers to the painter, so it goes first; the painter is ended before the image it
    // paints on is destroyed.
    FCanvas.reset();
    if (FPainter) FPainter->end();
}

void TPaintBox::DrawOnImage() {
    // A zero width or height is clamped to 1 so the image is never empty: a collapsed 0×300 box
    // draws on a 1×300 image.
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    // The first draw (no canvas yet) and every resize rebuild the image, painter and canvas;
    // otherwise the existing ones are reused.
    if (FImage.size() != QSize(w, h) || !FCanvas) {
        // A new image for the new size: the component draws on it before the old canvas goes, so
        // its last canvas never points to a freed one.
        QImage image = NewSceneImage(w, h);
        auto painter = std::make_unique<QPainter>(&image);
        painter->setFont(font());
        auto canvas = std::make_unique<TQtCanvas>(*painter);
        FSystem.Draw(canvas.get(), 0, 0, w, h, 0, 2);
        // The old canvas and painter go only after the component has drawn on the new image.
        FCanvas.reset();
        if (FPainter) FPainter->end();
        // The painter keeps drawing on the image object it was begun on, so the image is moved in
        // by swapping the painter's device: end and begin again on the member.
        painter->end();
        FImage = image;
        // The member painter draws into FImage itself, which paintEvent copies to the screen.
        FPainter = std::make_unique<QPainter>(&FImage);
        FPainter->setFont(font());
        FCanvas = std::make_unique<TQtCanvas>(*FPainter);
    }
    // Every call draws the whole scene on the member canvas, so it becomes the component's last
    // canvas.
    FSystem.Draw(FCanvas.get(), 0, 0, w, h, 0, 2);
}

void TPaintBox::DrawScene() {
    // The draw runs now; update then asks for a paint, which copies the new image.
    GuardedDraw();
    update();
}

void TPaintBox::Release() {
    // FCanvas itself is kept, so the next paint, at an unchanged size, reuses it and gives it back
    // to the component.
    FSystem.ForgetCanvas(FCanvas.get());
    update();
}

void TPaintBox::paintEvent(QPaintEvent*) {
    // The scene is drawn before the copy; when the draw throws, the previous image is shown.
    GuardedDraw();
    QPainter p(this);
    p.drawImage(0, 0, FImage);
}

void TPaintBox::GuardedDraw() {
    // An exception must not leave a paint event (Qt would end the program): what was drawn stays,
    // the failure is logged once.
    try {
        DrawOnImage();
    } catch (const std::exception& e) {
        LogOnce(e.what());
    } catch (...) {
        LogOnce("unknown exception");
    }
}

void TPaintBox::LogOnce(const std::string& What) {
    // Only a message different from the previous one is printed: one failure repeated at every
    // paint prints once, while A, B, A prints three times.
    if (What == FLastFailure) return;
    FLastFailure = What;
    std::fprintf(stderr, "solvista: drawing failed: %s\n", What.c_str());
}

void TNameListModel::Refill(const TOEObjectList* List) {
    beginResetModel();
    FList = List;
    // A null list gives zero rows.
    FCount = List ? List->Count() : 0;
    endResetModel();
}

int TNameListModel::rowCount(const QModelIndex& Parent) const {
    // The list is flat: a valid parent index has no children.
    return Parent.isValid() ? 0 : FCount;
}

QVariant TNameListModel::data(const QModelIndex& Index, int Role) const {
    // Rows at or past the list's current Count, and roles other than display, give an empty value;
    // this is how rows of a list that shrank show empty.
    if (Role != Qt::DisplayRole || !FList || !Index.isValid() || Index.row() >= FList->Count()) return {};
    return QString::fromStdString(FList->Items(Index.row())->Name);
}

TBodyNameList::TBodyNameList(QWidget* Parent) : QListView(Parent), FModel(this) {
    setModel(&FModel);
    setUniformItemSizes(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The view's clicked index is passed on as its row number.
    connect(this, &QListView::clicked, this, [this](const QModelIndex& I) { emit itemClicked(I.row()); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& I) { emit currentRowChanged(I.isValid() ? I.row() : -1); });
}

void TBodyNameList::Refill(const TOEObjectList* List) {
    FModel.Refill(List);
}

int TBodyNameList::count() const {
    return FModel.rowCount();
}

int TBodyNameList::currentRow() const {
    return currentIndex().isValid() ? currentIndex().row() : -1;
}

void TBodyNameList::setCurrentRow(int Row) {
    // A row out of range, -1 included, clears the current index.
    setCurrentIndex(Row >= 0 && Row < count() ? FModel.index(Row) : QModelIndex());
}

QString TBodyNameList::text(int Row) const {
    // An invalid row gives an invalid index, so the model's empty value becomes an empty string.
    return FModel.data(FModel.index(Row)).toString();
}

QString TBodyNameList::currentText() const {
    const int row = currentRow();
    return row >= 0 ? text(row) : QString();
}
