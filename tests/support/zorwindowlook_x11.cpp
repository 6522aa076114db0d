#include "zorwindowlook_x11.h"
#include "zortesttime.h"

#include "zorscreenpixels.h"

#include "zorbelicon.h"
#include "zorpixelratio.h"
#include "zoriconbutton.h"
#include "zoriconlabel.h"
#include "zorrotatinglabel.h"
#include "zorxcb_x11.h"
#include "zw2pushbutton.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTransform>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>
#include <QWidget>
#include <QTest>
#include <QWindow>

#include <xcb/shape.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace {

bool isIconCode(QChar ch) { return ch.unicode() >= 0xE000 && ch.unicode() <= 0xF8FF; }

// The text with icon-font code points, mnemonic marks and blanks taken out.
QString readable(const QString &text)
{
    QString out;
    for (QChar ch : text) {
        if (!isIconCode(ch) && ch != QLatin1Char('&'))
            out += ch;
    }
    return out.trimmed();
}

QString plainText(const QLabel *label)
{
    if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
        QTextDocument doc;
        doc.setHtml(label->text());
        return doc.toPlainText();
    }
    return label->text();
}

// What the widget shows as text itself, drawn by its own class.
QString shownText(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return plainText(label);
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    // The kit's buttons paint their own text.
    if (auto *button = qobject_cast<const ZorWidget2::PushButton *>(widget))
        return button->text();
    if (auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->isEditable() ? QString() : combo->currentText();
    if (auto *edit = qobject_cast<const QLineEdit *>(widget))
        return edit->echoMode() == QLineEdit::Normal ? edit->text() : QString();
    if (auto *box = qobject_cast<const QGroupBox *>(widget))
        return box->title();
    return QString();
}

QString describe(const QWidget *widget, const QString &text = QString())
{
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    const QString t = readable(text.isNull() ? shownText(widget) : text).left(40);
    return t.isEmpty() ? name : QStringLiteral("%1 \"%2\"").arg(name, t);
}

bool shows(const QWidget *widget, const QWidget *window)
{
    return widget->isVisibleTo(window) && widget->width() > 0 && widget->height() > 0;
}

QList<QWidget *> visibleWidgets(QWidget *window)
{
    QList<QWidget *> out;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->window() == window && shows(widget, window))
            out << widget;
    }
    return out;
}

// The innermost scroll area viewport the widget sits in, inside its window.
QWidget *viewportOf(const QWidget *widget)
{
    for (QWidget *p = widget->parentWidget(); p && !p->isWindow(); p = p->parentWidget()) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(p->parentWidget())) {
            if (area->viewport() == p)
                return p;
        }
    }
    return nullptr;
}

// Width the widget's own text needs beyond the room its box gives it.
int textOverrun(QWidget *widget)
{
    if (auto *label = qobject_cast<QLabel *>(widget)) {
        // Labels that wrap, elide, draw rich text or show a picture manage
        // their own room.
        if (label->wordWrap() || label->textFormat() == Qt::RichText || Qt::mightBeRichText(label->text())
            || label->text().isEmpty() || label->text().contains(QChar(0x2026)) || !label->pixmap().isNull())
            return 0;
        if (label->metaObject() != &QLabel::staticMetaObject)
            return 0;
        int need = 0;
        for (const QString &line : label->text().split(QLatin1Char('\n')))
            need = std::max(need, label->fontMetrics().horizontalAdvance(line));
        return need - label->contentsRect().width() - 1;
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        const QString text = readable(button->text());
        if (text.isEmpty() || text != button->text().remove(QLatin1Char('&')).trimmed())
            return 0;
        QStyleOptionButton option;
        option.initFrom(button);
        option.text = button->text();
        option.icon = button->icon();
        option.iconSize = button->iconSize();
        const QRect contents = button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
        int need = button->fontMetrics().horizontalAdvance(text);
        if (!button->icon().isNull())
            need += button->iconSize().width() + 4;
        return need - contents.width() - 1;
    }
    return 0;
}

