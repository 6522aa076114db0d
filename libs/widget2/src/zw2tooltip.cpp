#include "zw2tooltip.h"

#include "zorcursorpixmap.h"
#include "zordesktops.h"
#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zoroutsideresources.h"
#include "zorrichtextbudget.h"
#include "zortranslucency.h"
#include "zw2shortcutinput.h"
#include "zw2themecontrol.h"
#include "zw2tooltipmanager_p.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QCursor>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextOption>
#include <QVariantAnimation>
#include <QtMath>

namespace ZorWidget2 {

namespace {

constexpr Qt::KeyboardModifier kBadgeModifiers[] = {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier,
                                                     Qt::MetaModifier};
constexpr int kBadgeModifierKeys[] = {Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt, Qt::Key_Meta};

// Rounds halves away from zero.
int roundAway(double value)
{
    return int(std::round(value));
}

double fontHeight(const QFont &font)
{
    const QFontMetricsF metrics(font);
    return metrics.ascent() + metrics.descent();
}

QWidget *ownerWindow(QWidget *anchor, const QPoint &point)
{
    if (!anchor)
        return nullptr;
    QWidget *top = anchor->window();
    QGraphicsProxyWidget *proxy = top->graphicsProxyWidget();
    if (!proxy)
        return top;
    QGraphicsScene *scene = proxy->scene();
    if (!scene)
        return nullptr;
    QGraphicsView *firstVisible = nullptr;
    const QList<QGraphicsView *> views = scene->views();
    for (QGraphicsView *view : views) {
        if (!view->isVisible())
            continue;
        if (!firstVisible)
            firstVisible = view;
        QWidget *viewport = view->viewport();
        if (viewport->rect().contains(viewport->mapFromGlobal(point)))
            return view->window();
    }
    return firstVisible ? firstVisible->window() : nullptr;
}

QPainterPath bodyPath(const QSize &size, double s)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(0.5 * s, 0.5 * s, size.width() - s, size.height() - s), 8 * s, 8 * s);
    return path;
}

} // namespace

bool TooltipBadgesBelow(double idealTextWidth, double keyBlockWidth, double maxWidth, double scale)
{
    return qMin(idealTextWidth, 80 * scale) + keyBlockWidth + 6 * scale > maxWidth;
}

// ---------------------------------------------------------------------------
// Static API

void ZorTooltip::registerApplicationTooltip()
{
    if (ZorTooltipManager *manager = ZorTooltipManager::instance(true))
        manager->registerApplicationTooltip();
}

void ZorTooltip::setKeySequence(QWidget *widget, const QKeySequence &sequence)
{
    if (widget)
        widget->setProperty(ZorTooltipManager::kKeySequenceProperty, QVariant::fromValue(sequence));
}

void ZorTooltip::setSize(QWidget *widget, Size size)
{
    if (widget)
        widget->setProperty(ZorTooltipManager::kSizeProperty, int(size));
}

void ZorTooltip::showText(const QPoint &pos, const QString &text, QWidget *widget, const QRect &region,
                          int msecDisplayTime, const QKeySequence &keySequence)
{
    if (text.isEmpty()) {
        if (ZorTooltipManager *manager = ZorTooltipManager::instance(false))
            manager->hideText(true);
        return;
    }
    if (ZorTooltipManager *manager = ZorTooltipManager::instance(true))
        manager->showText(pos, text, widget, region, msecDisplayTime, keySequence);
}

void ZorTooltip::hideText()
{
    if (ZorTooltipManager *manager = ZorTooltipManager::instance(false))
        manager->hideText(true);
}

bool ZorTooltip::isVisible()
{
    ZorTooltipManager *manager = ZorTooltipManager::instance(false);
    return manager && manager->isVisible();
}

QString ZorTooltip::text()
{
    ZorTooltipManager *manager = ZorTooltipManager::instance(false);
    return manager ? manager->text() : QString();
}

// ---------------------------------------------------------------------------
// The window

ZorTooltip::ZorTooltip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowTransparentForInput
                           | Qt::NoDropShadowWindowHint),
      m_fade(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("ZorTooltipWindow"));
    // A tip shows outside text: its document loads no file the text names.
    ZorOutsideResources::guardDocument(&m_document, this);
    m_document.setDocumentMargin(0);
    m_document.documentLayout()->setPaintDevice(this);
    QTextOption option = m_document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_document.setDefaultTextOption(option);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toDouble();
        update();
    });
    connect(m_fade, &QVariantAnimation::finished, this, [this] {
        if (m_hiding)
            hide();
    });
}

ZorTooltip::~ZorTooltip() = default;

double ZorTooltip::pixelRatio() const
{
    const double ratio = m_anchor ? getPixelRatio(m_anchor.data()) : getPixelRatio(m_point);
    return ratio * ThemeControl::instance()->uiScaleFactor();
}

QScreen *ZorTooltip::targetScreen() const
{
    QScreen *screen = m_anchor ? m_anchor->screen() : QGuiApplication::screenAt(m_point);
    return screen ? screen : QGuiApplication::primaryScreen();
}

