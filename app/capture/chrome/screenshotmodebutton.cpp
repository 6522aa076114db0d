#include "screenshotmodebutton.h"

#include "zoriconbutton.h"
#include "zorshellresources.h"
#include "zorstyletheme.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

struct ModeFace {
    ushort glyph;
    const char *label;
};

ModeFace modeFace(int mode)
{
    switch (mode) {
    case 1:
        return {0xE6E4, QT_TRANSLATE_NOOP("ShortcutTipsWidget", "Free screenshot")};
    case 2:
        return {0xE6E2, QT_TRANSLATE_NOOP("ShortcutTipsWidget", "Polygon screenshot")};
    case 3:
        return {0xE6E1, QT_TRANSLATE_NOOP("ShortcutTipsWidget", "Multi-window screenshot")};
    default:
        return {0xE6E3, QT_TRANSLATE_NOOP("ShortcutTipsWidget", "Rectangle screenshot")};
    }
}

// Halves up.
int scaled(double value, double ratio)
{
    return int(std::floor(value * ratio + 0.5));
}

} // namespace

ScreenShotModeButton::ScreenShotModeButton(int mode, QWidget *parent)
    : QWidget(parent)
    , mMode(mode)
{
    setObjectName(QStringLiteral("screenShotModeButton"));
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    const ModeFace face = modeFace(mode);

    mButton = new QPushButton(this);
    mButton->setProperty("modeButton", true);
    mButton->setFocusPolicy(Qt::NoFocus);
    mButton->setCheckable(true);
    mButton->setCursor(Qt::PointingHandCursor);

    mIcon = new ZorIconButton(mButton);
    mIcon->setProperty("modeIcon", true);
    mIcon->setIconChar(QChar(face.glyph));
    mIcon->setIconColor(Qt::white);
    mIcon->setAttribute(Qt::WA_TransparentForMouseEvents);

    mLabel = new QLabel(twoLineLabel(QCoreApplication::translate("ShortcutTipsWidget", face.label)), mButton);
    mLabel->setProperty("modeLabel", true);
    mLabel->setAlignment(Qt::AlignCenter);
    mLabel->setWordWrap(true);
    mLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    connect(mButton, &QPushButton::clicked, this, [this] { Q_EMIT sigClicked(mMode); });
}

QString ScreenShotModeButton::twoLineLabel(const QString &text)
{
    QString label = text;
    const int space = label.lastIndexOf(QLatin1Char(' '));
    if (space > 0)
        label[space] = QLatin1Char('\n');
    return label;
}

void ScreenShotModeButton::setSelected(bool selected)
{
    mButton->setChecked(selected);
}

bool ScreenShotModeButton::isSelected() const
{
    return mButton->isChecked();
}

void ScreenShotModeButton::refreshStyle(double pixelRatio)
{
    const double r = pixelRatio > 0 ? pixelRatio : 1.0;
    if (qFuzzyCompare(r, mPixelRatio))
        return;
    initShellResources();
    AppleStyleParams params;
    params.qssFiles = QStringList{QStringLiteral(":/qss/ScreenShotModeButton")};
    params.pixelRatio = r;
    params.addCommonQss = true;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(this, params);

    const int side = scaled(100, r);
    const int icon = scaled(40, r);
    const int labelWidth = scaled(92, r);
    setFixedSize(side, side);
    mButton->setGeometry(0, 0, side, side);
    mIcon->setGeometry(scaled(30, r), scaled(11, r), icon, icon);
    mIcon->setIconSize(icon);
    mLabel->setGeometry((side - labelWidth) / 2, scaled(55, r), labelWidth, scaled(34, r));

    QFont font = mLabel->font();
    int pixelSize = scaled(10, r);
    const int floor = scaled(7, r);
    const QStringList lines = mLabel->text().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    auto widest = [&lines](const QFont &f) {
        const QFontMetrics metrics(f);
        int width = 0;
        for (const QString &line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    font.setPixelSize(pixelSize);
    while (widest(font) > labelWidth && pixelSize > floor)
        font.setPixelSize(--pixelSize);
    // The sheet's font would win over setFont.
    mLabel->setStyleSheet(QStringLiteral("font-size: %1px;").arg(pixelSize));
    mLabel->setFont(font);
    mPixelRatio = r;
}
