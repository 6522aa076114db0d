#include "toolballdropzone.h"

#include "deskbarstyle.h"
#include "toolballmacbehavior.h"

#include "zorbelicon.h"
#include "zorstyletheme.h"
#include "zortranslucency.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr int kHideDelayMs = 150;
constexpr ushort kPinGlyph = 0xE617;
} // namespace

ToolBallDropZone::ToolBallDropZone(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ToolBallDropZone"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Without a compositor only the highlight it paints shows.
    ZorWidget::CutToPaintedBody(this);
    setAcceptDrops(true);
    applyStyle();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, [this] {
        applyStyle();
        update();
    });
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(kHideDelayMs);
    connect(&m_hideTimer, &QTimer::timeout, this, &ToolBallDropZone::hideZone);
    hide();
}

void ToolBallDropZone::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void ToolBallDropZone::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ToolBallDropZone::setIconColor(const QColor &color)
{
    m_iconColor = color;
    update();
}

bool ToolBallDropZone::accepts(const QMimeData *data)
{
    return data && (data->hasUrls() || data->hasImage() || data->hasText());
}

void ToolBallDropZone::applyStyle() { ApplyDeskBarStyle(this, m_ratio); }

void ToolBallDropZone::showOverBall(const QRect &window, const QRect &ball, double ratio)
{
    m_hideTimer.stop();
    m_toolbarForm = false;
    if (!qFuzzyCompare(ratio, m_ratio)) {
        m_ratio = ratio;
        applyStyle();
    }
    m_ball = ball.translated(-window.topLeft());
    showAt(window);
}

void ToolBallDropZone::showOverToolbar(const QRect &content, int radius, double ratio)
{
    m_hideTimer.stop();
    m_toolbarForm = true;
    if (!qFuzzyCompare(ratio, m_ratio)) {
        m_ratio = ratio;
        applyStyle();
    }
    m_radius = radius;
    m_ball = QRect(0, 0, -1, -1);
    showAt(content);
}

void ToolBallDropZone::showAt(const QRect &window)
{
    ToolBallMacBehavior::refreshCompositing();
    setFixedSize(window.size());
    move(window.topLeft());
    // The whole zone takes the drag; without a compositor it shows only the
    // highlight.
    QPainterPath body;
    const double radius = m_toolbarForm ? m_radius : int(12 * m_ratio);
    body.addRoundedRect(highlightRect().adjusted(-m_ratio, -m_ratio, m_ratio, m_ratio), radius, radius);
    ToolBallMacBehavior::ApplyWindowShape(this, QRegion(rect()), body);
    show();
    if (pos() != window.topLeft())
        move(window.topLeft());
    ToolBallMacBehavior::ApplyPanelProperties(this);
    raise();
}

void ToolBallDropZone::hideZone()
{
    m_hideTimer.stop();
    if (!isVisible())
        return;
    hide();
    emit sigZoneHidden();
}

void ToolBallDropZone::scheduleHide()
{
    if (!m_hideTimer.isActive())
        m_hideTimer.start();
}

QColor ToolBallDropZone::colorOr(const QColor &color, const char *themeName) const
{
    return color.isValid() ? color : DeskBarThemeColor(themeName);
}

QRectF ToolBallDropZone::highlightRect() const
{
    const double r = m_ratio;
    if (m_toolbarForm || !m_ball.isValid())
        return QRectF(0.5 * r, 0.5 * r, width() - r, height() - r);
    return QRectF(m_ball.left() + 0.5 * r, m_ball.top() + 0.5 * r, m_ball.width() - r, m_ball.height() - r);
}

void ToolBallDropZone::paintEvent(QPaintEvent *)
{
    ensurePolished();
    const double r = m_ratio;
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    if (ToolBallMacBehavior::compositing()) {
        // Almost transparent pixels: the drag stays on the zone everywhere.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(rect(), QColor(0, 0, 0, 1));
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }

    const QRectF h = highlightRect();
    const double radius = m_toolbarForm ? m_radius : int(12 * r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colorOr(m_backgroundColor, "accent/accent-soft-hover"));
    painter.drawRoundedRect(h, radius, radius);
    QPen border(colorOr(m_borderColor, "accent/accent"), r);
    border.setDashPattern({4, 3});
    border.setCapStyle(Qt::RoundCap);
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(h, radius, radius);

    const QColor iconColor = colorOr(m_iconColor, "accent/accent");
    const int v = int(20 * r);
    const QPixmap icon = ZorbelIcon::Pixmap(QChar(kPinGlyph), iconColor, v);
    if (!m_toolbarForm) {
        const int left = int(std::lround(h.x() + h.width() / 2 - v / 2.0));
        const int top = int(std::lround(h.y() + h.height() / 2 - v / 2.0));
        painter.drawPixmap(QRect(left, top, v, v), icon);
        return;
    }
    const QString text = tr("Drop here to pin");
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(int(13 * r));
    const int gap = int(6 * r);
    const int textWidth = QFontMetrics(font).horizontalAdvance(text);
    const int x = (width() - v - gap - textWidth) / 2;
    const int y = (height() - v) / 2;
    painter.drawPixmap(QRect(x, y, v, v), icon);
    painter.setFont(font);
    painter.setPen(iconColor);
    painter.drawText(QRect(x + v + gap, 0, textWidth, height()), Qt::AlignLeft | Qt::AlignVCenter, text);
}

void ToolBallDropZone::dragEnterEvent(QDragEnterEvent *event)
{
    if (!accepts(event->mimeData()))
        return;
    m_hideTimer.stop();
    event->acceptProposedAction();
    update();
}

void ToolBallDropZone::dragMoveEvent(QDragMoveEvent *event) { event->acceptProposedAction(); }

void ToolBallDropZone::dragLeaveEvent(QDragLeaveEvent *)
{
    scheduleHide();
    update();
}

void ToolBallDropZone::dropEvent(QDropEvent *event)
{
    if (event->mimeData()) {
        emit sigDropReceived(event->mimeData());
        event->acceptProposedAction();
    }
    hideZone();
}
