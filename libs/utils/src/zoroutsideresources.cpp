#include "zoroutsideresources.h"

#include "zorimagedecode.h"

#include <QImage>
#include <QLabel>
#include <QPainter>

namespace {

// Qt's own sign of a picture that did not load, else a blank square.
QImage placeholder()
{
    static const QImage image = [] {
        QImage own(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (own.isNull()) {
            own = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            own.fill(Qt::transparent);
        }
        return own;
    }();
    return image;
}

// The bytes a data: address holds ("data:[type][;base64],payload").
QByteArray dataOf(const QUrl &name)
{
    const QByteArray address = name.toString(QUrl::FullyEncoded | QUrl::RemoveScheme).toLatin1();
    const int comma = address.indexOf(',');
    if (comma < 0)
        return QByteArray();
    const QByteArray payload = QByteArray::fromPercentEncoding(address.mid(comma + 1));
    return address.left(comma).endsWith(";base64") ? QByteArray::fromBase64(payload) : payload;
}

// The loader a label's document asks first (its parent's loadResource).
class LabelLoader : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QVariant loadResource(int type, const QUrl &name) { return ZorOutsideResources::resource(type, name); }
};

} // namespace

namespace ZorOutsideResources {

QVariant resource(int type, const QUrl &name)
{
    // Never a null value: a document whose loader gives none reads the name
    // as a file itself.
    if (type != QTextDocument::ImageResource)
        return QString(QLatin1Char(' '));
    QImage image;
    if (name.scheme().compare(QLatin1String("data"), Qt::CaseInsensitive) == 0) {
        bool tooLarge = false;
        image = ZorDecodeImageCapped(dataOf(name), kMaxPixels, &tooLarge);
    } else if (name.scheme() == QLatin1String("qrc")) {
        image = QImage(QLatin1Char(':') + name.path());
    }
    return image.isNull() ? placeholder() : image;
}

void guardLabel(QLabel *label)
{
    QTextDocument *document = label->findChild<QTextDocument *>();
    if (!document || qobject_cast<LabelLoader *>(document->parent()))
        return;
    // The document stays owned by what owned it, through the loader.
    auto *loader = new LabelLoader(document->parent());
    document->setParent(loader);
}

void guardDocument(QTextDocument *document, QObject *owner)
{
    // The document, a member, goes before its owner's children do.
    document->setParent(new LabelLoader(owner));
}

} // namespace ZorOutsideResources

QVariant ZorOutsideTextDocument::loadResource(int type, const QUrl &name)
{
    return ZorOutsideResources::resource(type, name);
}

#include "zoroutsideresources.moc"
