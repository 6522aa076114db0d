// Draws the application's cursor images (black with a white outline and a
// soft shadow, at four times their normal size) as lossless WebP files and
// writes the Qt resource file that lists them.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QTextStream>

#include <cmath>

QT_BEGIN_NAMESPACE
void qt_blurImage(QPainter *p, QImage &blurImage, qreal radius, bool quality, bool alphaOnly, int transposed = 0);
QT_END_NAMESPACE

namespace {

// An arrow pointer with its tip at the origin, 4x size.
QPainterPath pointer()
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(0, 64);
    path.lineTo(16, 50);
    path.lineTo(26, 74);
    path.lineTo(36, 70);
    path.lineTo(26, 46);
    path.lineTo(46, 46);
    path.closeSubpath();
    return path;
}

// A quarter-circle arc with an arrow head at each end; the arc's middle
// passes the image centre (48, 48), where the hot spot is.
QPainterPath rotateArrow()
{
    QPainterPath arc;
    const QRectF box(39, 39, 60, 60);
    arc.arcMoveTo(box, 95);
    arc.arcTo(box, 95, 80);
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    stroker.setCapStyle(Qt::FlatCap);
    QPainterPath shape = stroker.createStroke(arc);
    auto head = [](QPointF tip, double angleDeg) {
        QTransform t;
        t.translate(tip.x(), tip.y());
        t.rotate(angleDeg);
        QPainterPath h;
        h.moveTo(0, -14);
        h.lineTo(16, 0);
        h.lineTo(0, 14);
        h.closeSubpath();
        return t.map(h);
    };
    auto at = [&](double deg) {
        const double r = deg * M_PI / 180;
        return QPointF(box.center().x() + 30 * std::cos(r), box.center().y() - 30 * std::sin(r));
    };
    // Heads continue the arc's tangent out of each end.
    shape = shape.united(head(at(95), -5));
    shape = shape.united(head(at(175), 95));
    return shape;
}

QPainterPath cornerStroke()
{
    QPainterPath corner;
    corner.moveTo(56, 88);
    corner.lineTo(56, 72);
    corner.quadTo(56, 56, 72, 56);
    corner.lineTo(88, 56);
    QPainterPathStroker stroker;
    stroker.setWidth(8);
    stroker.setCapStyle(Qt::RoundCap);
    return stroker.createStroke(corner);
}

QImage render(const QSize &size, const QPainterPath &shape)
{
    QImage shadow(size, QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    {
        QPainter p(&shadow);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(2, 4);
        p.fillPath(shape, QColor(0, 0, 0, 110));
        p.strokePath(shape, QPen(QColor(0, 0, 0, 110), 8));
    }
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.save(); // the blur may leave its own scale on the painter
    qt_blurImage(&p, shadow, 6, false, false);
    p.restore();
    p.setRenderHint(QPainter::Antialiasing);
    QPen outline(Qt::white, 8);
    outline.setJoinStyle(Qt::RoundJoin);
    p.strokePath(shape, outline);
    p.fillPath(shape, Qt::black);
    return image;
}

bool save(const QImage &image, const QString &path)
{
    QImageWriter writer(path, "webp");
    writer.setQuality(100); // lossless
    return writer.write(image);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2)
        return 2;
    const QDir out(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(out.path());
    QStringList names;

    for (int step = 0; step < 8; ++step) {
        const int angle = step * 45;
        QTransform turn;
        turn.translate(48, 48);
        turn.rotate(angle);
        turn.translate(-48, -48);
        const QString name = QStringLiteral("RotateAngle%1").arg(angle);
        if (!save(render(QSize(96, 96), turn.map(rotateArrow())), out.filePath(name + ".webp")))
            return 1;
        names << name;
    }
    // Pointer tip at the hot spot (1/12 of 96 = 8).
    QPainterPath round = pointer().translated(8, 8).united(cornerStroke());
    if (!save(render(QSize(96, 96), round), out.filePath("RectRound.webp")))
        return 1;
    names << "RectRound";
    // Two overlapping pointers; the front one's tip is the hot spot (9, 27).
    QPainterPath copy = pointer().translated(40, 8).united(pointer().translated(9, 27));
    QPainterPath plus;
    plus.addRect(86, 82, 28, 8);
    plus.addRect(96, 72, 8, 28);
    if (!save(render(QSize(128, 115), copy.united(plus.simplified())), out.filePath("DragCopy.webp")))
        return 1;
    names << "DragCopy";

    QFile qrc(out.filePath("zorcursors.qrc"));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Text))
        return 1;
    QTextStream stream(&qrc);
    stream << "<RCC>\n  <qresource prefix=\"/Cursor\">\n";
    for (const QString &name : names)
        stream << "    <file alias=\"" << name << "\">" << name << ".webp</file>\n";
    stream << "  </qresource>\n</RCC>\n";
    return 0;
}
