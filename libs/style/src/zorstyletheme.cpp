#include "zorstyletheme.h"

#include "zorfontfamilies.h"
#include "zorpixelratio.h"
#include "zorproxystyle.h"
#include "zorqssexpander.h"
#include "zorreadableshades_p.h"
#include "zorstylecolorvars.h"

#include <QApplication>
#include <QPalette>
#include <QStyle>
#include <QComboBox>
#include <QFile>
#include <QLayout>
#include <QListView>
#include <QMenu>
#include <QStyleFactory>

#include <memory>
#include <mutex>

namespace {

const QString kMainQssFile = QStringLiteral("./res/qss/main.qss");
const QString kMainQssResource = QStringLiteral(":/ZorStyle/MainQss");
const QString kCommonQssFile = QStringLiteral("./res/qss/CommonWindow.qss");
const QString kCommonQssResource = QStringLiteral(":/ZorStyle/CommonWindowQss");

struct BaseColor
{
    const char *name;
    const char *light;
    const char *dark;
};

// In the order the maps are filled; ColorBg3Press is copied separately.
constexpr BaseColor kBaseColors[] = {
    {"ColorMain", "#3388ff", "#3388ff"},
    {"ColorBg0", "#ffffff", "#1b1b1b"},
    {"ColorBg0Transparent", "rgba(255, 255, 255, 0.9)", "rgba(27, 27, 27, 0.9)"},
    {"ColorBg1", "#f3f3f3", "#111111"},
    {"ColorBg1Border", "#dddddd", "#3c3c3c"},
    {"ColorBg2", "#ffffff", "#262626"},
    {"ColorBg2Border", "#ebebeb", "#353535"},
    {"ColorBg3", "#ffffff", "#373737"},
    {"ColorBg3Border", "#dddddd", "#3c3c3c"},
    {"ColorBg3Hover", "#f0f0f0", "#505050"},
    {"ColorFg0", "#111111", "#ffffff"},
    {"ColorFgIcon", "#424242", "#e4e4e4"},
    {"ColorScroll", "#888a8b", "#888a8b"},
    {"ColorDisableBorder", "#e0e0e0", "#474747"},
    {"ColorDisableBack", "#f5f5f5", "#363636"},
    {"ColorDisable", "#8a8a8a", "#8a8a8a"},
    {"ColorSuccess", "#4caf50", "#4caf50"},
    {"ColorWarning", "#e67d0e", "#e67d0e"},
    {"ColorFailed", "#eb3b3b", "#eb3b3b"},
};

void fillBaseColors(QMap<QString, QString> &map, bool dark)
{
    for (const BaseColor &entry : kBaseColors)
        map.insert(QString::fromLatin1(entry.name), QString::fromLatin1(dark ? entry.dark : entry.light));
    // A copy taken once: it does not follow later changes of its source.
    map.insert(QStringLiteral("ColorBg3Press"), map.value(dark ? QStringLiteral("ColorBg2") : QStringLiteral("ColorBg3Border")));
}

QString readSheet(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    const bool failed = file.error() != QFileDevice::NoError;
    file.close();
    if (failed)
        return QString();
    const int zero = bytes.indexOf('\0');
    return QString::fromUtf8(zero < 0 ? bytes : bytes.left(zero));
}

} // namespace

ZorStyleTheme *ZorStyleTheme::instance()
{
    static std::unique_ptr<ZorStyleTheme> theme;
    static std::once_flag once;
    std::call_once(once, [] { theme.reset(new ZorStyleTheme); });
    return theme.get();
}

ZorStyleTheme::ZorStyleTheme()
{
    ZorStyle::applyToColorVarMap(lightVarMap, darkVarMap);
    fillBaseColors(lightVarMap, false);
    fillBaseColors(darkVarMap, true);
    refreshHoverPressColor();

    connect(this, &ZorStyleTheme::sigThemeChanged, this, &ZorStyleTheme::loadMainQss);
    m_mainQssTimer.setSingleShot(true);
    m_mainQssTimer.setInterval(100);
    connect(&m_mainQssTimer, &QTimer::timeout, this, &ZorStyleTheme::realLoadMainQss);

    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setStyle(new ZorProxyStyle);
        QApplication::setEffectEnabled(Qt::UI_AnimateCombo, false);
        QApplication::setAttribute(Qt::AA_DisableWindowContextHelpButton);
    }
}

ZorStyleTheme::~ZorStyleTheme() = default;

void ZorStyleTheme::setThemeMode(ThemeMode mode)
{
    if (themeMode == mode)
        return;
    themeMode = mode;
    emit sigThemeChanged();
}