void ZorTooltip::showFor(const QPoint &pos, const QString &text, QWidget *anchor, const QRect &region,
                         const QKeySequence &keySequence, Size size, const QRect &avoid)
{
    m_point = pos;
    m_text = text;
    m_anchor = anchor;
    m_region = region;
    m_keySequence = keySequence;
    m_size = size;
    m_avoid = avoid;
    m_composited = ZorWidget::TranslucencyAvailable();
    refresh();
    if (QWidget *owner = ownerWindow(anchor, pos))
        SetMacPopupWindowOwner(this, owner);
    animateVisibility(true, ThemeControl::instance()->animationEnable());
}

void ZorTooltip::refresh()
{
    QScreen *screen = targetScreen();
    if (!screen)
        return;
    ThemeControl *control = ThemeControl::instance();
    const double s = pixelRatio();
    m_colors = control->colorTheme(m_anchor.data());
    // The monitor's area, RandR monitors counting.
    const QPoint at = m_anchor ? m_anchor->mapToGlobal(m_anchor->rect().center()) : m_point;
    QRect available = ZorMonitors::at(at).available;
    if (available.isEmpty())
        available = screen->availableGeometry();

    QFont textFont = m_anchor ? m_anchor->font() : control->currentFont();
    textFont.setPixelSize(qMax(1, roundAway(13 * s)));
    textFont.setWeight(QFont::Medium);
    const double h = fontHeight(textFont);
    m_badgeFont = textFont;
    m_badgeFont.setPixelSize(qMax(1, roundAway(11 * s)));
    m_badgeFont.setWeight(QFont::Normal);

    const QPointF padding(8 * s, (m_size == Size::Compact ? 2 : 4) * s);
    const double maxWidth = qMax(1.0, qMin(480 * s, available.width() - 16 * s));
    const double rowHeight = qMax(h, 18 * s);
    while (m_badgeFont.pixelSize() >= 2 && fontHeight(m_badgeFont) > rowHeight - 2 * s)
        m_badgeFont.setPixelSize(m_badgeFont.pixelSize() - 1);

    m_keyItems.clear();
    for (int chord = 0; chord < m_keySequence.count(); ++chord) {
        if (chord > 0)
            m_keyItems.append({QStringLiteral(","), QRectF(), true});
        const int combination = m_keySequence[chord];
        for (int i = 0; i < 4; ++i) {
            if (combination & kBadgeModifiers[i])
                m_keyItems.append({ShortcutInput::QKeySeqToStr(QKeySequence(kBadgeModifierKeys[i])), QRectF(), false});
        }
        if (combination & Qt::KeypadModifier)
            m_keyItems.append({QCoreApplication::translate("ZorTooltip", "Num"), QRectF(), false});
        const int key = combination & ~Qt::KeyboardModifierMask;
        if (key != 0 && key != Qt::Key_unknown)
            m_keyItems.append({ShortcutInput::QKeySeqToStr(QKeySequence(key)), QRectF(), false});
    }
    const QFontMetricsF badgeMetrics(m_badgeFont);
    double keyBlock = 0;
    for (int i = 0; i < m_keyItems.size(); ++i) {
        KeyItem &item = m_keyItems[i];
        const double advance = badgeMetrics.horizontalAdvance(item.text);
        const double width = item.separator ? advance : qMax(advance + 6 * s, 18 * s);
        item.rect = QRectF(0, 0, width, rowHeight);
        keyBlock += width + (i > 0 ? 3 * s : 0);
    }

    m_document.setDefaultFont(textFont);
    // Tips show paths, program names and imported titles: rich only within the budget.
    const ZorRichTextBudget::Shown shown =
        ZorRichTextBudget::forLayout(m_text, Qt::AutoText, ZorRichTextBudget::kMaxLabelCharacters);
    if (shown.format == Qt::AutoText && Qt::mightBeRichText(shown.text))
        m_document.setHtml(shown.text);
    else
        m_document.setPlainText(shown.text);
    m_document.setTextWidth(-1);
    const double ideal = qCeil(m_document.idealWidth());

    const bool haveKeys = !m_keyItems.isEmpty();
    const bool below = haveKeys && TooltipBadgesBelow(ideal, keyBlock, maxWidth, s);
    const double reserved = haveKeys && !below ? keyBlock + 6 * s : 0;
    const double textWidth = qMax(1.0, qMin(ideal, maxWidth - reserved));
    m_document.setTextWidth(textWidth);
    const double docHeight = m_document.size().height();
    const double content = qMax(docHeight, rowHeight);

    QSizeF extent(textWidth, content);
    if (haveKeys && !below) {
        double x = textWidth + 6 * s;
        const double y = qMax(0.0, (content - rowHeight) / 2);
        for (KeyItem &item : m_keyItems) {
            item.rect.moveTo(x, y);
            x += item.rect.width() + 3 * s;
        }
    } else if (haveKeys) {
        double x = 0;
        double y = content + 6 * s;
        for (KeyItem &item : m_keyItems) {
            if (x > 0 && x + item.rect.width() > maxWidth) {
                x = 0;
                y += rowHeight + 3 * s;
            }
            item.rect.moveTo(x, y);
            x += item.rect.width() + 3 * s;
        }
    }
    for (KeyItem &item : m_keyItems) {
        extent = extent.expandedTo(QSizeF(item.rect.right(), item.rect.top() + rowHeight));
        item.rect.translate(padding);
    }
    m_textRect = QRectF(padding.x(), padding.y() + (content - docHeight) / 2, textWidth, docHeight);
    QSize windowSize(qCeil(extent.width() + 2 * padding.x()), qCeil(extent.height() + 2 * padding.y()));
    windowSize = windowSize.boundedTo(available.size());
    resize(windowSize);

    QRect anchorRect(m_point, QSize(1, 1));
    if (m_anchor) {
        const QRect local = m_region.isValid() ? m_region : m_anchor->rect();
        anchorRect = QRect(m_anchor->mapToGlobal(local.topLeft()), local.size());
    }
    move(TooltipGeometry::Position(anchorRect, windowSize, available, m_avoid, roundAway(4 * s)));
    ZorWidget::ApplyBodyMask(this, bodyPath(windowSize, s), m_composited);
    setAccessibleName(m_document.toPlainText());
    update();
}