// Height a plain label's text needs, at the label's width, beyond what its
// box gives it: lines wrapped past its bottom are cut off, at the top and
// bottom when centred. A quarter line is allowed for the font's leading.
int textHeightOverrun(QWidget *widget)
{
    auto *label = qobject_cast<QLabel *>(widget);
    if (!label || label->metaObject() != &QLabel::staticMetaObject || label->textFormat() == Qt::RichText
        || Qt::mightBeRichText(label->text()) || readable(label->text()).trimmed().isEmpty() || !label->pixmap().isNull())
        return 0;
    const int need = label->heightForWidth(label->width());
    const int over = need - label->height();
    return over > label->fontMetrics().lineSpacing() / 4 ? over : 0;
}

// sRGB relative luminance.
double luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

int distance(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

QString hex(QRgb c) { return QColor(c).name(); }

} // namespace

bool ZorFrameSeen::frameless() const
{
    const bool popupType = types.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_POPUP_MENU"))
                           || types.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"))
                           || types.contains(QStringLiteral("_NET_WM_WINDOW_TYPE_TOOLTIP"));
    return overrideRedirect || popupType || extents == QVector<uint32_t>({0, 0, 0, 0});
}

QString ZorFrameSeen::describe() const
{
    QStringList parts;
    for (uint32_t e : extents)
        parts << QString::number(e);
    return QStringLiteral("override-redirect=%1 types=%2 frame extents=%3")
        .arg(overrideRedirect)
        .arg(types.join(QLatin1Char(',')), parts.join(QLatin1Char(',')));
}

ZorFrameSeen zorFrameSeen(xcb_connection_t *c, xcb_window_t window)
{
    ZorFrameSeen seen;
    ZorXcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    seen.overrideRedirect = attributes && attributes->override_redirect;
    for (uint32_t atom : zorGetCardinals(c, window, zorInternAtom(c, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM)) {
        ZorXcbReply<xcb_get_atom_name_reply_t> name(xcb_get_atom_name_reply(c, xcb_get_atom_name(c, atom), nullptr));
        if (name)
            seen.types << QString::fromLatin1(xcb_get_atom_name_name(name.get()), xcb_get_atom_name_name_length(name.get()));
    }
    seen.extents = zorGetCardinals(c, window, zorInternAtom(c, "_NET_FRAME_EXTENTS"));
    return seen;
}

QRect zorServerGeometry(xcb_connection_t *c, xcb_window_t root, QWidget *window)
{
    ZorXcbReply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, xcb_window_t(window->windowHandle()->winId()), root, 0, 0), nullptr));
    if (!origin)
        return QRect();
    // The server's device pixels, in Qt's logical coordinates like the size.
    return QRect(zorLogicalFromDevice(QPoint(origin->dst_x, origin->dst_y)), window->size());
}

QStringList zorBeyondRootFaults(xcb_connection_t *c, xcb_window_t root, xcb_window_t window)
{
    ZorXcbReply<xcb_get_geometry_reply_t> rootSize(xcb_get_geometry_reply(c, xcb_get_geometry(c, root), nullptr));
    ZorXcbReply<xcb_get_geometry_reply_t> size(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    ZorXcbReply<xcb_translate_coordinates_reply_t> origin(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, root, 0, 0), nullptr));
    if (!rootSize || !size || !origin)
        return {QStringLiteral("the server does not tell where the window is")};
    QRect shown(origin->dst_x, origin->dst_y, size->width, size->height);
    const QVector<uint32_t> frame = zorFrameSeen(c, window).extents;
    if (frame.size() == 4)
        shown.adjust(-int(frame[0]), -int(frame[2]), int(frame[1]), int(frame[3]));
    const QRect screen(0, 0, rootSize->width, rootSize->height);
    if (screen.contains(shown))
        return {};
    return {QStringLiteral("%1x%2 at %3,%4 (device pixels, its frame included) reaches beyond the %5x%6 screen")
                .arg(shown.width())
                .arg(shown.height())
                .arg(shown.x())
                .arg(shown.y())
                .arg(screen.width())
                .arg(screen.height())};
}

