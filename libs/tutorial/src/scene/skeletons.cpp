#include "skeletons.h"

#include "zorshadow.h"

#include <QDebug>
#include <QDomDocument>
#include <QFile>
#include <QHash>
#include <QPainterPath>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

void fillRounded(QPainter &painter, const QRectF &rect, double radius, const QColor &colour)
{
    painter.setBrush(colour);
    if (radius > 0)
        painter.drawRoundedRect(rect, radius, radius);
    else
        painter.drawRect(rect);
}

QColor mixed(const QColor &from, const QColor &to, double amount)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * amount,
                            from.greenF() + (to.greenF() - from.greenF()) * amount,
                            from.blueF() + (to.blueF() - from.blueF()) * amount, 1.0);
}

} // namespace

DesktopSkeleton::DesktopSkeleton(QWidget *parent)
    : SceneGraphic(parent)
{
}

QSizeF DesktopSkeleton::logicalSize() const
{
    return QSizeF(436, 396);
}

void DesktopSkeleton::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const double w = width() / PixelRatio();
    const double h = height() / PixelRatio();
    const double dx = w - 436;
    const double dy = h - 396;
    painter.setPen(Qt::NoPen);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(0, 0, w, h), 12, 12);
    painter.setClipPath(clip);
    painter.fillRect(QRectF(0, 0, w, h), theme.surface);
    painter.fillRect(QRectF(0, 0, w, h), theme.accentSoft);
    painter.fillRect(QRectF(0, 352 + dy, w, 44), theme.surface);
    painter.fillRect(QRectF(0, 352 + dy, w, 1), theme.defaultFill);
    for (double y : {70.0, 124.0, 178.0}) {
        fillRounded(painter, QRectF(402 + dx, y, 20, 20), 4, theme.surface);
        fillRounded(painter, QRectF(400 + dx, y + 26, 24, 4), 2, theme.defaultFill);
    }
    painter.translate(dx / 2, dy);
    fillRounded(painter, QRectF(156, 363, 20, 20), 5, theme.accentSoft);
    fillRounded(painter, QRectF(188, 362, 22, 22), 5, theme.surface);
    fillRounded(painter, QRectF(218, 362, 22, 22), 5, theme.surfaceSecondary);
    fillRounded(painter, QRectF(248, 362, 22, 22), 5, theme.surface);
    fillRounded(painter, QRectF(224, 386, 10, 2), 1, theme.accent);
    painter.translate(dx / 2, 0);
    fillRounded(painter, QRectF(336, 364, 48, 20), 10, theme.surfaceSecondary);
    fillRounded(painter, QRectF(392, 368, 24, 4), 2, theme.defaultFill);
    fillRounded(painter, QRectF(392, 376, 16, 4), 2, theme.defaultFill);
}

SoftwareSkeleton::SoftwareSkeleton(QWidget *parent)
    : SceneGraphic(parent)
{
}

QSizeF SoftwareSkeleton::logicalSize() const
{
    return QSizeF(292, 220);
}

void SoftwareSkeleton::setFrame(double card, double line, double alert)
{
    if (card == cardPosition && line == lineLength && alert == alertMix)
        return;
    cardPosition = card;
    lineLength = line;
    alertMix = alert;
    invalidateGraphic();
}

