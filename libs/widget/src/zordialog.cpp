#include "zordialog.h"

#include "zorcontentsizefollowsscreen.h"

#include "zoriconbutton.h"
#include "zoriconlabel.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorshadow.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"
#include "zorwindowlevel.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QSplitterHandle>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

const QChar kGlyphTitle(0xE6AC);
const QChar kGlyphClose(0xE62E);
const QChar kGlyphMinimize(0xE6C0);
const QChar kGlyphMaximize(0xE68E);
const QChar kGlyphRestore(0xE6AF);
const QChar kGlyphTopmostOff(0xE687);
const QChar kGlyphTopmostOn(0xE688);
const char kDialogQss[] = ":/ZorWidget/ZorDialogQss";

} // namespace

ZorDialog::ZorDialog(QWidget *parent, const QStringList &qssFiles, Qt::WindowFlags flags)
    : QDialog(parent, flags)
    , m_qssFiles(qssFiles)
{
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint
                   | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(parent ? Qt::WindowModal : Qt::NonModal);
    ZorWidget::KeepContentSizeAcrossScreens(this);

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);
    m_outerLayout->setSpacing(0);
    m_container = new QWidget(this);
    m_container->setObjectName(QStringLiteral("zorDialogContainer"));
    m_container->setAttribute(Qt::WA_StyledBackground);
    AddShadowToWindow(m_container);
    m_outerLayout->addWidget(m_container);
    m_containerLayout = new QVBoxLayout(m_container);
    m_titleBar = new QWidget(m_container);
    m_titleBar->setObjectName(QStringLiteral("titleBarWidget"));

    m_titleIcon = new ZorIconLabel(m_titleBar);
    m_titleIcon->setObjectName(QStringLiteral("titleIconLabel"));
    m_titleIcon->setIconChar(kGlyphTitle);
    m_titleText = new QLabel(m_titleBar);
    m_titleText->setObjectName(QStringLiteral("titleTextLabel"));
    m_titleText->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    m_titleText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_closeButton = new ZorIconButton(m_titleBar);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setIconChar(kGlyphClose);
    m_closeButton->setToolTip(tr("Close"));
    m_closeButton->setFocusPolicy(Qt::NoFocus);

    m_titleLayout = new QHBoxLayout(m_titleBar);
    m_titleLayout->setContentsMargins(0, 0, 0, 0);
    m_titleLayout->addWidget(m_titleIcon, 0, Qt::AlignVCenter);
    m_titleLayout->addWidget(m_titleText, 0, Qt::AlignVCenter);
    m_titleLayout->addWidget(m_closeButton, 0, Qt::AlignVCenter);
    m_containerLayout->addWidget(m_titleBar);

    connect(this, &QWidget::windowTitleChanged, m_titleText, &QLabel::setText);
    connect(m_closeButton, &QAbstractButton::clicked, this, &QWidget::close);
    // A theme change must restyle even at an unchanged ratio.
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        m_themeChangedSinceStyling = true;
        refreshStyleSheet(m_pixelRatio);
    });

    showMinimizeButton(true);
    m_qssFiles.prepend(QLatin1String(kDialogQss));
    refreshStyleSheet(-1);
}

ZorDialog::~ZorDialog() = default;

void ZorDialog::setMainWidget(QWidget *widget)
{
    if (m_mainWidget) {
        m_containerLayout->removeWidget(m_mainWidget);
        m_mainWidget->deleteLater();
        m_mainWidget = nullptr;
    }
    if (!widget)
        return;
    m_mainWidget = widget;
    widget->setParent(m_container);
    if (widget->layout())
        widget->layout()->setContentsMargins(0, 0, 0, 0);
    m_containerLayout->addWidget(widget);
}

void ZorDialog::setTitleIconChar(QChar ch)
{
    m_titleIcon->setIconChar(ch);
}

