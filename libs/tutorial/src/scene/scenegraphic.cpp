#include "scenegraphic.h"

#include "zorbelicon.h"

#include <QDebug>
#include <QDomDocument>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QPaintEvent>
#include <QVector>

#include <algorithm>
#include <cmath>

SceneGraphic::SceneGraphic(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , measuredFont(font())
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

SceneGraphic::~SceneGraphic() = default;

void SceneGraphic::setOpacity(double opacity)
{
    const double clamped = std::clamp(opacity, 0.0, 1.0);
    if (clamped == opacityValue)
        return;
    opacityValue = clamped;
    update();
}

void SceneGraphic::setCompositionMode(QPainter::CompositionMode compositionMode)
{
    mode = compositionMode;
    update();
}

QSize SceneGraphic::sizeHint() const
{
    const QSizeF size = logicalSize() * PixelRatio();
    return QSize(sceneRound(size.width()), sceneRound(size.height()));
}

QFont SceneGraphic::sceneFont(double pixelSize, int weight) const
{
    QFont result = font();
    result.setPixelSize(std::max(1, sceneRound(pixelSize)));
    result.setWeight(weight);
    return result;
}

void SceneGraphic::drawIcon(QPainter &painter, const QRectF &rect, QChar glyph, const QColor &color) const
{
    QPainterPath outline = getZorbelIconFontPath(glyph, std::min(rect.width(), rect.height()));
    outline.translate(rect.center() - outline.boundingRect().center());
    painter.fillPath(outline, color);
}

void SceneGraphic::invalidateGraphic()
{
    dirty = true;
    update();
    Q_EMIT sigArtworkChanged();
}

void SceneGraphic::invalidateGeometry()
{
    forgetSize();
    invalidateGraphic();
    updateGeometry();
    Q_EMIT sigSizeHintChanged();
}

void SceneGraphic::onPixelRatioChanged()
{
    invalidateGeometry();
}

void SceneGraphic::onThemeChanged()
{
    invalidateGraphic();
}

void SceneGraphic::paintEvent(QPaintEvent *)
{
    if (opacityValue <= 0 || width() < 1 || height() < 1)
        return;
    const double deviceRatio = devicePixelRatioF();
    const QSize pixels(sceneRound(width() * deviceRatio), sceneRound(height() * deviceRatio));
    if (cache.size() != pixels || !qFuzzyCompare(cache.devicePixelRatioF(), deviceRatio)) {
        cache = QPixmap(pixels);
        cache.setDevicePixelRatio(deviceRatio);
        dirty = true;
    }
    if (dirty) {
        cache.fill(Qt::transparent);
        QPainter painter(&cache);
        painter.setRenderHint(QPainter::Antialiasing);
        const double ratio = PixelRatio();
        painter.scale(ratio, ratio);
        paintGraphic(painter);
        painter.end();
        dirty = false;
    }
    QPainter painter(this);
    painter.setOpacity(opacityValue * sceneEnabledFactor(this));
    painter.setCompositionMode(mode);
    painter.drawPixmap(0, 0, cache);
}

void SceneGraphic::resizeEvent(QResizeEvent *event)
{
    ZorWidget2::BaseWidget::resizeEvent(event);
    invalidateGraphic();
}

void SceneGraphic::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if ((event->type() == QEvent::FontChange && measuredFont.changedTo(font())) || event->type() == QEvent::LanguageChange)
        invalidateGeometry();
}

namespace TutorialArtwork {

QByteArray ThemedSvg(const QString &path, const ZorWidget2::SemanticTheme &theme)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        qWarning() << "[TutorialArtwork::ThemedSvg] Cannot read artwork" << path;
        return QByteArray();
    }
    // Keys are the light palette's values of the tokens the artwork uses.
    const QHash<QString, QColor> colours = {
        {QStringLiteral("WHITE"), theme.surface},
        {QStringLiteral("#FFFFFF"), theme.surface},
        {QStringLiteral("#0485F7"), theme.accent},
        {QStringLiteral("#DADADB"), theme.surfaceQuaternary},
        {QStringLiteral("#EFEFEF"), theme.surfaceSecondary},
        {QStringLiteral("#EAEAEA"), theme.surfaceTertiary},
        {QStringLiteral("#EBEBEC"), theme.defaultFill},
        {QStringLiteral("#E4E4E7"), theme.divider},
        {QStringLiteral("#18181B"), theme.foreground},
        {QStringLiteral("#71717A"), theme.muted},
        {QStringLiteral("#17C964"), theme.success},
    };
    QVector<QDomElement> pending{document.documentElement()};
    while (!pending.isEmpty()) {
        QDomElement element = pending.takeLast();
        for (QDomElement child = element.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
            pending.append(child);
        element.removeAttribute(QStringLiteral("filter"));
        recolourElement(element, colours, true);
    }
    return document.toByteArray(1);
}

void recolourElement(QDomElement &element, const QHash<QString, QColor> &colours, bool upperCaseKeys)
{
    for (const QString &attribute : {QStringLiteral("fill"), QStringLiteral("stroke")}) {
        const QString value = element.attribute(attribute);
        const auto found = colours.constFind(upperCaseKeys ? value.toUpper() : value);
        if (found != colours.constEnd())
            element.setAttribute(attribute, found->name());
    }
}

} // namespace TutorialArtwork