QStringList zorOverflowFaults(QWidget *window)
{
    QStringList faults;
    const QRect screen = window->screen() ? window->screen()->geometry() : QRect();
    // A shaped window shows only its shape.
    const QRect shape = window->mask().isEmpty() ? window->rect() : window->mask().boundingRect();
    const QRect onScreen(window->mapToGlobal(shape.topLeft()), shape.size());
    if (!screen.isEmpty() && !screen.contains(onScreen))
        faults << QStringLiteral("window %1x%2 at %3,%4 reaches beyond the screen")
                      .arg(onScreen.width())
                      .arg(onScreen.height())
                      .arg(onScreen.x())
                      .arg(onScreen.y());
    QList<QWidget *> reported;
    for (QWidget *widget : visibleWidgets(window)) {
        if (auto *area = qobject_cast<QAbstractScrollArea *>(widget)) {
            if (area->horizontalScrollBar()->isVisible())
                faults << QStringLiteral("%1 shows a horizontal scroll bar").arg(describe(area));
        }
        // One line for the outermost widget that overruns, not for each of
        // its children.
        if (std::any_of(reported.begin(), reported.end(), [widget](QWidget *r) { return r->isAncestorOf(widget); }))
            continue;
        QWidget *viewport = viewportOf(widget);
        QWidget *frame = viewport ? viewport : window;
        const QRect box(widget->mapTo(frame, QPoint()), widget->size());
        const bool beyond = viewport ? box.right() > frame->width() : !frame->rect().adjusted(-1, -1, 1, 1).contains(box);
        if (beyond) {
            faults << QStringLiteral("%1 at %2,%3 %4x%5 ends beyond %6x%7")
                          .arg(describe(widget))
                          .arg(box.x())
                          .arg(box.y())
                          .arg(box.width())
                          .arg(box.height())
                          .arg(frame->width())
                          .arg(frame->height());
            reported << widget;
            continue;
        }
        const int overrun = textOverrun(widget);
        if (overrun > 0)
            faults << QStringLiteral("%1 cut: its text needs %2 px more").arg(describe(widget)).arg(overrun);
        const int taller = textHeightOverrun(widget);
        if (taller > 0)
            faults << QStringLiteral("%1 clipped: its text needs %2 px more height").arg(describe(widget)).arg(taller);
    }
    return faults;
}

QStringList zorPointSizeFaults(QWidget *window)
{
    QStringList faults;
    const double ratio = getPixelRatio(window);
    for (QWidget *widget : visibleWidgets(window)) {
        if (shownText(widget).isEmpty())
            continue;
        const QFont font = widget->font();
        if (font.pointSizeF() <= 0)
            continue;
        const double wanted = font.pointSizeF() * 96.0 / 72.0 * ratio;
        const int drawn = QFontInfo(font).pixelSize();
        if (std::abs(drawn - wanted) > 1.0)
            faults << QStringLiteral("%1: %2 pt drawn %3 px high, not %4 px")
                          .arg(describe(widget))
                          .arg(font.pointSizeF())
                          .arg(drawn)
                          .arg(qRound(wanted));
    }
    return faults;
}

double zorContrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

