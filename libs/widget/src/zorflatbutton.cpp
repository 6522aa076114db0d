#include "zorflatbutton.h"

#include "zorbelicon.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPathStroker>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

struct IconNameRow
{
    ushort code;
    const char *name;
};

// The outlined glyphs of the icon font, by code point.
constexpr IconNameRow kIconNames[] = {
        {0xE600, "BrokenLine"}, {0xE601, "Dot"}, {0xE602, "Ellipse"}, {0xE603, "Edit"},
        {0xE604, "EllipseOutline"}, {0xE605, "ExpandVertical"}, {0xE606, "ExpandHorizontal"}, {0xE607, "Copy"},
        {0xE608, "Eraser"}, {0xE609, "EllipseFill"}, {0xE60A, "TextUnderLine"}, {0xE60B, "FontSize"},
        {0xE60C, "Geometry"}, {0xE60D, "FPS"}, {0xE60E, "CancelLongShot"}, {0xE60F, "Mosaic"},
        {0xE610, "Italics"}, {0xE611, "FontFamily"}, {0xE612, "Marker"}, {0xE613, "Rectangle"},
        {0xE614, "Move"}, {0xE615, "RectangleOutline"}, {0xE616, "Config"}, {0xE617, "Pin"},
        {0xE618, "RectangleFill"}, {0xE619, "Outline"}, {0xE61A, "LongShot"}, {0xE61B, "Right"},
        {0xE61C, "Redo"}, {0xE61D, "Save"}, {0xE61E, "RePlay"}, {0xE61F, "SerialInc"},
        {0xE620, "Serial"}, {0xE621, "Thickness"}, {0xE622, "Pause"}, {0xE623, "MoveMarker"},
        {0xE624, "Play"}, {0xE625, "ReRecord"}, {0xE626, "StartLongShot"}, {0xE627, "Undo"},
        {0xE628, "Timer"}, {0xE629, "SerialDec"}, {0xE62A, "Arrow"}, {0xE62B, "ArrowDown"},
        {0xE62C, "Blod"}, {0xE62D, "ArrowUp"}, {0xE62E, "Close"}, {0xE62F, "Record"},
        {0xE630, "CancelRecord"}, {0xE631, "PenSize"}, {0xE632, "FormatWebP"}, {0xE633, "FormatPng"},
        {0xE634, "FormatGif"}, {0xE635, "Image"}, {0xE636, "ConfigPin"}, {0xE637, "ConfigAppearance"},
        {0xE638, "ConfigSave"}, {0xE639, "ConfigScreenshot"}, {0xE63A, "Stop"}, {0xE63B, "ConfigReset"},
        {0xE63D, "ConfigShortcuts"}, {0xE63E, "ConfigAbout"}, {0xE63F, "ConfigSystem"}, {0xE640, "rounded"},
        {0xE641, "BuiltInShortcut"}, {0xE642, "ChangeDirection"}, {0xE643, "Account"}, {0xE644, "Curve"},
        {0xE645, "blend"}, {0xE646, "Change"}, {0xE647, "QuickSave"}, {0xE648, "fontBackground"},
        {0xE649, "GlobalMouse"}, {0xE64A, "tableOCR"}, {0xE64B, "CropImgLeft"}, {0xE64C, "cursor"},
        {0xE64D, "WebpFormat"}, {0xE64E, "Mp4Format"}, {0xE64F, "GifFormat"}, {0xE650, "Mouse"},
        {0xE651, "Feedback"}, {0xE652, "star_fill"}, {0xE653, "empty"}, {0xE654, "addImage"},
        {0xE656, "wechat"}, {0xE657, "textA"}, {0xE658, "arrow_left"}, {0xE659, "TextIndicateLine"},
        {0xE65B, "Keyboard"}, {0xE65C, "More"}, {0xE65D, "Dropdown"}, {0xE65E, "checked"},
        {0xE65F, "FreeDraw"}, {0xE660, "Line"}, {0xE661, "windowsROI"}, {0xE662, "Invisible"},
        {0xE663, "IconCirclePlus"}, {0xE665, "IconArrowsAllSides2"}, {0xE666, "print"}, {0xE667, "IconArrowsRepeatRightLeftOff"},
        {0xE668, "right_fill"}, {0xE669, "IconBlackpoint"}, {0xE66A, "IconCmd"}, {0xE66B, "Rotate"},
        {0xE66C, "IconHand4Finger"}, {0xE66D, "IconImageAltText"}, {0xE66E, "IconImagineAi"}, {0xE66F, "IconRocket"},
        {0xE670, "IconImagesSparkle"}, {0xE671, "IconBubbleWideSparkle"}, {0xE672, "TextMark"}, {0xE673, "IconScanTextSparkle"},
        {0xE674, "IconTable"}, {0xE675, "IconScissors1"}, {0xE676, "KeyboardMouse"}, {0xE678, "IconVectorAnchorPointStraight"},
        {0xE679, "IconZap"}, {0xE67A, "IconTranslate"}, {0xE67B, "IconMagicEdit"}, {0xE67C, "IconClapperboard"},
        {0xE67D, "IconCloudSync"}, {0xE67E, "IconLock"}, {0xE67F, "ColorPick"}, {0xE680, "IconKeyboardCable"},
        {0xE681, "IconDevices"}, {0xE682, "IconFileSparkle"}, {0xE683, "IconFormula"}, {0xE684, "IconSparkle2"},
        {0xE685, "RecommendLeft"}, {0xE686, "RecommendRight"}, {0xE687, "IconTopMostEmpty"}, {0xE688, "IconTopMostFill"},
        {0xE689, "IconThumbsUp"}, {0xE68A, "IconVoiceHigh"}, {0xE68B, "IconThumbsDown"}, {0xE68C, "IconSwitchVoice"},
        {0xE68D, "IconCloseDot"}, {0xE68E, "IconExpand"}, {0xE68F, "IconLock1"}, {0xE690, "IconPrinter"},
        {0xE691, "IconFolder1"}, {0xE692, "StopRecord"}, {0xE693, "fillarea"}, {0xE694, "IconReset"},
        {0xE695, "IconSettings"}, {0xE696, "IconVideoTrim"}, {0xE697, "IconVibeCodingStar"}, {0xE698, "IconHd"},
        {0xE699, "IconEyeOpen"}, {0xE69A, "IconCmdBox"}, {0xE69B, "IconCircleInfo"}, {0xE69C, "IconScreenshot"},
        {0xE69D, "IconHistory"}, {0xE69E, "IconTimer"}, {0xE69F, "IconImageEdit"}, {0xE6A0, "IconTrashRounded"},
        {0xE6A1, "Progress"}, {0xE6A2, "IconGlobe"}, {0xE6A3, "IconAutoMosaic"}, {0xE6A4, "IconFourPointedStar"},
        {0xE6A5, "IconFormCircle"}, {0xE6A6, "IconMagicWand2"}, {0xE6A7, "IconScanCode"}, {0xE6A8, "formula"},
        {0xE6A9, "IconQrCodeSmall"}, {0xE6AA, "IconInitiatives"}, {0xE6AB, "IconClipboard2Sparkle"}, {0xE6AC, "IconZorbel"},
        {0xE6AD, "IconCamera"}, {0xE6AE, "highlight"}, {0xE6AF, "IconPictureInPicture"}, {0xE6B0, "IconPerson"},
        {0xE6B1, "IconExcel"}, {0xE6B2, "IconAirDrop"}, {0xE6B3, "IconPremissionCamera"}, {0xE6B4, "IconPremissionAccessible"},
        {0xE6B5, "IconPremissionScreen"}, {0xE6B6, "IconPremissionMircophone"}, {0xE6B7, "IconUnlock"}, {0xE6B8, "IconCopyAsAsciiMath"},
        {0xE6B9, "IconCopyAsMathML"}, {0xE6BA, "translate"}, {0xE6BB, "IconCopyAsWord"}, {0xE6BC, "IconCopyAsCode"},
        {0xE6BD, "IconCopyAsImage"}, {0xE6BE, "IconCopyAsText"}, {0xE6BF, "IconCopyAsTypst"}, {0xE6C0, "IconMinus"},
        {0xE6C1, "IconCutHorizontal"}, {0xE6C2, "IconFlipHorizontal"}, {0xE6C3, "IconCutVertical"}, {0xE6C4, "WindowIconWindowPin"},
        {0xE6C5, "WindowIconWindowRestore"}, {0xE6C6, "WindowIconWindowMinimize"}, {0xE6C7, "WindowIconWindowMaximize"}, {0xE6C8, "WindowIconWindowClose"},
        {0xE6C9, "IconCheck"}, {0xE6CA, "DropdownSelectChevron"}, {0xE6CB, "ConfigIconShortcutConflict"}, {0xE6CC, "ConfigIconShortcutReset"},
        {0xE6CD, "ConfigIconShortcutClear"}, {0xE6CE, "ImageScaleModeIconSlot"}, {0xE6CF, "ImageFitToWindowIconSlot"}, {0xE6D0, "IconImageZoomIn"},
        {0xE6D1, "CloudSync"}, {0xE6D2, "IconImageZoomOut"}, {0xE6D3, "ConfigIconAppearance"}, {0xE6D4, "ConfigIconManagement"},
        {0xE6D5, "ConfigIconSystem"}, {0xE6D6, "ConfigIconPinImage"}, {0xE6D7, "ConfigIconSearchClear"}, {0xE6D8, "ConfigIconSave"},
        {0xE6D9, "ConfigIconBuiltInShortcut"}, {0xE6DB, "ConfigIconScreenshot"}, {0xE6DC, "ConfigIconGlobalShortcut"}, {0xE6DD, "ConfigIconAnnotation"},
        {0xE6DE, "ConfigIconBuiltInMouseAction"}, {0xE6DF, "ConfigIconGlobalMouse"}, {0xE6E0, "ConfigIconAbout"}, {0xE6E1, "icon_multi_window_capture"},
        {0xE6E2, "icon_polyline_capture"}, {0xE6E3, "icon_rectangle_capture"}, {0xE6E4, "icon_freeform_capture"}, {0xE6E5, "icon_add_capture_area"},
        {0xE6E6, "icon_remove_capture_area"}, {0xE6E7, "IconExchange"}, {0xE6E8, "IconRefresh"}, {0xE6E9, "IconFileCode"},
        {0xE6EA, "IconSidebarLeft"}, {0xE6EB, "IconTrash"}, {0xE6EC, "IconPlus"}, {0xE6ED, "IconColor"},
        {0xE6EE, "IconScreenshot1"}, {0xE6EF, "IconSidebarRight"}, {0xE6F0, "IconClock"}, {0xE6F1, "IconFilter"},
        {0xE6F2, "IconMatchAll"}, {0xE6F3, "TextWavyLine"}, {0xE6F4, "IconMatchAny"}, {0xE6F5, "IconMatchExact"},
        {0xE6F6, "IconChevronRight"}, {0xE6F7, "IconDot"}, {0xE6F8, "IconFolder"}, {0xE70D, "Error"},
        {0xE71B, "Warning"}, {0xE725, "Correct"}, {0xE745, "CropImage"}, {0xE76E, "QRcode"},
        {0xE772, "link"}, {0xE7A6, "RecordScreen"}, {0xE7DF, "star_outline"}, {0xE80E, "stroke"},
        {0xE831, "Watermark"}, {0xE848, "magnifier"}, {0xE8C0, "shadow"}, {0xE8C7, "yunduanxiazai"},
        {0xE9CE, "ocr"}, {0xEA49, "fillPlay"}, {0xEA5C, "fillPause"}, {0xEACE, "focus"},
        {0xEAF3, "add"}, {0xEAFB, "del"}, {0xEB0A, "moveUp"}, {0xEB0B, "moveLeft"},
        {0xEB0C, "moveDown"}, {0xEB0D, "moveRight"}, {0xECA6, "sound"}, {0xECA9, "sound_off"},
        {0xEE1B, "Zoom"}, {0xF301, "AspectRatio"}, {0xF302, "SolidCircle"}, {0xF303, "arrow_right"},
        {0xF304, "CropImgRight"}, {0xF305, "CropImgTop"}, {0xF306, "CropImgBottom"}, {0xF307, "Text"},
        {0xF308, "RectSelection"}, {0xF408, "autoScroll"},
};