void ZorStyleTheme::setIconSizeScale(double scale)
{
    if (qFuzzyCompare(iconSizeScale, scale))
        return;
    iconSizeScale = scale;
    emit sigThemeChanged();
}

void ZorStyleTheme::setLightMainColor(const QColor &color)
{
    setMainColorOf(lightVarMap, Light, color);
}

void ZorStyleTheme::setDarkMainColor(const QColor &color)
{
    setMainColorOf(darkVarMap, Dark, color);
}

void ZorStyleTheme::setMainColorOf(QMap<QString, QString> &map, ThemeMode owner, const QColor &color)
{
    const QString text = color.name();
    const auto it = map.constFind(ColorMain);
    if (it != map.constEnd() && it.value() == text)
        return;
    map.insert(ColorMain, text);
    refreshHoverPressColor();
    if (themeMode == owner)
        emit sigThemeChanged();
}

void ZorStyleTheme::setMainFont(QString family)
{
    if (!family.startsWith(QLatin1Char('"')))
        family = QLatin1Char('"') + family + QLatin1Char('"');
    const auto it = lightVarMap.constFind(FontMain);
    if (it != lightVarMap.constEnd() && it.value() == family)
        return;
    lightVarMap.insert(FontMain, family);
    darkVarMap.insert(FontMain, family);
    emit sigThemeChanged();
}

// Until the program sets its font, the machine's default family, found when
// first asked for: finding it reads every installed font.
void ZorStyleTheme::fillMainFont()
{
    if (lightVarMap.contains(FontMain))
        return;
    const QString family = QLatin1Char('"') + GetDefaultFontFamily() + QLatin1Char('"');
    lightVarMap.insert(FontMain, family);
    darkVarMap.insert(FontMain, family);
}

QFont ZorStyleTheme::mainFont()
{
    fillMainFont();
    QString family = currentVarMap()[FontMain];
    if (family.size() >= 2 && family.startsWith(QLatin1Char('"')) && family.endsWith(QLatin1Char('"')))
        family = family.mid(1, family.size() - 2);
    return QFont(family);
}

void ZorStyleTheme::refreshHoverPressColor()
{
    // Both maps take their shades from the current mode's main colour; the
    // program sets both main colours from one setting. The colour stays as
    // the user chose it; where text meets it, readable shades of it are used.
    const QColor main = mainColor();
    for (QMap<QString, QString> *map : {&lightVarMap, &darkVarMap})
        ZorStyle::Detail::addReadableShades(*map, main);
}

QString ZorStyleTheme::handleQss(const QString &qss, double ratio, const QMap<QString, QString> &vars)
{
    return ZorStyle::Detail::expandQss(qss, ratio, vars, themeMode != Light);
}

QString ZorStyleTheme::handleQss(const QString &qss, double ratio)
{
    fillMainFont();
    QMap<QString, QString> &vars = currentVarMap();
    vars.insert(QStringLiteral("PixelRatio"), QString::number(ratio, 'f', 3));
    return handleQss(qss, ratio, vars);
}

QString ZorStyleTheme::handleQssFile(const QString &path, double ratio)
{
    const QString text = readSheet(path);
    return text.isNull() ? QString() : handleQss(text, ratio);
}

// A window built while a reload is pending would take the new theme in its
// own sheet and the old one from the application's sheet and palette (a
// panel's white text on the old light grey): the reload is done first.
// Shown widgets restyled on a change keep to the one delayed reload.
void ZorStyleTheme::applyPendingMainQss(const QWidget *widget)
{
    if (widget->isVisible() || !m_mainQssTimer.isActive())
        return;
    m_mainQssTimer.stop();
    realLoadMainQss();
}

void ZorStyleTheme::handleQssFile(QWidget *widget, const QString &path, double ratio)
{
    applyPendingMainQss(widget);
    widget->setStyleSheet(handleQssFile(path, ratio));
    SetWindowDarkTitlebar(widget, themeMode == Dark);
}

void ZorStyleTheme::handleQssFile(QWidget *widget, const QStringList &paths, double ratio)
{
    applyPendingMainQss(widget);
    QString sheet;
    for (const QString &path : paths) {
        sheet += QLatin1Char('\n');
        sheet += handleQssFile(path, ratio);
    }
    widget->setStyleSheet(sheet);
    if (!widget->windowFlags().testFlag(Qt::FramelessWindowHint))
        SetWindowDarkTitlebar(widget, themeMode == Dark);
}