namespace {

QHash<QRgb, int> colourCounts(const QImage &shown, const QRegion &region)
{
    QHash<QRgb, int> counts;
    for (const QRect &r : region & shown.rect()) {
        for (int y = r.top(); y <= r.bottom(); ++y) {
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[shown.pixel(x, y) | 0xff000000];
        }
    }
    return counts;
}

// The contrast of a text drawn in `region` of `shown`: the background is the
// commonest colour of `inside` (the region less the box's outline: a focus
// ring of one colour would outnumber each row of a gradient fill), or of the
// whole region when that is empty; the text's colour `palette` where the
// region holds it, else the pixel that stands out most (the box's corners
// outside a rounded button would outdo any text). Zero for an empty region.
double measuredContrast(const QImage &shown, const QRegion &logicalRegion, const QRegion &logicalInside, QRgb palette,
                        QRgb *text, QRgb *background)
{
    // Regions are the widgets' logical ones; a scaled screen shows each of
    // their points as several pixels.
    const qreal ratio = shown.devicePixelRatio();
    const QTransform toPixels = QTransform::fromScale(ratio, ratio);
    const QRegion region = ratio == 1.0 ? logicalRegion : toPixels.map(logicalRegion);
    const QRegion inside = ratio == 1.0 ? logicalInside : toPixels.map(logicalInside);
    const QHash<QRgb, int> counts = colourCounts(shown, region);
    if (counts.isEmpty())
        return 0;
    QHash<QRgb, int> backs = colourCounts(shown, inside);
    if (backs.isEmpty())
        backs = counts;
    QRgb common = backs.begin().key();
    for (auto it = backs.begin(); it != backs.end(); ++it) {
        if (it.value() > backs.value(common))
            common = it.key();
    }
    int paletteSeen = 0;
    QRgb boldest = common;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        if (distance(it.key(), palette) <= 24)
            paletteSeen += it.value();
        if (zorContrastRatio(it.key(), common) > zorContrastRatio(boldest, common))
            boldest = it.key();
    }
    *text = paletteSeen >= 3 ? palette : boldest;
    *background = common;
    return zorContrastRatio(*text, common);
}

// How far in from a box's edge its outline (border, focus ring) may reach.
constexpr int kOutline = 3;

QString contrastFault(const QString &what, QRgb text, QRgb background, double ratio)
{
    return QStringLiteral("%1: %2 on %3 is %4:1").arg(what, hex(text), hex(background)).arg(ratio, 0, 'f', 2);
}

} // namespace

QStringList zorContrastFaults(QWidget *window, const QImage &shown, double minimum)
{
    QStringList faults;
    QList<QWidget *> widgets = visibleWidgets(window);
    widgets.prepend(window);
    for (QWidget *widget : qAsConst(widgets)) {
        const QString text = readable(shownText(widget));
        if (text.isEmpty() || !widget->isEnabled())
            continue;
        // The widget's own pixels the user sees: its box clipped by the
        // boxes round it (a scroll area's viewport), less its children.
        QRect clip(widget->mapTo(window, QPoint()), widget->size());
        const QRect box = clip;
        for (QWidget *p = widget == window ? nullptr : widget->parentWidget(); p && p != window; p = p->parentWidget())
            clip &= QRect(p->mapTo(window, QPoint()), p->size());
        // A row scrolled half out of its viewport shows only a sliver of its
        // box, the text still below the edge: measured once the visible part
        // reaches the box's middle line, where one line of text stands.
        if (clip != box && (clip.top() > box.center().y() || clip.bottom() < box.center().y()))
            continue;
        QRegion own(clip);
        for (QWidget *child : widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            if (shows(child, window) && !child->isWindow())
                own -= QRect(child->mapTo(window, QPoint()), child->size());
        }
        QRgb textColour = 0, background = 0;
        const QRgb palette = widget->palette().color(QPalette::Active, widget->foregroundRole()).rgb();
        const QRegion inside = own & clip.adjusted(kOutline, kOutline, -kOutline, -kOutline);
        const double ratio = measuredContrast(shown, own, inside, palette, &textColour, &background);
        if (ratio > 0 && ratio < minimum)
            faults << contrastFault(describe(widget, text), textColour, background, ratio);
    }
    // A menu's entries are drawn by the menu itself.
    if (auto *menu = qobject_cast<QMenu *>(window)) {
        for (QAction *action : menu->actions()) {
            const QString text = readable(action->text());
            if (text.isEmpty() || !action->isVisible() || !action->isEnabled() || action->isSeparator())
                continue;
            QRgb textColour = 0, background = 0;
            const QRgb palette = menu->palette().color(QPalette::Active, QPalette::Text).rgb();
            const QRect entry = menu->actionGeometry(action);
            const double ratio = measuredContrast(shown, entry, entry, palette, &textColour, &background);
            if (ratio > 0 && ratio < minimum)
                faults << contrastFault(QStringLiteral("menu entry \"%1\"").arg(text), textColour, background, ratio);
        }
    }
    return faults;
}