void SoftwareSkeleton::paintGraphic(QPainter &painter)
{
    const ZorWidget2::SemanticTheme &t = ColorTheme();
    const double a = cardPosition;
    painter.setPen(Qt::NoPen);
    struct Shape {
        QRectF rect;
        double radius;
        QColor colour;
    };
    const Shape shapes[] = {
        {{0, 0, 292, 220}, 0, t.surface},
        {{0, 0, 292, 32}, 0, t.surfaceSecondary},
        {{0, 31, 292, 1}, 0, t.divider},
        {{12, 12, 7, 7}, 3.5, t.surfaceQuaternary},
        {{24, 12, 7, 7}, 3.5, t.accentSoft},
        {{36, 12, 7, 7}, 3.5, t.surfaceQuaternary},
        {{58, 12, 72, 7}, 3, t.surfaceQuaternary},
        {{252, 9, 24, 14}, 3, t.accentSoft},
        {{0, 32, 64, 188}, 0, t.surfaceTertiary},
        {{8, 47, 48, 22}, 4, t.accentSoft},
        {{12, 82, 38, 7}, 3, t.surfaceQuaternary},
        {{12, 103, 44, 7}, 3, t.surfaceQuaternary},
        {{12, 124, 32, 7}, 3, t.surfaceQuaternary},
        {{76, 44, 200, 28}, 6, t.surfaceSecondary},
        {{84, 51, 22, 14}, 4, t.accentSoft},
        {{112, 51, 22, 14}, 4, t.surfaceQuaternary},
        {{140, 51, 22, 14}, 4, t.surfaceQuaternary},
        {{190, 51, 76, 14}, 4, t.surface},
        {{76, 84, 200, 120}, 8, t.surfaceSecondary},
        {{a, 98, 84, 56}, 5, t.surface},
        {{a, 98, 5, 56}, 2, t.accent},
        {{a + 14, 110, 48, 7}, 3, t.surfaceQuaternary},
        {{a + 14, 126, 58, 5}, 2, t.surfaceTertiary},
        {{a + 14, 137, 40, 5}, 2, t.surfaceTertiary},
        {{190, 100, 62, 22}, 5, t.accentSoft},
        {{198, 107, 8, 8}, 4, t.accent},
        {{212, 108, 30, 6}, 3, t.accent},
        {{190, 134, 62, 22}, 5, t.surface},
        {{198, 141, 8, 8}, 4, t.surfaceQuaternary},
        {{212, 142, 30, 6}, 3, t.surfaceQuaternary},
        {{94, 179, 144, 6}, 3, t.surfaceQuaternary},
        {{94, 179, 62, 6}, 3, t.accent},
        {{132, 123, lineLength, 2}, 0, t.accent},
    };
    for (const Shape &shape : shapes)
        fillRounded(painter, shape.rect, shape.radius, shape.colour);
    painter.setBrush(t.surface);
    painter.setPen(QPen(t.accent, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawEllipse(QRectF(150, 174, 16, 16));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(mixed(t.accent, t.danger, alertMix), 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(QRectF(1.5, 1.5, 289, 217));
}

WindowSkeleton::WindowSkeleton(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , assetPath(QStringLiteral(":/ZorbelTutorial/Animation/window_skeleton.svg"))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize WindowSkeleton::sizeHint() const
{
    const double r = PixelRatio();
    return QSize(sceneRound(415 * r), sceneRound(357 * r));
}

void WindowSkeleton::setAssetPath(const QString &path)
{
    assetPath = path;
    cache = QPixmap();
    update();
}

QString WindowSkeleton::assetKey() const
{
    return QStringLiteral("%1/%2/%3").arg(ColorTheme().surface.name()).arg(PixelRatio()).arg(devicePixelRatioF());
}

void WindowSkeleton::rebuildCache()
{
    // Every capture demonstration of the process draws the same picture for
    // the same colours and size: the rendering is shared through Qt's cache.
    const ZorWidget2::SemanticTheme &shades = ColorTheme();
    QString key = QStringLiteral("zorbel-window-skeleton/%1/%2x%3@%4/%5")
                      .arg(assetPath)
                      .arg(width())
                      .arg(height())
                      .arg(devicePixelRatioF())
                      .arg(PixelRatio());
    for (const QColor &colour : {shades.surface, shades.accent, shades.surfaceQuaternary, shades.surfaceSecondary,
                                 shades.surfaceTertiary, shades.divider, shades.success})
        key += QLatin1Char('/') + QString::number(colour.rgba(), 16);
    if (QPixmapCache::find(key, &cache))
        return;
    QFile file(assetPath);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        // Painting retries on every frame; one line per theme and resolution.
        if (!reportedFailures.contains(assetKey())) {
            reportedFailures.insert(assetKey());
            qWarning() << "[WindowSkeleton::rebuildCache] Cannot read the window asset";
        }
        return;
    }
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const QHash<QString, QColor> colours = {
        {QStringLiteral("white"), theme.surface},
        {QStringLiteral("#0485F7"), theme.accent},
        {QStringLiteral("#DADADB"), theme.surfaceQuaternary},
        {QStringLiteral("#EFEFEF"), theme.surfaceSecondary},
        {QStringLiteral("#EAEAEA"), theme.surfaceTertiary},
        {QStringLiteral("#E4E4E7"), theme.divider},
        {QStringLiteral("#17C964"), theme.success},
    };
    const QDomNodeList paths = document.elementsByTagName(QStringLiteral("path"));
    for (int i = 0; i < paths.size(); ++i) {
        QDomElement element = paths.at(i).toElement();
        TutorialArtwork::recolourElement(element, colours, false);
    }
    // The shadow is painted natively below.
    document.documentElement().firstChildElement().removeAttribute(QStringLiteral("filter"));

    const double deviceRatio = devicePixelRatioF();
    cache = QPixmap(sceneRound(width() * deviceRatio), sceneRound(height() * deviceRatio));
    cache.setDevicePixelRatio(deviceRatio);
    cache.fill(Qt::transparent);
    QPainter painter(&cache);
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = PixelRatio();
    // Shared: every capture demonstration blurs the same shadow.
    static RoundedRectShadowCache shadow;
    DrawRoundedRectShadow(&painter, shadow, QRectF(17.5 * r, 7.5 * r, 380 * r, 322 * r), sceneRound(12 * r),
                          sceneRound(18 * r), QColor(0, 0, 0, 46), 10 * r);
    QSvgRenderer renderer(document.toByteArray(1));
    const QSize hint = sizeHint();
    renderer.render(&painter, QRectF(0, 0, hint.width(), hint.height()));
    painter.end();
    QPixmapCache::insert(key, cache);
}

void WindowSkeleton::paintEvent(QPaintEvent *)
{
    if (cache.isNull() || !qFuzzyCompare(cache.devicePixelRatioF(), devicePixelRatioF()))
        rebuildCache();
    if (cache.isNull())
        return;
    QPainter painter(this);
    painter.setOpacity(sceneEnabledFactor(this));
    painter.drawPixmap(0, 0, cache);
}

void WindowSkeleton::resizeEvent(QResizeEvent *event)
{
    ZorWidget2::BaseWidget::resizeEvent(event);
    cache = QPixmap();
}

void WindowSkeleton::onPixelRatioChanged()
{
    cache = QPixmap();
    updateGeometry();
    update();
}

void WindowSkeleton::onThemeChanged()
{
    cache = QPixmap();
    update();
}