ZorIconButton *ZorDialog::makeTitleButton(const QString &objectName, QChar glyph, const QString &tooltip)
{
    auto *button = new ZorIconButton(m_titleBar);
    button->setObjectName(objectName);
    button->setIconChar(glyph);
    button->setToolTip(tooltip);
    button->setIconSize(int(20 * currentPixelRatio()));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

void ZorDialog::removeTitleButton(ZorIconButton *&button)
{
    if (!button)
        return;
    m_titleLayout->removeWidget(button);
    button->hide();
    button->deleteLater();
    button = nullptr;
}

void ZorDialog::showTopmostButton(bool show)
{
    if (!show) {
        removeTitleButton(m_topmostButton);
        return;
    }
    if (m_topmostButton)
        return;
    m_topmostButton =
        makeTitleButton(QStringLiteral("topMostButton"), m_topmost ? kGlyphTopmostOn : kGlyphTopmostOff, tr("Pin to top"));
    m_topmostButton->setCheckable(true);
    m_topmostButton->setChecked(m_topmost);
    m_titleLayout->insertWidget(2, m_topmostButton, 0, Qt::AlignVCenter);
    connect(m_topmostButton, &QAbstractButton::clicked, this, [this] {
        m_topmost = !m_topmost;
        applyTopmost();
        m_topmostButton->setIconChar(m_topmost ? kGlyphTopmostOn : kGlyphTopmostOff);
        m_topmostButton->setChecked(m_topmost);
        emit sigTopmostChanged(m_topmost);
    });
}

void ZorDialog::showMinimizeButton(bool show)
{
    if (!show) {
        removeTitleButton(m_minimizeButton);
        return;
    }
    if (m_minimizeButton)
        return;
    m_minimizeButton = makeTitleButton(QStringLiteral("minimizeButton"), kGlyphMinimize, tr("Minimize"));
    const int index = m_titleLayout->indexOf(m_maximizeButton ? static_cast<QWidget *>(m_maximizeButton)
                                                              : static_cast<QWidget *>(m_closeButton));
    m_titleLayout->insertWidget(std::max(index, 0), m_minimizeButton, 0, Qt::AlignVCenter);
    connect(m_minimizeButton, &QAbstractButton::clicked, this, &ZorDialog::minimizeToTaskbar);
}

void ZorDialog::showMaximizeButton(bool show)
{
    if (!show) {
        if (!m_maximizeButton)
            return;
        if (m_maximized && m_normalGeometry.isValid())
            setGeometry(m_normalGeometry);
        m_maximized = false;
        removeTitleButton(m_maximizeButton);
        return;
    }
    if (m_maximizeButton)
        return;
    m_maximizeButton = makeTitleButton(QStringLiteral("maximizeButton"), kGlyphMaximize, tr("Maximize"));
    m_titleLayout->insertWidget(std::max(m_titleLayout->indexOf(m_closeButton), 0), m_maximizeButton, 0,
                                Qt::AlignVCenter);
    connect(m_maximizeButton, &QAbstractButton::clicked, this, &ZorDialog::toggleMaximizeRestore);
    updateMaximizeButtonState();
}

void ZorDialog::updateMaximizeButtonState()
{
    if (!m_maximizeButton)
        return;
    m_maximizeButton->setIconChar(m_maximized ? kGlyphRestore : kGlyphMaximize);
    m_maximizeButton->setToolTip(m_maximized ? tr("Restore") : tr("Maximize"));
}

void ZorDialog::setTopmost(bool topmost, bool strongerKind)
{
    m_strongerTopmost = strongerKind;
    if (m_topmost == topmost)
        return;
    m_topmost = topmost;
    applyTopmost();
    if (m_topmostButton) {
        m_topmostButton->setIconChar(m_topmost ? kGlyphTopmostOn : kGlyphTopmostOff);
        m_topmostButton->setChecked(m_topmost);
    }
    emit sigTopmostChanged(m_topmost);
}

void ZorDialog::applyTopmost()
{
    SetWindowTopmost(this, m_topmost, m_strongerTopmost ? ZorWindowType(3) : ZorWindowType(0));
}

void ZorDialog::refreshStyleSheet(double ratio)
{
    double r = ratio;
    if (r <= 0)
        r = isVisible() ? getPixelRatio(static_cast<const QWidget *>(this)) : getPixelRatio(QCursor::pos());
    if (std::abs(r - m_pixelRatio) < 1e-9 && !m_themeChangedSinceStyling)
        return;
    m_pixelRatio = r;
    m_themeChangedSinceStyling = false;

    const int margin = r > 0.01 ? qRound(24 * r) : 0;
    m_outerLayout->setContentsMargins(margin, margin, margin, margin);
    const int iconSize = int(20 * r);
    for (ZorIconButton *button : {m_closeButton, m_minimizeButton, m_maximizeButton, m_topmostButton}) {
        if (button)
            button->setIconSize(iconSize);
    }
    m_titleIcon->setIconSize(iconSize);
    if (auto *effect = qobject_cast<ZorGraphicWindowShadowEffect *>(m_container->graphicsEffect())) {
        effect->setBlurRadius(16 * r);
        effect->setOffset(0, 0);
    }
    const int c = int(16 * r);
    m_containerLayout->setContentsMargins(c, c, c, c);
    m_containerLayout->setSpacing(c);
    m_titleLayout->setSpacing(c / 2);

    AppleStyleParams params;
    params.qssFiles = m_qssFiles;
    params.pixelRatio = r;
    params.addCommonQss = false;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    applyTranslucencyFallback();
}

QMargins ZorDialog::outerShadowMargin() const
{
    return m_outerLayout ? m_outerLayout->contentsMargins() : QMargins();
}

int ZorDialog::bodyRadius() const
{
    return qRound(12 * currentPixelRatio());
}

void ZorDialog::applyTranslucencyFallback()
{
    if (auto *effect = m_container->graphicsEffect())
        effect->setEnabled(m_composited);
    QPainterPath body;
    const int radius = bodyRadius();
    body.addRoundedRect(QRectF(rect().marginsRemoved(outerShadowMargin())), radius, radius);
    ZorWidget::ApplyBodyMask(this, body, m_composited);
}

void ZorDialog::enableSizeAdjustment(bool enable)
{
    m_sizeAdjustment = enable;
    if (enable) {
        setMouseTracking(true);
    } else {
        m_resizing = false;
        m_resizeEdge = EdgeNone;
        unsetCursor();
    }
}

void ZorDialog::syncDragOffsetToCursor()
{
    if (m_dragging)
        m_dragOffset = QCursor::pos() - frameGeometry().topLeft();
}

void ZorDialog::enableMacPaintedShadow(bool enable)
{
    if (m_paintedShadow == enable)
        return;
    m_paintedShadow = enable;
    if (enable) {
        winId();
        setAutoFillBackground(false);
        setAttribute(Qt::WA_NoSystemBackground, true);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!qobject_cast<ZorGraphicWindowShadowEffect *>(m_container->graphicsEffect()))
            AddShadowToWindow(m_container);
    } else {
        setAttribute(Qt::WA_NoSystemBackground, false);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        if (!m_container->graphicsEffect())
            AddShadowToWindow(m_container);
    }
    m_themeChangedSinceStyling = true;
    refreshStyleSheet(-1);
    update();
}

