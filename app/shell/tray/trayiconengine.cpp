#include "trayiconengine.h"

#include "zorshellsettings.h"
#include "zorshellslots.h"
#include "zorsystemtheme.h"

#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>

namespace {

// Reads an image at the largest size that fits, keeping its proportions;
// vector artwork is drawn at that size rather than scaled up.
QImage readFitted(const QString &path, const QSize &size)
{
    QImageReader reader(path);
    const QSize natural = reader.size();
    if (natural.isValid())
        reader.setScaledSize(natural.scaled(size, Qt::KeepAspectRatio));
    QImage image = reader.read();
    if (!image.isNull() && image.size() != image.size().scaled(size, Qt::KeepAspectRatio))
        image = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image;
}

// The program's own artwork is SVG: drawn by the SVG renderer directly, it
// is on the screen without Qt's image reader, which for a file name without
// a suffix loads every image format plug-in of the system to find one that
// reads it (each with its codec libraries) before the icon can dock.
QImage renderArtwork(const QString &resource, const QSize &size)
{
    QSvgRenderer renderer(resource);
    if (!renderer.isValid())
        return QImage();
    const QSize fitted = renderer.defaultSize().scaled(size, Qt::KeepAspectRatio);
    if (fitted.isEmpty())
        return QImage();
    QImage image(fitted, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter);
    return image;
}

} // namespace

TrayIconEngine::TrayIconEngine(LookSource source) : m_source(std::move(source))
{
    if (!m_source)
        m_source = &TrayIconEngine::currentLook;
}

TrayIconEngine::~TrayIconEngine() = default;

TrayIconLook TrayIconEngine::currentLook()
{
    TrayIconLook look;
    look.setting = shellSetting<QString>(ShellSettingKeys::TrayIcon, QStringLiteral("auto"));
    look.color = shellSetting<QColor>(ShellSettingKeys::TrayIconColor, QColor(Qt::white));
    // The icon is not held back for the portal: it draws again on its answer.
    look.systemTheme = knownSystemThemeType();
    look.shortcutsOff = shellSlots().areShortcutsSuspended && shellSlots().areShortcutsSuspended();
    return look;
}

void TrayIconEngine::refreshIcon(const QSize &size)
{
    ++m_renderCount;
    m_renderedSize = size;
    m_pixmap = QPixmap();
    if (size.isEmpty())
        return;
    const TrayIconLook look = m_source();

    QImage image;
    const bool silhouette = look.setting == QLatin1String("color")
        || (look.setting == QLatin1String("auto") && (look.systemTheme == 0 || look.systemTheme == 1));
    if (silhouette) {
        const QColor tint = look.setting == QLatin1String("color") ? look.color
            : look.systemTheme == 0                               ? QColor(Qt::black)
                                                                  : QColor(Qt::white);
        image = renderArtwork(QStringLiteral(":/icon/TrayIconMacos"), size);
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    } else if (look.setting == QLatin1String("auto") || look.setting == QLatin1String("src")) {
        image = renderArtwork(QStringLiteral(":/icon/AppIcon"), size);
    } else {
        image = readFitted(look.setting, size);
    }
    // A missing or unreadable file leaves the icon empty.
    if (image.isNull())
        return;

    QPixmap canvas(size);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QPoint((size.width() - image.width()) / 2, (size.height() - image.height()) / 2), image);
    if (look.shortcutsOff) {
        const QRect quarter(size.width() / 2, size.height() / 2, size.width() / 2, size.height() / 2);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.drawImage(quarter, renderArtwork(QStringLiteral(":/icon/DisableKey"), quarter.size()));
    }
    painter.end();
    m_pixmap = canvas;
}

QPixmap TrayIconEngine::pixmap(const QSize &size, QIcon::Mode, QIcon::State)
{
    if (m_renderedSize != size)
        refreshIcon(size);
    return m_pixmap;
}

void TrayIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State)
{
    // Drawn at the device's own pixels: the tray's slot on a scaled screen
    // holds more pixels than its logical size.
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    if (m_renderedSize != pixels)
        refreshIcon(pixels);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawPixmap(rect, m_pixmap);
    painter->restore();
}

QList<QSize> TrayIconEngine::availableSizes(QIcon::Mode, QIcon::State) const
{
    QList<QSize> sizes;
    for (int side : {16, 22, 24, 32, 48, 64})
        sizes << QSize(side, side);
    return sizes;
}

QIconEngine *TrayIconEngine::clone() const
{
    auto *copy = new TrayIconEngine(m_source);
    copy->m_pixmap = m_pixmap;
    copy->m_renderedSize = m_renderedSize;
    return copy;
}