int roundHalfUp(double v)
{
    return int(std::floor(v + 0.5));
}

} // namespace

QMap<QChar, QString> iconNameMap()
{
    static const QMap<QChar, QString> map = [] {
        QMap<QChar, QString> m;
        for (const IconNameRow &row : kIconNames)
            m.insert(QChar(row.code), QLatin1String(row.name));
        return m;
    }();
    return map;
}

ZorFlatButton::ZorFlatButton(QWidget *parent)
    : QAbstractButton(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    applyFixedMetrics();
    connect(ZorStyleTheme::instance(), &ZorStyleTheme::sigThemeChanged, this, &ZorFlatButton::applyFixedMetrics);
}

ZorFlatButton::ZorFlatButton(const QChar &glyph, const QString &title, QWidget *parent)
    : ZorFlatButton(parent)
{
    setIconChar(glyph);
    setTitle(title);
}

void ZorFlatButton::setIconChar(const QChar &glyph)
{
    if (m_glyph == glyph)
        return;
    m_glyph = glyph;
    m_outlineSize = -1;
    updateGeometry();
    update();
}

void ZorFlatButton::setTitle(const QString &title)
{
    if (text() == title)
        return;
    setText(title);
    updateGeometry();
    update();
}

void ZorFlatButton::repolish()
{
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void ZorFlatButton::setPrimary(bool primary)
{
    if (m_primary == primary)
        return;
    m_primary = primary;
    repolish();
}

void ZorFlatButton::setIconColor(const QColor &color)
{
    if (m_iconColor == color)
        return;
    m_iconColor = color;
    update();
}

void ZorFlatButton::setHoverIconColor(const QColor &color)
{
    if (m_hoverIconColor == color)
        return;
    m_hoverIconColor = color;
    update();
}

void ZorFlatButton::setPressedIconColor(const QColor &color)
{
    if (m_pressedIconColor == color)
        return;
    m_pressedIconColor = color;
    update();
}

void ZorFlatButton::setIconStrokeWidth(double width)
{
    width = std::max(width, 0.0);
    if (std::abs(width - m_iconStrokeWidth) < 0.001)
        return;
    m_iconStrokeWidth = width;
    update();
}

void ZorFlatButton::setPixelRatio(double ratio)
{
    if (ratio <= 0)
        ratio = -1.0;
    if (std::abs(ratio - m_explicitRatio) < 0.001)
        return;
    m_explicitRatio = ratio;
    applyFixedMetrics();
}

double ZorFlatButton::resolvedPixelRatio() const
{
    double r = m_explicitRatio;
    if (r <= 0)
        r = getPixelRatio(window() ? window() : this);
    return std::max(r, 0.01);
}

void ZorFlatButton::applyFixedMetrics()
{
    if (m_metricsGuard)
        return;
    m_metricsGuard = true;
    const double r = resolvedPixelRatio();
    const int iconSize = roundHalfUp(16 * r);
    const int gap = roundHalfUp(2 * r);
    const int padding = roundHalfUp(8 * r);
    QFont font = ZorStyleTheme::instance()->mainFont();
    font.setPixelSize(ZorStyleTheme::ptToPx(14, r));
    const int h = QFontMetrics(font).height();
    bool changed = false;
    if (m_iconSize != iconSize) {
        m_iconSize = iconSize;
        m_outlineSize = -1;
        changed = true;
    }
    if (m_gap != gap) {
        m_gap = gap;
        changed = true;
    }
    if (m_horizontalPadding != padding) {
        m_horizontalPadding = padding;
        changed = true;
    }
    if (m_verticalPadding != padding) {
        m_verticalPadding = padding;
        changed = true;
    }
    const int fixedHeight = std::max(h, iconSize) + 2 * padding;
    if (m_fixedHeight != fixedHeight) {
        m_fixedHeight = fixedHeight;
        setFixedHeight(fixedHeight);
        changed = true;
    }
    if (this->font() != font) {
        setFont(font);
        changed = true;
    }
    if (height() != m_fixedHeight)
        setFixedHeight(m_fixedHeight);
    if (changed) {
        updateGeometry();
        update();
    }
    m_metricsGuard = false;
}

int ZorFlatButton::contentWidth(const QFontMetrics &metrics) const
{
    const int iconPart = m_glyph.isNull() ? 0 : m_iconSize;
    const int titlePart = text().isEmpty() ? 0 : metrics.horizontalAdvance(text());
    return iconPart + titlePart + (iconPart > 0 && titlePart > 0 ? m_gap : 0);
}

QSize ZorFlatButton::sizeHint() const
{
    return QSize(contentWidth(QFontMetrics(font())) + 2 * m_horizontalPadding, m_fixedHeight);
}

QSize ZorFlatButton::minimumSizeHint() const
{
    return sizeHint();
}

QColor ZorFlatButton::currentIconColor(const QStyleOption &option) const
{
    if (!isEnabled())
        return option.palette.color(QPalette::Disabled, QPalette::ButtonText);
    if (isDown() && m_pressedIconColor.isValid())
        return m_pressedIconColor;
    if (testAttribute(Qt::WA_UnderMouse) && m_hoverIconColor.isValid())
        return m_hoverIconColor;
    if (m_iconColor.isValid())
        return m_iconColor;
    return option.palette.color(QPalette::ButtonText);
}

void ZorFlatButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QStyleOption option;
    option.initFrom(this);
    if (isDown())
        option.state |= QStyle::State_Sunken;
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);

    const int w = contentWidth(QFontMetrics(font()));
    int x = (width() - w) / 2;
    const int y = (height() - m_iconSize) / 2;
    const QColor color = currentIconColor(option);
    if (!m_glyph.isNull() && m_iconSize > 0) {
        if (m_outlineSize != m_iconSize) {
            m_outline = iconNameMap().contains(m_glyph) ? getZorbelIconFontPath(m_glyph, m_iconSize) : QPainterPath();
            m_outlineSize = m_iconSize;
        }
        if (m_outline.isEmpty()) {
            QFont glyphFont = font();
            glyphFont.setPixelSize(m_iconSize);
            painter.setFont(glyphFont);
            painter.setPen(color);
            painter.drawText(QRect(x, y, m_iconSize, m_iconSize), Qt::AlignCenter, QString(m_glyph));
        } else {
            painter.save();
            painter.translate(x, y);
            if (m_iconStrokeWidth > 0) {
                QPainterPathStroker stroker;
                stroker.setWidth(m_iconStrokeWidth);
                stroker.setJoinStyle(Qt::RoundJoin);
                stroker.setCapStyle(Qt::RoundCap);
                painter.fillPath(stroker.createStroke(m_outline), color);
            }
            painter.fillPath(m_outline, color);
            painter.restore();
        }
        x += m_iconSize;
        if (!text().isEmpty())
            x += m_gap;
    }
    if (!text().isEmpty()) {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(QRect(x, 0, std::max(0, width() - x - m_horizontalPadding), height()),
                         Qt::AlignLeft | Qt::AlignVCenter, text());
    }
}