namespace {

// A button whose only icon is fully transparent shows nothing to name.
bool drawsNothing(const QAbstractButton *button)
{
    if (button->icon().isNull() || !button->text().isEmpty())
        return false;
    const QSize size = button->iconSize().isValid() ? button->iconSize() : QSize(16, 16);
    const QImage image = button->icon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) > 0)
                return false;
        }
    }
    return true;
}

} // namespace

QStringList zorSilentIconButtons(QWidget *window)
{
    QStringList faults;
    for (QWidget *widget : visibleWidgets(window)) {
        auto *button = qobject_cast<QAbstractButton *>(widget);
        if (!button || !readable(button->text()).isEmpty() || button->testAttribute(Qt::WA_TransparentForMouseEvents))
            continue;
        // A glyph drawn inside a button that has a text of its own decorates it.
        bool decoration = false;
        for (QWidget *p = button->parentWidget(); p && p != window && !decoration; p = p->parentWidget())
            decoration = qobject_cast<QAbstractButton *>(p) != nullptr;
        if (decoration)
            continue;
        // A plain push button without text nor icon shows nothing; a switch
        // that shows no icon is named by the label beside it.
        const bool glyphless = button->text().isEmpty() && button->icon().isNull() && !qobject_cast<ZorIconButton *>(button);
        if ((glyphless && (button->metaObject() == &QPushButton::staticMetaObject || button->isCheckable()))
            || drawsNothing(button))
            continue;
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(button);
        const QString name = face ? readable(face->text(QAccessible::Name)) : QString();
        QStringList lacks;
        if (readable(button->toolTip()).isEmpty())
            lacks << QStringLiteral("tooltip");
        if (name.isEmpty())
            lacks << QStringLiteral("accessible name");
        if (!lacks.isEmpty())
            faults << QStringLiteral("%1 shows only an icon and has no %2")
                          .arg(describe(button), lacks.join(QStringLiteral(" and no ")));
    }
    return faults;
}

QStringList zorBlurredPictures(QWidget *window)
{
    QStringList faults;
    const qreal screenRatio = window->devicePixelRatioF();
    for (QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->width() < 4 || label->height() < 4)
            continue;
        const auto *turning = qobject_cast<RotatingLabel *>(label);
        const QPixmap own = turning ? turning->picture : label->pixmap(Qt::ReturnByValue);
        const QPixmap *shown = &own;
        if (shown->isNull())
            continue;
        // Pixels of the picture per point of the label's room it fills.
        const QSizeF room = turning || label->hasScaledContents()
                                ? QSizeF(label->size())
                                : QSizeF(shown->size()) / shown->devicePixelRatio();
        const QSizeF fitted = QSizeF(shown->size()).scaled(room, Qt::KeepAspectRatio);
        const qreal perPoint = fitted.width() > 0 ? shown->width() / fitted.width() : screenRatio;
        if (perPoint + 0.05 < screenRatio)
            faults << QStringLiteral("%1 draws a %2x%3 picture at %4 pixels per point on a screen of %5")
                          .arg(describe(label))
                          .arg(shown->width())
                          .arg(shown->height())
                          .arg(perPoint, 0, 'f', 2)
                          .arg(screenRatio);
    }
    return faults;
}