void ZorStyleTheme::appleStyleTo(QWidget *widget, AppleStyleParams params)
{
    if (params.pixelRatio == 0)
        params.pixelRatio = getPixelRatio(widget);
    if (params.addCommonQss && widget->isWindow())
        params.qssFiles.prepend(getCommonWindowQssPath());
    if (params.qssFiles.isEmpty())
        return;
    if (params.themeOverride == 0) {
        handleQssFile(widget, params.qssFiles, params.pixelRatio);
        return;
    }
    // The override applies to this one styling only and announces nothing.
    const int savedMode = themeMode;
    themeMode = params.themeOverride == 1 ? Light : Dark;
    handleQssFile(widget, params.qssFiles, params.pixelRatio);
    themeMode = savedMode;
}

QString ZorStyleTheme::getCommonWindowQssPath() const
{
    return QFile::exists(kCommonQssFile) ? kCommonQssFile : kCommonQssResource;
}

QString ZorStyleTheme::mainQssPath() const
{
    return QFile::exists(kMainQssFile) ? kMainQssFile : kMainQssResource;
}

void ZorStyleTheme::loadMainQss()
{
    m_mainQssTimer.start();
}

QPalette ZorStyleTheme::themePalette()
{
    QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
    const QColor back = color(ColorBg0);
    const QColor field = color(ColorBg1);
    const QColor raised = color(ColorBg2);
    const QColor text = color(ColorFg0);
    const QColor border = color(ColorBg1Border);
    const QColor disabled = color(ColorDisable);
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const bool off = group == QPalette::Disabled;
        palette.setColor(group, QPalette::Window, back);
        palette.setColor(group, QPalette::Base, field);
        palette.setColor(group, QPalette::AlternateBase, raised);
        palette.setColor(group, QPalette::Button, raised);
        palette.setColor(group, QPalette::ToolTipBase, raised);
        palette.setColor(group, QPalette::WindowText, off ? disabled : text);
        palette.setColor(group, QPalette::Text, off ? disabled : text);
        palette.setColor(group, QPalette::ButtonText, off ? disabled : text);
        palette.setColor(group, QPalette::ToolTipText, text);
        palette.setColor(group, QPalette::BrightText, text);
        palette.setColor(group, QPalette::PlaceholderText, disabled);
        palette.setColor(group, QPalette::Highlight, color(ColorMainFill));
        palette.setColor(group, QPalette::HighlightedText, color(ColorMainFg));
        palette.setColor(group, QPalette::Link, color(ColorMainText));
        palette.setColor(group, QPalette::LinkVisited, color(ColorMainText));
        palette.setColor(group, QPalette::Light, raised.lighter(120));
        palette.setColor(group, QPalette::Midlight, raised);
        palette.setColor(group, QPalette::Mid, border);
        palette.setColor(group, QPalette::Dark, border.darker(120));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0, 120));
    }
    return palette;
}

void ZorStyleTheme::followTheme(QObject *context, const std::function<void()> &apply)
{
    apply();
    connect(this, &ZorStyleTheme::sigThemeChanged, context, apply);
}

void ZorStyleTheme::setTextColorFromTheme(QWidget *widget, const QString &name, const QString &extraSheet)
{
    followTheme(widget, [this, widget, name, extraSheet] {
        widget->setStyleSheet(QStringLiteral("color: %1; %2").arg(color(name).name(), extraSheet));
    });
}

void ZorStyleTheme::realLoadMainQss()
{
    qInfo("[ZorStyleTheme::realLoadMainQss] Loading main QSS");
    const QString sheet = handleQssFile(mainQssPath(), getPixelRatio());
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setPalette(themePalette());
        app->setStyleSheet(sheet);
    }
    qInfo("[ZorStyleTheme::realLoadMainQss] Main QSS loaded");
}

void ZorStyleTheme::setWindowTitleStyle(QWidget *widget)
{
    SetWindowDarkTitlebar(widget, themeMode == Dark);
}

void ZorStyleTheme::preProcess(QMenu *menu, bool secondary)
{
    menu->setWindowFlags(menu->windowFlags() | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint);
    menu->setAttribute(Qt::WA_TranslucentBackground);
    if (secondary || qobject_cast<QMenu *>(menu->parent()))
        menu->setProperty("class", QStringLiteral("SecondaryMenu"));
}

int ZorStyleTheme::ptToPx(double points, double ratio)
{
    return ZorStyle::Detail::pointsToPixels(points, ratio);
}

void setWidgetLayoutSpacingTo(QWidget *widget, double factor)
{
    if (!widget)
        return;
    const QList<QLayout *> layouts = widget->findChildren<QLayout *>();
    for (QLayout *layout : layouts) {
        if (layout->property("SourceSpacing").isValid())
            continue;
        const int spacing = layout->spacing();
        layout->setProperty("SourceSpacing", spacing);
        layout->setSpacing(int(spacing * factor));
    }
    const QList<QWidget *> children = widget->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
    for (QWidget *child : children)
        setWidgetLayoutSpacingTo(child, factor);
}
