#include "pointinfowidget.h"

#include "sceneexport.h"
#include "zorarrow.h"
#include "zorcolordesc.h"
#include "zorcolorformat.h"
#include "zorcommandroute.h"
#include "zordevicepointer.h"
#include "zorlocalstorage.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorrectutils.h"
#include "zorscreenmanager.h"
#include "zorscreenpixels.h"
#include "zorsettings.h"
#include "zorshellresources.h"
#include "zorshellutils.h"
#include "zorstyletheme.h"
#include "zorwindowlevel.h"
#include "zorwindowlist.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QStyleOption>
#include <QVBoxLayout>

#include <utility>

#include <cmath>

namespace {

// Built-in shortcut ids of the hinted keys.
constexpr int kCopyColorShortcut = 10;
constexpr int kSwitchFormatShortcut = 11;
constexpr int kSwitchCoordinateShortcut = 90;
constexpr int kMouseCoordinateContent = 128;
constexpr int kGridLinesContent = 1;
constexpr int kCrossLinesContent = 2;
constexpr int kCenterPointContent = 4;

int magnifierPower()
{
    return qBound(1, gSet.screenshotMagnifierPower, 100);
}

QString shortcutText(int id)
{
    return ZorCommandRoute::instance()->viewShortcutText(id);
}

} // namespace

namespace {

// The scene's picture of `device` with every edge mapped by the one screen
// holding device pixel `on`, past its edge at its ratio.
QPixmap sceneDevicePixelsOn(QGraphicsScene *scene, const QRect &device, const QPoint &on, const QPoint &viewlessOffset)
{
    const QRectF global = zorExactLogicalFromDeviceOn(device, on);
    QRectF sceneRect = global.translated(-viewlessOffset);
    const QList<QGraphicsView *> views = scene->views();
    if (!views.isEmpty()) {
        // Through the view's own mapping of the desktop's logical points,
        // which holds for a point on another monitor than the view's window.
        const QGraphicsView *view = views.first();
        const QTransform toScene = view->viewportTransform().inverted();
        sceneRect = QRectF(toScene.map(zorWidgetFromGlobal(view->viewport(), global.topLeft())),
                           toScene.map(zorWidgetFromGlobal(view->viewport(), global.bottomRight())));
    }
    return getSceneMagnifierPixmap(scene, sceneRect, device.size());
}

} // namespace

QPixmap sceneDevicePixels(QGraphicsScene *scene, const QRect &device, const QPoint &on, const QPoint &viewlessOffset)
{
    if (!scene || device.isEmpty())
        return QPixmap();
    QList<QRect> parts;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect part = device.intersected(zorDeviceFromLogical(screen->geometry()));
        if (!part.isEmpty())
            parts << part;
    }
    if (parts.size() < 2)
        return sceneDevicePixelsOn(scene, device, on, viewlessOffset);
    // Across a seam each monitor's part is mapped by its own monitor: mapped
    // by one ratio, the other monitor's part would show its device pixels
    // skipped or doubled.
    QPixmap picture(device.size());
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const QRect &part : qAsConst(parts))
        painter.drawPixmap(part.topLeft() - device.topLeft(), sceneDevicePixelsOn(scene, part, part.topLeft(), viewlessOffset));
    return picture;
}

// --- ZoomWidget -------------------------------------------------------------

ZoomWidget::ZoomWidget(QWidget *parent)
    : QWidget(parent)
{
    const int power = magnifierPower();
    mPixelSize = power;
    mCrossColor = ColorWithAlpha(gSet.appearanceThemeColor, 128);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The magnified area keeps about the same size whatever the power.
    mCellsAcross = qRound(mCellsAcross * 11.0 / power);
    mCellsDown = qRound(mCellsDown * 11.0 / power);
}

void ZoomWidget::setPixelSize(double size)
{
    if (size == mPixelSize)
        return;
    mPixelSize = size;
    mGridPath = QPainterPath();
    updateGeometry();
}

QSize ZoomWidget::sizeHint() const
{
    return QSize(qRound(mCellsAcross * mScale * mPixelSize), qRound(mCellsDown * mScale * mPixelSize));
}