QStringList zorMissingGlyphs(QWidget *window)
{
    QStringList faults;
    const QFontMetrics icons(ZorbelIcon::IconFont());
    for (QWidget *widget : visibleWidgets(window)) {
        QString codes = shownText(widget);
        if (auto *button = qobject_cast<ZorIconButton *>(widget))
            codes += button->iconChar();
        if (auto *label = qobject_cast<ZorIconLabel *>(widget))
            codes += label->iconChar();
        // A label or button draws its text in its own font: a code point
        // that font lacks shows as a box.
        const QString drawn = shownText(widget);
        // Words belong in a text font: the icon font's own letters are not
        // the interface's type.
        if (widget->font().family() == ZorbelIcon::IconFont().family()
            && std::any_of(drawn.begin(), drawn.end(), [](QChar ch) { return ch.isLetter() && !isIconCode(ch); }))
            faults << QStringLiteral("%1 draws its words in the icon font \"%2\"")
                          .arg(describe(widget), widget->font().family());
        for (QChar ch : codes) {
            if (!isIconCode(ch))
                continue;
            const QString code = QStringLiteral("U+%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
            if (!getFontPathByChar(ch) || !icons.inFont(ch))
                faults << QStringLiteral("%1 shows %2, which the icon font has no glyph for").arg(describe(widget), code);
            else if (drawn.contains(ch) && QFontInfo(widget->font()).family() != ZorbelIcon::IconFontName())
                // Another font may cover the code point on one machine (a
                // fallback the system picks) and not on the next: only the
                // program's own font draws the program's glyph.
                faults << QStringLiteral("%1 draws %2 in \"%3\", not in the icon font")
                              .arg(describe(widget), code, QFontInfo(widget->font()).family());
        }
    }
    faults.removeDuplicates();
    return faults;
}

ZorBodyCut zorBodyCut(const QImage &shown, const QImage &behind, const QImage &painted)
{
    ZorBodyCut result;
    QRect body;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            const QRgb now = shown.pixel(x, y);
            const int alpha = qAlpha(painted.pixel(x, y));
            const QRgb own = painted.pixel(x, y);
            const bool dark = qRed(now) + qGreen(now) + qBlue(now) < 60;
            // Left transparent and not showing what is behind, or painted
            // light and shown black; a window above it shows the same with
            // or without it, so its pixels are not this window's.
            const bool itsOwn = now != behind.pixel(x, y);
            result.black += itsOwn && dark && (alpha == 0 || (alpha == 255 && qRed(own) + qGreen(own) + qBlue(own) >= 180));
            if (alpha == 255)
                body |= QRect(x, y, 1, 1);
        }
    }
    if (body.isEmpty())
        return result;
    const QPoint c0 = body.center();
    for (const QPoint &p : {c0, QPoint(body.left() + 3, c0.y()), QPoint(body.right() - 3, c0.y()),
                            QPoint(c0.x(), body.top() + 3), QPoint(c0.x(), body.bottom() - 3)})
        result.cut += qAlpha(painted.pixel(p)) == 255 && shown.pixel(p) == behind.pixel(p)
                      && painted.pixel(p) != shown.pixel(p);
    return result;
}

QImage zorScreenWithout(xcb_connection_t *c, xcb_window_t window, QScreen *screen, const QRect &area)
{
    const auto grab = [screen, &area] {
        return screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    };
    // The window's own shape, to put back: none, or its rectangles.
    xcb_shape_query_extents_reply_t *extents =
        xcb_shape_query_extents_reply(c, xcb_shape_query_extents(c, window), nullptr);
    const bool shaped = extents && extents->bounding_shaped;
    free(extents);
    QVector<xcb_rectangle_t> kept;
    if (shaped) {
        xcb_shape_get_rectangles_reply_t *rects = xcb_shape_get_rectangles_reply(
            c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_BOUNDING), nullptr);
        if (rects) {
            const xcb_rectangle_t *first = xcb_shape_get_rectangles_rectangles(rects);
            kept = QVector<xcb_rectangle_t>(first, first + xcb_shape_get_rectangles_rectangles_length(rects));
            free(rects);
        }
    }
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0, 0,
                         nullptr);
    xcb_flush(c);
    // The windows under it repaint what it uncovered: two grabs a moment
    // apart agree.
    QImage behind;
    for (int tries = 0; tries < zorTestCeiling(20); ++tries) {
        QTest::qWait(100);
        const QImage now = grab();
        if (tries > 0 && now == behind)
            break;
        behind = now;
    }
    if (shaped)
        xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_UNSORTED, window, 0, 0,
                             uint32_t(kept.size()), kept.constData());
    else
        xcb_shape_mask(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    xcb_flush(c);
    return behind;
}
