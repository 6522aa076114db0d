#pragma once

// The one theme of the process: light and dark variable maps (colours and the
// main font family), the mode, the main colour with its shades, the icon size
// scale, and the style-sheet dialect every deliverable's sheets are written in.

#include "zorstyle_export.h"

#include <QColor>
#include <QFont>
#include <QMap>
#include <QObject>
#include <QPalette>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QComboBox;
class QMenu;
class QWidget;

// How a widget is styled by ZorStyleTheme::appleStyleTo.
struct AppleStyleParams
{
    QStringList qssFiles;        // joined in this order
    double pixelRatio = 0;       // 0: the ratio of the widget's screen
    bool addCommonQss = true;    // the common window sheet, top-level widgets only
    int themeOverride = 0;       // 0 current mode, 1 light, 2 dark
};

class ZORSTYLE_EXPORT ZorStyleTheme : public QObject
{
    Q_OBJECT
public:
    enum ThemeMode { Light = 0, Dark = 1 };

    static ZorStyleTheme *instance();
    ~ZorStyleTheme() override;

    // Names of the base variables, so callers never spell them by hand.
    const QString FontMain = QStringLiteral("FontMain");
    const QString ColorMain = QStringLiteral("ColorMain");
    const QString ColorMainFg = QStringLiteral("ColorMainFg");
    const QString ColorMainHover = QStringLiteral("ColorMainHover");
    const QString ColorMainPress = QStringLiteral("ColorMainPress");
    // Shades of the main colour that text reads on (fill) or that read as
    // text on the mode's backgrounds.
    const QString ColorMainFill = QStringLiteral("ColorMainFill");
    const QString ColorMainText = QStringLiteral("ColorMainText");
    const QString ColorFgMuted = QStringLiteral("ColorFgMuted");
    const QString ColorBg0 = QStringLiteral("ColorBg0");
    const QString ColorBg0Transparent = QStringLiteral("ColorBg0Transparent");
    const QString ColorBg1 = QStringLiteral("ColorBg1");
    const QString ColorBg1Border = QStringLiteral("ColorBg1Border");
    const QString ColorBg2 = QStringLiteral("ColorBg2");
    const QString ColorBg2Border = QStringLiteral("ColorBg2Border");
    const QString ColorBg3Border = QStringLiteral("ColorBg3Border");
    const QString ColorBg3 = QStringLiteral("ColorBg3");
    const QString ColorFg0 = QStringLiteral("ColorFg0");
    const QString ColorFgIcon = QStringLiteral("ColorFgIcon");
    const QString ColorScroll = QStringLiteral("ColorScroll");
    const QString ColorDisable = QStringLiteral("ColorDisable");
    const QString ColorDisableBorder = QStringLiteral("ColorDisableBorder");
    const QString ColorDisableBack = QStringLiteral("ColorDisableBack");
    const QString ColorSuccess = QStringLiteral("ColorSuccess");
    const QString ColorFailed = QStringLiteral("ColorFailed");
    const QString ColorWarning = QStringLiteral("ColorWarning");
    const QString ColorFailedFill = QStringLiteral("ColorFailedFill");
    const QString ColorFailedText = QStringLiteral("ColorFailedText");
    const QString ColorWarningFill = QStringLiteral("ColorWarningFill");
    const QString ColorWarningText = QStringLiteral("ColorWarningText");
    const QString ColorSuccessText = QStringLiteral("ColorSuccessText");

    // Read directly by the widget kits and the main program.
    int themeMode = Dark;
    double iconSizeScale = 1.0;
    QMap<QString, QString> lightVarMap;
    QMap<QString, QString> darkVarMap;

    QMap<QString, QString> &currentVarMap() { return themeMode == Light ? lightVarMap : darkVarMap; }

    void setThemeMode(ThemeMode mode);
    void setIconSizeScale(double scale);
    void setLightMainColor(const QColor &color);
    void setDarkMainColor(const QColor &color);
    void setMainFont(QString family);
    void refreshHoverPressColor();

    // Colours are parsed as Qt colour names: rgba(...) values give an invalid
    // colour, and an unknown name is added to the current map empty.
    QColor mainColor() { return color(ColorMain); }
    QColor color(const QString &name)
    {
        QColor c;
        c.setNamedColor(currentVarMap()[name]);
        return c;
    }
    QFont mainFont();

    // Style-sheet dialect.
    QString handleQss(const QString &qss, double ratio, const QMap<QString, QString> &vars);
    QString handleQss(const QString &qss, double ratio);
    QString handleQssFile(const QString &path, double ratio);
    void handleQssFile(QWidget *widget, const QString &path, double ratio);
    void handleQssFile(QWidget *widget, const QStringList &paths, double ratio);
    void appleStyleTo(QWidget *widget, AppleStyleParams params);
    QString getCommonWindowQssPath() const;
    void setWindowTitleStyle(QWidget *widget);
    // A menu's look only; ZorWidget::PrepareThemedMenu adds the cut to its
    // body that a display without a compositor needs.
    void preProcess(QMenu *menu, bool secondary);
    static int ptToPx(double points, double ratio);
    // Every colour a window of ours shows comes from our theme, whatever
    // platform theme Qt loaded (GTK's on an XFCE or MATE desk, its palette
    // with it): the theme as a palette sets every role of every colour
    // group, so what a style sheet leaves to the palette (Qt's own message
    // boxes, file dialogs, menus, tool tips, a label's text, a field's
    // base) is the theme's. Fonts may follow the platform theme's. Callers:
    // realLoadMainQss, which makes it the application's palette at each
    // load of the main sheet (start, theme and main colour changes, a
    // window styled while a reload is pending).
    QPalette themePalette();
    // Runs `apply` now and after every theme change while `context` lives:
    // for colours a widget's own sheet or rich text spells out.
    void followTheme(QObject *context, const std::function<void()> &apply);
    // The theme colour `name` as the text colour of `widget`, with `extraSheet`
    // (further declarations of its own sheet), following theme changes.
    void setTextColorFromTheme(QWidget *widget, const QString &name, const QString &extraSheet = QString());

public Q_SLOTS:
    // Asks for a reload of the application sheet; a burst gives one reload
    // 100 ms after the last request.
    void loadMainQss();
    void realLoadMainQss();

Q_SIGNALS:
    void sigThemeChanged();

private:
    ZorStyleTheme();
    void setMainColorOf(QMap<QString, QString> &map, ThemeMode owner, const QColor &color);
    QString mainQssPath() const;
    void applyPendingMainQss(const QWidget *widget);
    void fillMainFont();

    QTimer m_mainQssTimer;
};

// Scales the spacing of every layout below the widget once in its lifetime.
ZORSTYLE_EXPORT void setWidgetLayoutSpacingTo(QWidget *widget, double factor);
