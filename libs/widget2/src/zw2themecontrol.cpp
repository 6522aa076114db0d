#include "zw2themecontrol.h"

#include "zw2basewidget.h"
#include "zw2basewindow.h"

#include "zorstyletheme.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QtMath>

namespace ZorWidget2 {

namespace {

QColor betterInk(const QColor &color)
{
    static const QColor darkInk = genLightSemanticTheme().foreground;
    static const QColor lightInk = genDarkSemanticTheme().foreground;
    return contrastRatio(color, darkInk) >= contrastRatio(color, lightInk) ? darkInk : lightInk;
}

QColor mixOpaque(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(a.redF() * (1 - t) + b.redF() * t, a.greenF() * (1 - t) + b.greenF() * t,
                            a.blueF() * (1 - t) + b.blueF() * t, 1.0);
}

QColor withAlpha(const QColor &color, double alpha)
{
    QColor c = color;
    c.setAlphaF(alpha);
    return c;
}

BaseWindow *nearestBaseWindow(const QObject *object)
{
    for (QObject *o = const_cast<QObject *>(object); o; o = o->parent()) {
        if (auto *window = qobject_cast<BaseWindow *>(o))
            return window;
    }
    return nullptr;
}

} // namespace

ThemeControl *ThemeControl::instance()
{
    static ThemeControl control;
    return &control;
}

ThemeControl::ThemeControl()
    : m_light(genLightSemanticTheme()), m_dark(genDarkSemanticTheme()), m_accent(m_light.accent)
{
    applyAccentColor();
    if (qApp) {
        m_font = QApplication::font();
        qApp->installEventFilter(this);
    }
    // The kit's windows change with the program's theme: a window of the kit
    // opened after a switch to dark is dark like the rest.
    ZorStyleTheme *program = ZorStyleTheme::instance();
    connect(program, &ZorStyleTheme::sigThemeChanged, this, [this, program] {
        setThemeMode(program->themeMode == ZorStyleTheme::Dark ? Dark : Light);
    });
}

const SemanticTheme &ThemeControl::currentColorTheme() const
{
    return colorTheme(m_mode);
}

const SemanticTheme &ThemeControl::colorTheme(ColorThemeMode mode) const
{
    return mode == Light ? m_light : m_dark;
}

const SemanticTheme &ThemeControl::colorTheme(const QWidget *widget) const
{
    if (BaseWindow *window = nearestBaseWindow(widget))
        return window->ColorTheme();
    return currentColorTheme();
}

void ThemeControl::setThemeMode(ColorThemeMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    Q_EMIT sigThemeChanged();
    refreshAllWindows();
}

void ThemeControl::setAccentColor(const QColor &color)
{
    if (!color.isValid()) {
        qWarning("[ThemeControl::setAccentColor] Invalid accent color");
        return;
    }
    QColor accent = color;
    accent.setAlpha(255);
    if (accent == m_accent)
        return;
    m_accent = accent;
    applyAccentColor();
    Q_EMIT sigThemeChanged();
    refreshAllWindows();
}

void ThemeControl::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    for (QWidget *window : qAsConst(m_windows))
        window->setFont(font);
    Q_EMIT sigFontChanged(font);
}

void ThemeControl::setUiScaleFactor(double factor)
{
    if (!qIsFinite(factor) || factor <= 0) {
        qWarning("[ThemeControl::setUiScaleFactor] UI scale factor must be finite and greater than zero");
        return;
    }
    if (qFuzzyCompare(factor, m_uiScaleFactor))
        return;
    m_uiScaleFactor = factor;
    Q_EMIT sigUiScaleFactorChanged(factor);
}

void ThemeControl::setAnimationEnable(bool enable)
{
    if (enable == m_animationEnable)
        return;
    m_animationEnable = enable;
    Q_EMIT sigAnimationEnableChanged(enable);
}

void ThemeControl::addWindowToManage(QWidget *window)
{
    if (!window || m_windows.contains(window))
        return;
    m_windows.append(window);
    // A managed widget that is not a base window would otherwise dangle here
    // once its owner destroys it.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.removeAll(window); });
    window->setFont(m_font);
    window->setStyleSheet(window->styleSheet());
}

void ThemeControl::removeWindowFromManage(QWidget *window)
{
    if (m_windows.removeAll(window) > 0)
        disconnect(window, &QObject::destroyed, this, nullptr);
}

bool ThemeControl::isWindowManaged(const QWidget *window) const
{
    return m_windows.contains(const_cast<QWidget *>(window));
}

void ThemeControl::refreshAllWindows()
{
    const QList<QWidget *> windows = m_windows;
    for (QWidget *window : windows) {
        window->update();
        window->setStyleSheet(window->styleSheet());
    }
}

void ThemeControl::applyAccentColor()
{
    applyAccentColor(m_light, Light);
    applyAccentColor(m_dark, Dark);
}

void ThemeControl::applyAccentColor(SemanticTheme &theme, ColorThemeMode mode) const
{
    const SemanticTheme defaults = mode == Light ? genLightSemanticTheme() : genDarkSemanticTheme();
    const QColor &a = m_accent;
    if (a == defaults.accent) {
        theme.accentForeground = defaults.accentForeground;
        theme.accent = defaults.accent;
        theme.accentHover = defaults.accentHover;
        theme.accentSoft = defaults.accentSoft;
        theme.accentSoftForeground = defaults.accentSoftForeground;
        theme.accentSoftHover = defaults.accentSoftHover;
        theme.focus = defaults.focus;
        return;
    }
    theme.accent = a;

    const QColor ink = betterInk(a);
    theme.accentHover = ink;
    for (int step = 0; step <= 12; ++step) {
        const QColor mixed = mixOpaque(a, ink, 0.12 + 0.04 * step);
        if (contrastRatio(mixed, a) >= 1.2) {
            theme.accentHover = mixed;
            break;
        }
    }

    theme.accentForeground = contrastRatio(a, defaults.accentForeground) >= 3.0 ? defaults.accentForeground : betterInk(a);
    theme.accentSoft = withAlpha(a, 0.15);

    const QColor opaque = withAlpha(a, 1.0);
    const QColor softOnSurface = mixOpaque(theme.surface, opaque, theme.accentSoft.alphaF());
    theme.accentSoftForeground = contrastRatio(opaque, softOnSurface) >= 3.0 ? opaque : theme.foreground;
    theme.accentSoftHover = withAlpha(a, 0.2);
    theme.focus = contrastRatio(a, theme.surface) >= 3.0 ? a : betterInk(theme.surface);
}

bool ThemeControl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::StyleChange) {
            if (BaseWindow *window = nearestBaseWindow(widget)) {
                // A style sheet set while the window refreshes its own tree
                // must not schedule the next refresh, or it never settles.
                if (!window->isRefreshingTheme())
                    window->scheduleThemeRefresh();
            }
        } else if (event->type() == QEvent::ParentChange) {
            BaseWidget::refreshTheme(widget);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ZorWidget2