void ZorDialog::minimizeToTaskbar()
{
    showMinimized();
}

void ZorDialog::toggleMaximizeRestore()
{
    if (m_maximized) {
        if (m_normalGeometry.left() <= m_normalGeometry.right() && m_normalGeometry.top() <= m_normalGeometry.bottom())
            setGeometry(m_normalGeometry);
        m_maximized = false;
        updateMaximizeButtonState();
        return;
    }
    const QRect area = ZorMonitors::holdingMost(frameGeometry()).available;
    if (area.isEmpty())
        return;
    m_normalGeometry = geometry();
    const int m = m_outerLayout ? m_outerLayout->contentsMargins().left() : 0;
    setGeometry(area.adjusted(-m, -m, m, m));
    m_maximized = true;
    updateMaximizeButtonState();
}

bool ZorDialog::isInteractiveWidget(const QWidget *widget, const QWidget *stopAt)
{
    for (const QWidget *w = widget; w && w != stopAt; w = w->parentWidget()) {
        if (w->property("NoWindowDrag").toBool())
            return true;
        if (qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
            || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
            || qobject_cast<const QAbstractSlider *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
            || qobject_cast<const QSplitterHandle *>(w))
            return true;
    }
    return false;
}

ZorDialog::ResizeEdges ZorDialog::hitTestResizeEdge(const QPoint &pos) const
{
    if (!m_sizeAdjustment || !m_container || !m_containerLayout)
        return EdgeNone;
    const QPoint p = m_container->mapFrom(this, pos);
    if (!QRect(0, 0, m_container->width(), m_container->height()).contains(p))
        return EdgeNone;
    const QMargins margins = m_containerLayout->contentsMargins();
    auto band = [](int margin) { return std::max(margin / 2, 1); };
    const int right = m_container->width() - 1;
    const int bottom = m_container->height() - 1;
    ResizeEdges edge = EdgeNone;
    if (margins.left() > 0 && p.x() < band(margins.left()))
        edge |= EdgeLeft;
    else if (margins.right() > 0 && p.x() > right - band(margins.right()))
        edge |= EdgeRight;
    if (margins.top() > 0 && p.y() < band(margins.top()))
        edge |= EdgeTop;
    else if (margins.bottom() > 0 && p.y() > bottom - band(margins.bottom()))
        edge |= EdgeBottom;
    return edge;
}

