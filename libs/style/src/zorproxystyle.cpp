#include "zorproxystyle.h"

#include "zormonitors.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QListView>
#include <QPointer>
#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QEvent>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QStyleOption>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

namespace {

// An item view's own delegate, except that no entry asks for more width
// than the view shows.
class WithinViewWidth : public QAbstractItemDelegate
{
public:
    WithinViewWidth(QAbstractItemDelegate *own, QAbstractItemView *view)
        : QAbstractItemDelegate(view), m_own(own), m_view(view)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (m_own)
            m_own->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QSize own = m_own ? m_own->sizeHint(option, index) : QSize();
        return QSize(std::max(1, std::min(own.width(), m_view->viewport()->width())), own.height());
    }

    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override
    {
        return m_own ? m_own->helpEvent(event, view, option, index) : false;
    }

private:
    QPointer<QAbstractItemDelegate> m_own;
    QAbstractItemView *m_view;
};

const QColor kRadioRingGrey(188, 193, 204);

// The tick shared by the check box and the menu check mark.
QPainterPath tickPath(double left, double top, double width, double height)
{
    const QPointF p0(left + 0.2 * width, top + 0.5 * height);
    const QPointF p1 = p0 + QPointF(0.25 * width, 0.25 * height);
    const QPointF p2 = p0 + QPointF(0.6 * width, -0.35 * height);
    QPainterPath path(p0);
    path.lineTo(p1);
    path.lineTo(p2);
    return path;
}

QPen roundPen(const QColor &color, double width)
{
    QPen pen(color, width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// What both indicators read from the option; u is one sixteenth of the width.
struct Indicator
{
    explicit Indicator(const QStyleOption *option)
        : r(option->rect)
        , w(r.width())
        , h(r.height())
        , u(w * 0.0625)
        , enabled(option->state & QStyle::State_Enabled)
        , hovered(option->state & QStyle::State_MouseOver)
        , checked(option->state & QStyle::State_On)
    {
    }
    QRect r;
    int w, h;
    double u;
    bool enabled, hovered, checked;
};

void drawCheckBox(const QStyleOption *option, QPainter *painter)
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const auto [r, w, h, u, enabled, hovered, checked] = Indicator(option);

    painter->setRenderHint(QPainter::Antialiasing);
    if (checked) {
        painter->setPen(QPen(Qt::transparent, 0));
        painter->setBrush(theme->color(enabled ? theme->ColorMain : theme->ColorDisableBack));
    } else {
        const QString border = !enabled ? theme->ColorDisableBorder : hovered ? theme->ColorMain : theme->ColorBg3Border;
        painter->setPen(QPen(theme->color(border), u));
        painter->setBrush(enabled ? QColor(Qt::white) : theme->color(theme->ColorDisableBack));
    }
    const int left = r.left() + int(0.05 * w);
    const int right = r.right() + int(-0.05 * w);
    const int top = r.top() + int(0.1 * h);
    const int bottom = r.bottom();
    painter->drawRoundedRect(QRectF(left, top, right - left + 1, bottom - top + 1), 3 * u, 3 * u);
    if (!checked)
        return;
    const int innerLeft = left + int(2 * u);
    const int innerTop = top + int(2 * u);
    const int cw = right + 1 - int(2 * u) - innerLeft;
    const int ch = bottom + 1 - int(2 * u) - innerTop;
    painter->setPen(roundPen(Qt::white, 1.5 * u));
    painter->drawPath(tickPath(innerLeft, innerTop, cw, ch));
}

void drawMenuCheckMark(const QStyleOption *option, QPainter *painter)
{
    const QRect r = option->rect;
    const int w = r.width();
    const int h = r.height();
    const QPalette::ColorRole role = (option->state & QStyle::State_On) ? QPalette::HighlightedText : QPalette::Text;
    const QColor color = option->palette.color(role);
    const int left = int(r.left() + 0.15 * w);
    const int top = r.top() + int(0.2 * h);
    const int rightEdge = r.right() + 1 + int(-0.15 * w);
    const int bottomEdge = r.bottom() + 1 + int(-0.1 * h);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(roundPen(color, 0.08 * w));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(tickPath(left, top, rightEdge - left, bottomEdge - top));
}

void drawRadioButton(const QStyleOption *option, QPainter *painter)
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const auto [r, w, h, u, enabled, hovered, checked] = Indicator(option);

    painter->setRenderHint(QPainter::Antialiasing);
    painter->setBrush(enabled ? QColor(Qt::white) : theme->color(theme->ColorDisable));
    const QColor accent = enabled ? theme->color(theme->ColorMain) : kRadioRingGrey;
    if (checked)
        painter->setPen(QPen(accent, 4 * u));
    else if (hovered)
        painter->setPen(QPen(accent, u));
    else
        painter->setPen(QPen(kRadioRingGrey, u));
    const QRect ellipse(QPoint(r.left() + int(0.15 * w), r.top() + int(0.15 * h)),
                        QPoint(r.right() + int(-0.15 * w), r.bottom() + int(-0.15 * h)));
    painter->drawEllipse(ellipse);
}