QColor ZoomWidget::refreshMagnifiedPixmap()
{
    const QPointF center = QPointF(mFocusPixel) + QPointF(0.5, 0.5);
    const QRectF visible = RectFFromCenter(center, width() / mPixelSize, height() / mPixelSize);
    const QPointF floored(std::floor(visible.left()), std::floor(visible.top()));
    mSubPixelOffset = floored - visible.topLeft();
    // Two spare pixels so that the shifted picture still covers the widget.
    const QRect source(int(floored.x()), int(floored.y()), qRound(visible.width() + 2), qRound(visible.height() + 2));
    mMagnifiedPixmap = sceneDevicePixels(mScene, source, mFocusPixel, mScreenOffset);

    QImage pixel(1, 1, QImage::Format_RGBA8888);
    pixel.fill(Qt::transparent);
    if (!mMagnifiedPixmap.isNull()) {
        QPainter painter(&pixel);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPixmap(QPoint(0, 0), mMagnifiedPixmap, QRect(mFocusPixel - source.topLeft(), QSize(1, 1)));
    }
    return pixel.pixelColor(0, 0);
}

const QPainterPath &ZoomWidget::gridPath()
{
    if (!mGridPath.isEmpty())
        return mGridPath;
    const double s = mPixelSize;
    const double w = width();
    const double h = height();
    const double cy = h / 2;
    const double ey = std::ceil(cy / s) * s;
    for (double y = cy - s / 2 - ey; y <= cy + s / 2 + ey + 1e-9; y += s) {
        mGridPath.moveTo(0, y);
        mGridPath.lineTo(w, y);
    }
    const double cx = w / 2;
    const double ex = std::ceil(cx / s) * s;
    for (double x = cx - s / 2 - ex; x <= cx + s / 2 + ex + 1e-9; x += s) {
        mGridPath.moveTo(x, 0);
        mGridPath.lineTo(x, h);
    }
    return mGridPath;
}

void ZoomWidget::resizeEvent(QResizeEvent *event)
{
    mGridPath = QPainterPath();
    // A visible window takes its new size later than it asked for it: the
    // picture must again cover the area and keep the focus pixel centred.
    if (mScene)
        refreshMagnifiedPixmap();
    QWidget::resizeEvent(event);
}

void ZoomWidget::drawDoubleBorder(QPainter *painter, const QRectF &rect)
{
    painter->setBrush(Qt::NoBrush);
    painter->setPen(QPen(Qt::white, 1));
    painter->drawRect(rect);
    painter->setPen(QPen(Qt::black, 1));
    painter->drawRect(rect.adjusted(-1, -1, 1, 1));
}

void ZoomWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::LosslessImageRendering, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, gSet.screenshotMagnifierSmoothZoom);
    painter.setBrush(getTranstiledBrush());
    painter.drawRect(rect());

    const double s = mPixelSize;
    painter.save();
    painter.scale(s, s);
    painter.translate(mSubPixelOffset);
    painter.drawPixmap(QPointF(0, 0), mMagnifiedPixmap);
    painter.restore();

    const int content = gSet.screenshotMagnifierContent;
    const double w = width();
    const double h = height();
    if (content & kCrossLinesContent) {
        // The centre pixel stays uncovered.
        QPen pen(mCrossColor, s);
        pen.setCapStyle(Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(QLineF(0, h / 2, w / 2 - s / 2, h / 2));
        painter.drawLine(QLineF(w / 2 + s / 2, h / 2, w, h / 2));
        painter.drawLine(QLineF(w / 2, 0, w / 2, h / 2 - s / 2));
        painter.drawLine(QLineF(w / 2, h / 2 + s / 2, w / 2, h));
    }
    if (content & kGridLinesContent) {
        painter.setPen(QPen(gSet.screenshotMagnifyingGridLinesColor, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(gridPath());
    }
    if (content & kCenterPointContent) {
        drawDoubleBorder(&painter, QRectF(w / 2 - s / 2, h / 2 - s / 2, s - 1, s - 1));
        drawDoubleBorder(&painter, QRectF(1, 1, w - 3, h - 3));
    }
}

// --- CenterColorBlock -------------------------------------------------------

CenterColorBlock::CenterColorBlock(QWidget *parent)
    : QWidget(parent)
{
}

void CenterColorBlock::setColor(const QColor &color)
{
    mColor = color;
    update();
}

void CenterColorBlock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(mColor);
    painter.drawRect(QRect(QPoint(1, 1), QPoint(width() - 2, height() - 2)));
}

// --- ReadoutBackground ------------------------------------------------------

ReadoutBackground::ReadoutBackground(QWidget *parent)
    : QWidget(parent)
{
}

void ReadoutBackground::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// --- PointInfoWidget --------------------------------------------------------

QString PointInfoWidget::coordinateModeStorageKey()
{
    return QStringLiteral("PointInfoWidgetUseRelativeCoordinate");
}

QString PointInfoWidget::colorFormatStorageKey()
{
    return QStringLiteral("PointInfoWidgetColorFormatName");
}

PointInfoWidget::PointInfoWidget(QWidget *parent, QGraphicsScene *scene)
    : QWidget(parent)
    , mScene(scene)
{
    if (parent) {
        setWindowFlags(Qt::FramelessWindowHint | Qt::ToolTip | Qt::WindowTransparentForInput);
    } else {
        setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::NoDropShadowWindowHint
                       | Qt::WindowTransparentForInput);
        SetWindowTopmost(this, true, ZorWindowType::Default);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);

    buildForm();
    setObjectName(QStringLiteral("ZorbelPointInfoWidget"));
    // Our own grabs and window lists leave the magnifier out.
    SetWindowNotRecord(this, true);
    mZoom->setScene(scene);
    setUpHints();

    mUseRelativeCoordinate = LocalStorage.get(coordinateModeStorageKey(), false).toBool();
    const QList<ColorFormatItem> formats = ZorColorFormatManager::parseFromString(gSet.screenshotMagnifierColorFormat);
    const QString storedName = LocalStorage.get(colorFormatStorageKey(), QString()).toString();
    bool found = false;
    for (const ColorFormatItem &item : formats) {
        if (item.enabled && item.name == storedName) {
            mColorFormat = item;
            found = true;
            break;
        }
    }
    if (!(gSet.screenshotMagnifierContent & kMouseCoordinateContent))
        mLblPos->hide();
    if (ZorColorFormatManager::getEnabledFormats(formats).isEmpty()) {
        mColorBoxContainer->hide();
        mLblTips2->hide();
        mLblTip1->hide();
    } else if (!found) {
        mColorFormat = ZorColorFormatManager::getFirstEnabledFormat(formats);
    }
    setMouseTracking(true);
}