void ZorFlatButton::setPopupActive(bool active)
{
    if (property("popupActive").toBool() == active)
        return;
    setProperty("popupActive", active);
    repolish();
}

void ZorFlatButton::watchPopupMenu(QMenu *menu)
{
    if (!menu)
        return;
    menu->removeEventFilter(this);
    menu->installEventFilter(this);
}

void ZorFlatButton::watchChildPopupMenus()
{
    const QList<QMenu *> menus = findChildren<QMenu *>();
    for (QMenu *menu : menus)
        watchPopupMenu(menu);
}

bool ZorFlatButton::hasVisibleChildPopupMenu() const
{
    const QList<QMenu *> menus = findChildren<QMenu *>();
    return std::any_of(menus.begin(), menus.end(), [](const QMenu *menu) { return menu->isVisible(); });
}

void ZorFlatButton::clearPointerState()
{
    setDown(false);
    setAttribute(Qt::WA_UnderMouse, false);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(this, &leave);
    update();
}

bool ZorFlatButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event && qobject_cast<QMenu *>(watched)) {
        if (event->type() == QEvent::Show) {
            setPopupActive(true);
        } else if (event->type() == QEvent::Hide || event->type() == QEvent::Close) {
            QTimer::singleShot(0, this, [this] {
                const bool visible = hasVisibleChildPopupMenu();
                setPopupActive(visible);
                if (!visible)
                    clearPointerState();
            });
        }
    }
    return QAbstractButton::eventFilter(watched, event);
}

bool ZorFlatButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        QTimer::singleShot(0, this, [this] { watchChildPopupMenus(); });
        break;
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        update();
        break;
    case QEvent::ShowToParent:
    case QEvent::Polish:
    case QEvent::StyleChange:
        applyFixedMetrics();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}
