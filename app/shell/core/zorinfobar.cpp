#include "zorinfobar.h"

#include "zorshellresources.h"
#include "zorstyletheme.h"

#include <QFile>
#include <QPushButton>
#include <QVariant>

ZorInfoBar::ZorInfoBar(QWidget *parent) : QFrame(parent), m_layout(new QHBoxLayout(this))
{
    initShellResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZorInfoBar"));
    setProperty("class", QStringLiteral("ZorInfoBar"));
    resize(199, 28);
    setWindowTitle(tr("Zorbel notice"));
    m_layout->setObjectName(QStringLiteral("layout"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

QPushButton *ZorInfoBar::addButton(const QString &toolTip, QPushButton *button)
{
    if (!button)
        button = new QPushButton(this);
    button->setCursor(Qt::PointingHandCursor);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    button->setToolTip(toolTip);
    m_layout->addWidget(button);
    return button;
}

QPushButton *ZorInfoBar::addIconButton(QChar glyph, const QString &toolTip, QPushButton *button)
{
    button = addButton(toolTip, button);
    button->setProperty("IconFont", QStringLiteral("1"));
    button->setText(QString(glyph));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QWidget *ZorInfoBar::addWidget(QWidget *widget, const QString &toolTip)
{
    widget->setToolTip(toolTip);
    m_layout->addWidget(widget);
    return widget;
}

void ZorInfoBar::setButtonLayoutDirection(QBoxLayout::Direction direction)
{
    m_layout->setDirection(direction);
}

void ZorInfoBar::setButtonLayoutSpacing(int spacing)
{
    m_layout->setSpacing(spacing);
}

void ZorInfoBar::refreshStyle(double pixelRatio)
{
    if (pixelRatio == m_lastPixelRatio)
        return;
    // A sheet in ./res/ overrides the built-in one, for styling without a rebuild.
    const QString local = QStringLiteral("./res/qss/ZorInfoBar.qss");
    AppleStyleParams params;
    params.qssFiles = QStringList{QFile::exists(local) ? local : QStringLiteral(":/qss/ZorInfoBar")};
    params.pixelRatio = pixelRatio;
    params.addCommonQss = true;
    params.themeOverride = 0;
    ZorStyleTheme::instance()->appleStyleTo(this, params);
    m_lastPixelRatio = pixelRatio;
}
