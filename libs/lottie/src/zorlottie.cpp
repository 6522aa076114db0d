#include "zorlottie.h"

#include <rlottie.h>

#include "zorlazylibrary.h"
#include "zormissinglibrary.h"

#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

struct ZorLottie::Private
{
    std::unique_ptr<rlottie::Animation> animation;
    QSize size;
};

// rlottie is loaded with the first animation (cmake/ZorLazyLink.cmake).
extern "C" ZorLazyLibrary ZOR_LAZY_LIBRARY(rlottie);

ZorLottie::ZorLottie(const QString &path)
    : d(new Private)
{
    if (!ZorMissingLibrary::ensure({&ZOR_LAZY_LIBRARY(rlottie)},
                                   QCoreApplication::translate("ZorLottie", "Playing a Lottie animation"),
                                   QStringLiteral("rlottie")))
        return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning() << "[ZorLottie::ZorLottie] Cannot open the animation" << QFileInfo(path).fileName();
        return;
    }
    const QByteArray json = file.readAll();
    // Without the cache: each player owns its model, and the key is the path.
    d->animation = rlottie::Animation::loadFromData(std::string(json.constData(), size_t(json.size())),
                                                    path.toStdString(), std::string(), false);
    if (!d->animation) {
        qWarning() << "[ZorLottie::ZorLottie] Not a Lottie animation" << QFileInfo(path).fileName();
        return;
    }
    size_t width = 0;
    size_t height = 0;
    d->animation->size(width, height);
    d->size = QSize(int(width), int(height));
}

ZorLottie::~ZorLottie() = default;

bool ZorLottie::isValid() const { return d->animation != nullptr; }
double ZorLottie::frameRate() const { return d->animation ? d->animation->frameRate() : 0.0; }
quint64 ZorLottie::totalFrame() const { return d->animation ? quint64(d->animation->totalFrame()) : 0; }
QSize ZorLottie::size() const { return d->size; }

QImage ZorLottie::render(float frame, const QSize &size) const
{
    if (!d->animation || size.isEmpty())
        return {};
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    const quint64 total = totalFrame();
    const size_t frameNo = total == 0 ? 0 : size_t(qBound<double>(0.0, double(frame), double(total - 1)));
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image.bits()), size_t(size.width()), size_t(size.height()),
                             size_t(image.bytesPerLine()));
    d->animation->renderSync(frameNo, surface);
    return image;
}

void ZorLottie::paint(QPainter *painter, float frame, const QRectF &target, double angle) const
{
    if (!painter || !d->animation || target.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QSize pixels = (target.size() * dpr).toSize().expandedTo(QSize(1, 1));
    QImage image = render(frame, pixels);
    image.setDevicePixelRatio(dpr);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->translate(target.center());
    painter->rotate(angle);
    painter->drawImage(QRectF(-target.width() / 2, -target.height() / 2, target.width(), target.height()), image);
    painter->restore();
}