void ZorTooltip::animateVisibility(bool visible, bool animated)
{
    m_fade->stop();
    m_hiding = !visible;
    const double target = visible ? 1.0 : 0.0;
    if (!QWidget::isVisible())
        m_opacity = 0;
    // Without a compositor a partly transparent window shows black: show
    // and hide at once instead of fading.
    if (animated && m_composited && !qFuzzyCompare(m_opacity, target) && m_opacity != target) {
        if (visible) {
            show();
            raise();
        }
        m_fade->setDuration(visible ? 120 : 110);
        m_fade->setEasingCurve(visible ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        m_fade->setStartValue(m_opacity);
        m_fade->setEndValue(target);
        m_fade->start();
        return;
    }
    m_opacity = target;
    setVisible(visible);
    if (visible)
        raise();
    update();
}

void ZorTooltip::dismiss(bool animated)
{
    if (animated && m_hiding)
        return;
    animateVisibility(false, animated && ThemeControl::instance()->animationEnable());
}

void ZorTooltip::paintEvent(QPaintEvent *)
{
    const double s = pixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    painter.setPen(QPen(m_colors.divider, s));
    painter.setBrush(m_colors.surface);
    painter.drawPath(bodyPath(size(), s));

    painter.save();
    painter.translate(m_textRect.topLeft());
    QAbstractTextDocumentLayout::PaintContext context;
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        context.palette.setColor(QPalette::ColorGroup(group), QPalette::Text, m_colors.foreground);
    m_document.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.setFont(m_badgeFont);
    for (const KeyItem &item : qAsConst(m_keyItems)) {
        if (!item.separator) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_colors.surfaceQuaternary);
            painter.drawRoundedRect(item.rect, 3 * s, 3 * s);
        }
        painter.setPen(m_colors.foreground);
        painter.drawText(item.rect, Qt::AlignCenter, item.text);
    }
}

// ---------------------------------------------------------------------------
// Placement

namespace TooltipGeometry {

QPoint Position(const QRect &anchor, const QSize &size, const QRect &available, const QRect &avoid, int gap)
{
    const int w = size.width();
    const int h = size.height();
    const int limitX = qMax(available.left(), available.right() - w + 1);
    const int limitY = qMax(available.top(), available.bottom() - h + 1);
    int x = (anchor.left() + anchor.right()) / 2 - w / 2;
    x = qMax(qMin(x, limitX), available.left());

    auto above = [&] {
        QRect r(x, anchor.top() - h - gap, w, h);
        if (r.intersects(avoid))
            r.moveBottom(avoid.top() - gap - 1);
        return r;
    };
    QRect candidate = above();
    if (candidate.top() < available.top()) {
        candidate = QRect(x, anchor.bottom() + gap + 1, w, h);
        if (candidate.intersects(avoid))
            candidate.moveTop(avoid.bottom() + gap + 1);
    }
    if (!available.contains(candidate)) {
        const QRect again = above();
        if (available.contains(again))
            candidate = again;
    }
    candidate.moveTop(qMax(qMin(candidate.top(), limitY), available.top()));
    if (candidate.intersects(avoid)) {
        if (avoid.left() - w - gap >= available.left())
            candidate.moveLeft(avoid.left() - w - gap);
        else if (avoid.right() + gap + 1 <= limitX)
            candidate.moveLeft(avoid.right() + gap + 1);
    }
    return candidate.topLeft();
}

QRect CursorRect(QScreen *screen)
{
    const QPoint pos = QCursor::pos();
    const QSharedPointer<ZorCursorPixmap> cursor = ZorCursorPixmap::GetCursor(QRect());
    if (!cursor || !cursor->rect.isValid())
        return QRect(pos, QSize(32, 32));
    const double dpr = screen ? screen->devicePixelRatio() : 1.0;
    const QRectF rect(QPointF(pos - cursor->hotSpot), QSizeF(cursor->rect.size()) / dpr);
    return rect.toAlignedRect();
}

} // namespace TooltipGeometry

} // namespace ZorWidget2