void PointInfoWidget::buildForm()
{
    auto *outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    mZoom = new ZoomWidget(this);
    mZoom->setObjectName(QStringLiteral("zoomWid"));
    mZoom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    outer->addWidget(mZoom);

    mLabelBg = new ReadoutBackground(this);
    mLabelBg->setObjectName(QStringLiteral("widLabelBg"));
    outer->addWidget(mLabelBg);

    mLabelLayout = new QVBoxLayout(mLabelBg);
    mLabelLayout->setObjectName(QStringLiteral("verticalLayout"));
    mLabelLayout->setSpacing(0);
    mLabelLayout->setContentsMargins(0, 0, 0, 0);

    auto centredLabel = [this](const char *name) {
        auto *label = new QLabel(mLabelBg);
        label->setObjectName(QLatin1String(name));
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    mLblPos = centredLabel("lblPos");
    mLabelLayout->addWidget(mLblPos);

    mColorBoxContainer = new QWidget(mLabelBg);
    mColorBoxContainer->setObjectName(QStringLiteral("colorBoxContainer"));
    auto *colorRow = new QHBoxLayout(mColorBoxContainer);
    colorRow->setObjectName(QStringLiteral("horizontalLayout"));
    const int left = colorRow->contentsMargins().left();
    colorRow->setContentsMargins(left, 0, 0, 0);
    mColorBlock = new CenterColorBlock(mColorBoxContainer);
    mColorBlock->setObjectName(QStringLiteral("colorBlock"));
    mColorBlock->setMinimumSize(16, 16);
    mColorBlock->setBaseSize(16, 16);
    mColorBlock->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    colorRow->addWidget(mColorBlock);
    mLblColor = new QLabel(mColorBoxContainer);
    mLblColor->setObjectName(QStringLiteral("lblColor"));
    mLblColor->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    colorRow->addWidget(mLblColor);
    mLabelLayout->addWidget(mColorBoxContainer, 0, Qt::AlignHCenter);

    mLblTips2 = centredLabel("lblTips2");
    mLabelLayout->addWidget(mLblTips2);
    mLblTip1 = centredLabel("lblTip1");
    mLabelLayout->addWidget(mLblTip1);
}

void PointInfoWidget::setUpHints()
{
    if (!gSet.screenshotMagnifyingShortCutTips) {
        mLblTip1->hide();
        mLblTips2->hide();
        return;
    }
    mLblTip1->setText(tr("%1: Copy color value").arg(shortcutText(kCopyColorShortcut)));
    mLblTips2->setText(tr("%1: Switch color format").arg(shortcutText(kSwitchFormatShortcut)));
    mCoordinateModeHint = new QLabel(tr("%1: Switch global/relative coordinates").arg(shortcutText(kSwitchCoordinateShortcut)),
                                     mLabelBg);
    mCoordinateModeHint->setObjectName(QStringLiteral("lblCoordinateTip"));
    mCoordinateModeHint->setAlignment(Qt::AlignCenter);
    mCoordinateModeHint->hide();
    mLabelLayout->addWidget(mCoordinateModeHint);
}

void PointInfoWidget::setScreenOffset(const QPoint &offset, bool followCursor)
{
    mScreenOffset = offset;
    mFollowCursor = followCursor;
    mZoom->setScreenOffset(offset);
}

void PointInfoWidget::refreshMagnifier(const QPoint &focusPoint)
{
    mFocusPoint = focusPoint;
    // The first refresh styles and sizes the window before it renders.
    if (mAppliedRatio == 0.0)
        moveNearCursor(QCursor::pos());
    mZoom->setFocusPixel(focusPixel());
    const QColor color = mZoom->refreshMagnifiedPixmap();
    mZoom->update();
    mColorBlock->setColor(color);
    refreshColorText();
    refreshCoordinateText(focusPoint);
    moveNearCursor(QCursor::pos());
}

QString PointInfoWidget::colorText(const QColor &color) const
{
    // The position and selection a format may show, in device pixels too.
    const QRect shot = mShotRect.isValid()
        ? zorDeviceFromLogical(mShotRect.translated(mScreenOffset)).translated(-zorDeviceFromLogical(mScreenOffset))
        : mShotRect;
    return ZorColorFormatString(color, mColorFormat.pattern, zorDevicePointerAtKey(), shot);
}

void PointInfoWidget::refreshColorText()
{
    mLblColor->setText(colorText(mColorBlock->color()));
}

// Positions are shown in device pixels, as the size label shows sizes.
QPoint PointInfoWidget::plainPoint() const
{
    if (mFollowCursor)
        return zorDevicePointerAtKey();
    return zorDeviceFromLogical(mFocusPoint + mScreenOffset) - zorDeviceFromLogical(mScreenOffset);
}

QPoint PointInfoWidget::focusPixel() const
{
    if (mFollowCursor)
        return zorDevicePointerAtKey();
    return zorDeviceFromLogical(mFocusPoint + mScreenOffset);
}

QPoint PointInfoWidget::relativePoint() const
{
    return zorDevicePointerAtKey() - zorDeviceFromLogical(mScreenOffset + mShotRect.topLeft());
}

bool PointInfoWidget::isRelativeCoordinateAvailable() const
{
    if (mShotRect.isNull() || !mShotRect.isValid())
        return false;
    const ZorScreen screen = ZorScreenManager::instance()->screenAt(QCursor::pos(), false, true);
    // A selection of exactly the whole screen has nothing to be relative to.
    if (!screen.isNull() && mShotRect == screen.geometry().translated(-mScreenOffset))
        return false;
    return relativePoint() != plainPoint();
}

QPoint PointInfoWidget::coordinatePoint() const
{
    if (mUseRelativeCoordinate && isRelativeCoordinateAvailable())
        return relativePoint();
    return plainPoint();
}

void PointInfoWidget::refreshCoordinateText(const QPoint &focusPoint)
{
    mFocusPoint = focusPoint;
    mLblPos->setText(PointToString(coordinatePoint()));
    refreshCoordinateLabelStyle();
    if (mCoordinateModeHint)
        mCoordinateModeHint->setVisible(isRelativeCoordinateAvailable());
}

void PointInfoWidget::refreshCoordinateLabelStyle()
{
    const bool relative = mUseRelativeCoordinate && isRelativeCoordinateAvailable();
    mLblPos->setStyleSheet(relative ? QStringLiteral("color: #6ae459;") : QString());
}

bool PointInfoWidget::toggleCoordinateMode()
{
    if (!mCoordinateModeHint || !isRelativeCoordinateAvailable())
        return false;
    mUseRelativeCoordinate = !mUseRelativeCoordinate;
    LocalStorage.set(coordinateModeStorageKey(), mUseRelativeCoordinate);
    LocalStorage.saveSoon();
    refreshCoordinateText(mFocusPoint);
    return true;
}

void PointInfoWidget::switchToNextColorFormat()
{
    const QList<ColorFormatItem> formats = ZorColorFormatManager::parseFromString(gSet.screenshotMagnifierColorFormat);
    if (ZorColorFormatManager::getEnabledFormats(formats).size() < 2)
        return;
    mColorFormat = ZorColorFormatManager::getNextEnabledFormat(formats, mColorFormat);
    LocalStorage.set(colorFormatStorageKey(), mColorFormat.name);
    refreshColorText();
}

void PointInfoWidget::applyPixelRatio(double ratio)
{
    mAppliedRatio = ratio;
    initShellResources();
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/qss/PointInfoWidget")};
    params.pixelRatio = ratio;
    params.addCommonQss = false;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    mZoom->setPixelSize(magnifierPower() * ratio);
    const int side = qRound(16 * ratio);
    mColorBlock->setFixedSize(side, side);
    mCursorOffset = QPoint(qRound(10 * ratio), qRound(20 * ratio));
    resize(sizeHint());
    // The zoom area's size decides how many pixels the next picture holds.
    if (layout())
        layout()->activate();
}

void PointInfoWidget::moveNearCursor(const QPoint &globalCursor)
{
    const QPoint p = globalCursor;
    if (!mScreenRect.isValid() || !mScreenRect.contains(p)) {
        const ZorScreen screen = ZorScreenManager::instance()->screenAt(p, false, false);
        // The first placement styles the window even off every screen.
        if (screen != mCurrentScreen || mAppliedRatio == 0.0) {
            mCurrentScreen = screen;
            applyPixelRatio(getPixelRatio(p));
            mScreenRect = screen.isNull() ? QRect() : screen.geometry();
        }
    }
    const QSize size = sizeHint();
    // On the screen it stands on from its first show: a window made on
    // the primary screen would keep that screen's ratio there.
    ZorMonitors::setGeometryOnItsScreen(this, QRect(placementNearCursor(p, size, mCursorOffset, mScreenRect, mKeepClear), size));
}

QPoint PointInfoWidget::placementNearCursor(const QPoint &cursor, const QSize &size, const QPoint &offset,
                                            const QRect &screen, const QRect &keepClear)
{
    const auto onScreen = [&](bool left, bool above) {
        QPoint q(left ? cursor.x() - (offset.x() + size.width()) : cursor.x() + offset.x(),
                 above ? cursor.y() - (offset.y() + size.height()) : cursor.y() + offset.y());
        // Off every screen there is no edge to keep clear of.
        if (!screen.isNull()) {
            q.setX(qMax(q.x(), screen.left()));
            q.setY(qMax(q.y(), screen.top()));
        }
        return q;
    };
    const bool pastRight = !screen.isNull() && cursor.x() + offset.x() + size.width() >= screen.right();
    const bool pastBottom = !screen.isNull() && cursor.y() + offset.y() + size.height() >= screen.bottom();
    const QPoint first = onScreen(pastRight, pastBottom);
    if (keepClear.isEmpty() || !QRect(first, size).intersects(keepClear))
        return first;
    // The other sides of the cursor, the nearer mirror first; one that stays
    // on the screen and off the rectangle wins.
    const std::pair<bool, bool> sides[] = {{pastRight, !pastBottom}, {!pastRight, pastBottom}, {!pastRight, !pastBottom}};
    for (const auto &side : sides) {
        const bool left = side.first;
        const bool above = side.second;
        const bool fits = screen.isNull()
            || ((left ? cursor.x() - offset.x() - size.width() >= screen.left()
                      : cursor.x() + offset.x() + size.width() <= screen.right())
                && (above ? cursor.y() - offset.y() - size.height() >= screen.top()
                          : cursor.y() + offset.y() + size.height() <= screen.bottom()));
        const QPoint q = onScreen(left, above);
        if (fits && !QRect(q, size).intersects(keepClear))
            return q;
    }
    return first;
}

void PointInfoWidget::mouseMoveEvent(QMouseEvent *event)
{
    event->ignore();
}

void PointInfoWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
}