void ZorDialog::updateCursorForResizeEdge(ResizeEdges edge)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (edge == (EdgeLeft | EdgeTop) || edge == (EdgeRight | EdgeBottom))
        shape = Qt::SizeFDiagCursor;
    else if (edge == (EdgeRight | EdgeTop) || edge == (EdgeLeft | EdgeBottom))
        shape = Qt::SizeBDiagCursor;
    else if (edge == EdgeLeft || edge == EdgeRight)
        shape = Qt::SizeHorCursor;
    else if (edge == EdgeTop || edge == EdgeBottom)
        shape = Qt::SizeVerCursor;
    setCursor(shape);
}

void ZorDialog::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    const ResizeEdges edge = hitTestResizeEdge(event->pos());
    if (m_sizeAdjustment && edge != EdgeNone) {
        m_dragging = false;
        m_resizing = true;
        if (m_maximized) {
            m_maximized = false;
            updateMaximizeButtonState();
        }
        m_resizeEdge = edge;
        m_pressPos = event->globalPos();
        m_resizeStartGeometry = geometry();
        onWindowResizeStarted();
        event->accept();
        return;
    }
    if (!m_resizing && m_container->geometry().contains(event->pos())
        && !isInteractiveWidget(childAt(event->pos()), this)) {
        m_resizeEdge = EdgeNone;
        m_dragging = true;
        m_resizing = false;
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
        event->accept();
        return;
    }
    QDialog::mousePressEvent(event);
}

void ZorDialog::mouseMoveEvent(QMouseEvent *event)
{
    if (m_resizing) {
        m_dragging = false;
        const QPoint delta = event->globalPos() - m_pressPos;
        const int minWidth = std::max(minimumSize().width(), minimumSizeHint().width());
        const int minHeight = std::max(minimumSize().height(), minimumSizeHint().height());
        const QRect start = m_resizeStartGeometry;
        int left = start.left();
        int top = start.top();
        int right = start.right();
        int bottom = start.bottom();
        if (m_resizeEdge & EdgeLeft)
            left = std::min(start.left() + delta.x(), start.right() - minWidth + 1);
        if (m_resizeEdge & EdgeRight)
            right = std::max(start.right() + delta.x(), start.left() + minWidth - 1);
        if (m_resizeEdge & EdgeTop)
            top = std::min(start.top() + delta.y(), start.bottom() - minHeight + 1);
        if (m_resizeEdge & EdgeBottom)
            bottom = std::max(start.bottom() + delta.y(), start.top() + minHeight - 1);
        setGeometry(QRect(QPoint(left, top), QPoint(right, bottom)));
        event->accept();
        return;
    }
    if (m_dragging && (event->buttons() & Qt::LeftButton)) {
        move(event->globalPos() - m_dragOffset);
        event->accept();
        return;
    }
    if (m_sizeAdjustment)
        updateCursorForResizeEdge(hitTestResizeEdge(event->pos()));
    QDialog::mouseMoveEvent(event);
}

void ZorDialog::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QDialog::mouseReleaseEvent(event);
        return;
    }
    if (m_resizing) {
        const QRect now = geometry();
        const bool changed = now != m_resizeStartGeometry;
        m_dragging = false;
        m_resizing = false;
        m_resizeEdge = EdgeNone;
        if (m_sizeAdjustment)
            updateCursorForResizeEdge(hitTestResizeEdge(mapFromGlobal(QCursor::pos())));
        else
            setCursor(Qt::ArrowCursor);
        onWindowResizeFinished(changed);
    } else {
        m_dragging = false;
        m_resizing = false;
        m_resizeEdge = EdgeNone;
    }
    event->accept();
}

void ZorDialog::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_maximizeButton
        && m_titleBar->geometry().translated(m_container->pos()).contains(event->pos())
        && !isInteractiveWidget(childAt(event->pos()), this)) {
        m_dragging = false;
        m_resizing = false;
        m_resizeEdge = EdgeNone;
        toggleMaximizeRestore();
        event->accept();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void ZorDialog::leaveEvent(QEvent *event)
{
    if (m_sizeAdjustment && !m_resizing)
        setCursor(Qt::ArrowCursor);
    QDialog::leaveEvent(event);
}

void ZorDialog::paintEvent(QPaintEvent *event)
{
    if (!m_paintedShadow) {
        QDialog::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(rect(), QColor(0, 0, 0, 0));
}

void ZorDialog::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    applyTranslucencyFallback();
    if (m_paintedShadow)
        update();
}

void ZorDialog::showEvent(QShowEvent *event)
{
    m_composited = ZorWidget::TranslucencyAvailable();
    applyTranslucencyFallback();
    QDialog::showEvent(event);
}

void ZorDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && !(windowState() & Qt::WindowMinimized))
        applyTopmost();
}

void ZorDialog::onWindowResizeStarted() {}

void ZorDialog::onWindowResizeFinished(bool) {}