void drawDropIndicator(const QStyleOption *option, QPainter *painter, const QWidget *widget)
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    const QRect r = option->rect;
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme->color(theme->ColorFg0), widget ? getPixelRatio(widget) : getPixelRatio()));
    if (r.height() == 0)
        painter->drawLine(r.topLeft(), QPoint(r.right(), r.top()));
    else
        painter->drawRect(r);
}

// The accessible name a button last took from its tooltip.
const char kNameFromToolTip[] = "zorNameFromToolTip";

// No text but blanks, mnemonic marks and icon-font glyphs, which a screen
// reader cannot say.
bool showsOnlyIcon(const QAbstractButton *button)
{
    for (QChar ch : button->text()) {
        const bool iconCode = ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF;
        if (!iconCode && !ch.isSpace() && ch != QLatin1Char('&'))
            return false;
    }
    return true;
}

// A name the button's owner gave it stays; one taken from an earlier
// tooltip follows the tooltip.
void nameAfterToolTip(QAbstractButton *button)
{
    if (!showsOnlyIcon(button))
        return;
    const QString name = button->accessibleName();
    if (!name.isEmpty() && name != button->property(kNameFromToolTip).toString())
        return;
    button->setAccessibleName(button->toolTip());
    button->setProperty(kNameFromToolTip, button->toolTip());
}

// Qt makes these icon buttons itself and gives them no tooltip: a line
// edit's clear button and a tab bar's scroll arrows (named by Qt).
void giveQtButtonToolTip(QAbstractButton *button)
{
    auto *tool = qobject_cast<QToolButton *>(button);
    if (!tool || !tool->toolTip().isEmpty())
        return;
    QAction *action = tool->defaultAction();
    if (qobject_cast<QLineEdit *>(tool->parentWidget()) && action
        && action->objectName() == QLatin1String("_q_qlineeditclearaction"))
        // The button follows its action's tooltip.
        action->setToolTip(QCoreApplication::translate("ZorProxyStyle", "Clear"));
    else if (qobject_cast<QTabBar *>(tool->parentWidget()) && !tool->accessibleName().isEmpty())
        tool->setToolTip(tool->accessibleName());
}

// A file dialog's side bar lays its places out as wide as the longest name
// (a long home folder name) and would scroll sideways, so its entries ask
// for no more than the bar's width, laid out again as the bar is resized;
// each is still drawn across the bar, a long name elided in the middle.
void fitSideBar(QListView *places)
{
    if (!places || dynamic_cast<WithinViewWidth *>(places->itemDelegate()))
        return;
    places->setItemDelegate(new WithinViewWidth(places->itemDelegate(), places));
    places->setResizeMode(QListView::Adjust);
    places->setTextElideMode(Qt::ElideMiddle);
    places->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

// A file dialog sizes its list's columns for sample texts in its font (a
// name of 26 "w"s, a size, a kind, a date), not for the list's width: at a
// larger font they outgrow the list at the dialog's default size, which
// then scrolls sideways. The name takes the width the other columns leave;
// those keep their widths and can still be dragged. Where they leave the
// name less than the widest of them, the dialog grows, within the screen.
void fitFileList(QFileDialog *dialog)
{
    auto *list = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    QHeaderView *header = list ? list->header() : nullptr;
    if (!header || header->count() == 0)
        return;
    int others = 0;
    int widest = 0;
    for (int i = 1; i < header->count(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        others += header->sectionSize(i);
        widest = std::max(widest, header->sectionSize(i));
    }
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const int missing = others + std::max(widest, header->minimumSectionSize()) - list->viewport()->width();
    const QScreen *screen = dialog->screen();
    if (missing <= 0 || !screen)
        return;
    const int room = screen->availableGeometry().width() - (dialog->frameGeometry().width() - dialog->width());
    dialog->resize(std::min(dialog->width() + missing, room), dialog->height());
}

// Qt places a menu on its screen's available area in logical pixels, which
// it rounds outwards at a fractional ratio: the menu's last device row can
// land past the monitor. It is kept on the monitor's rounded-in area.
void keepOnMonitor(QMenu *menu)
{
    const QRect menuRect = menu->geometry();
    const QRect area = ZorMonitors::holdingMost(menuRect).available;
    if (area.isEmpty() || area.contains(menuRect))
        return;
    const int x = std::max(area.left(), std::min(menuRect.left(), area.right() + 1 - menuRect.width()));
    const int y = std::max(area.top(), std::min(menuRect.top(), area.bottom() + 1 - menuRect.height()));
    menu->move(x, y);
}

// Qt lays a menu out in columns no taller than its screen's available area
// less this margin at the top and the bottom, and keeps it that far from
// the screen's edges. Where Qt's screen is taller than the monitor the menu
// opens on, the margin takes the difference, so the columns fit the monitor.
int marginForMonitor(const QMenu *menu)
{
    QPoint at = QCursor::pos();
    if (menu->isVisible())
        at = menu->geometry().center();
    else if (menu->property("globalPos").isValid())
        at = menu->property("globalPos").toPoint();
    const QRect monitor = ZorMonitors::at(at).available;
    const QScreen *screen = QGuiApplication::screenAt(at);
    if (monitor.isEmpty() || !screen)
        return 0;
    const int spare = screen->availableGeometry().height() - monitor.height();
    return spare > 0 ? (spare + 1) / 2 : 0;
}

} // namespace

int ZorProxyStyle::pixelMetric(QStyle::PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int metricOfStyle = QProxyStyle::pixelMetric(metric, option, widget);
    if (metric != PM_MenuDesktopFrameWidth)
        return metricOfStyle;
    const auto *menu = qobject_cast<const QMenu *>(widget);
    return menu ? std::max(metricOfStyle, marginForMonitor(menu)) : metricOfStyle;
}

void ZorProxyStyle::polish(QWidget *widget)
{
    QProxyStyle::polish(widget);
    if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
        // Tooltips set once the button shows reach its name too.
        button->removeEventFilter(this);
        button->installEventFilter(this);
        giveQtButtonToolTip(button);
        nameAfterToolTip(button);
        return;
    }
    // Every file dialog of the program is Qt's own, wherever it is opened.
    // Its list is made, and its columns restored from Qt's saved state, when
    // it is first shown, after the dialog is polished: it is fitted then.
    if (qobject_cast<QFileDialog *>(widget) || qobject_cast<QMenu *>(widget)) {
        widget->removeEventFilter(this);
        widget->installEventFilter(this);
    }
    if (widget->inherits("QSidebar"))
        fitSideBar(qobject_cast<QListView *>(widget));
}

void ZorProxyStyle::unpolish(QWidget *widget)
{
    if (qobject_cast<QAbstractButton *>(widget) || qobject_cast<QFileDialog *>(widget) || qobject_cast<QMenu *>(widget))
        widget->removeEventFilter(this);
    QProxyStyle::unpolish(widget);
}

bool ZorProxyStyle::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ToolTipChange) {
        if (auto *button = qobject_cast<QAbstractButton *>(watched))
            nameAfterToolTip(button);
    } else if (event->type() == QEvent::Show) {
        if (auto *dialog = qobject_cast<QFileDialog *>(watched))
            fitFileList(dialog);
        else if (auto *menu = qobject_cast<QMenu *>(watched))
            keepOnMonitor(menu);
    }
    return QProxyStyle::eventFilter(watched, event);
}

void ZorProxyStyle::drawPrimitive(QStyle::PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                  const QWidget *widget) const
{
    switch (element) {
    case PE_IndicatorCheckBox:
    case PE_IndicatorMenuCheckMark:
    case PE_IndicatorRadioButton:
    case PE_IndicatorItemViewItemDrop:
        break;
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    if (element == PE_IndicatorCheckBox)
        drawCheckBox(option, painter);
    else if (element == PE_IndicatorMenuCheckMark)
        drawMenuCheckMark(option, painter);
    else if (element == PE_IndicatorRadioButton)
        drawRadioButton(option, painter);
    else
        drawDropIndicator(option, painter, widget);
    painter->restore();
}

void SetWindowDarkTitlebar(QWidget *, bool)
{
}
