// A wheel-zoom step with its repaint on a 1920x30000 image: the image
// editing window's canvas against a plain image view of the same image and
// viewport size, medians of the same run. Target: at most 1.5 times.
//
//   bench_image_edit

#include "imageeditgraphicsview.h"
#include "imageeditwindow.h"
#include "trigergraphiceditmanage.h"
#include "zorbel.h"
#include "zorimageview.h"
#include "zorlocalstorage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kSteps = 80;
const QSize kViewport(1000, 700);

QImage longImage()
{
    QImage image(1920, 30000, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(250, 250, 245));
    QPainter painter(&image);
    for (int y = 10; y < image.height(); y += 24)
        painter.fillRect(QRect(40 + (y / 24) % 200, y, 1600 - (y / 24) % 300, 12), QColor(60, 60, 70));
    return image;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Milliseconds per step: a wheel notch at the viewport's centre, up and
// down in turn, and the viewport painted at once.
std::vector<double> wheelSteps(QWidget *viewport)
{
    std::vector<double> times;
    const QPointF centre(viewport->width() / 2.0, viewport->height() / 2.0);
    for (int i = 0; i < kSteps; ++i) {
        QWheelEvent event(centre, QPointF(viewport->mapToGlobal(centre.toPoint())), QPoint(), QPoint(0, i % 2 ? -120 : 120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QElapsedTimer timer;
        timer.start();
        QCoreApplication::sendEvent(viewport, &event);
        viewport->repaint();
        times.push_back(timer.nsecsElapsed() / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir store;
    LocalStorage.init(QDir(store.path()).filePath(QStringLiteral("LocalStorage.data")));
    Zorbel::instance();
    TrigerGraphicEditManage::initConfig();
    const QImage image = longImage();

    auto *editor = new ImageEditWindow(image);
    QCoreApplication::processEvents();
    QWidget *editorPort = editor->view()->viewport();
    editor->resize(editor->size() + (kViewport - editorPort->size()));
    QCoreApplication::processEvents();
    editor->fitImageInView();
    editor->activateWindow();
    QCoreApplication::processEvents();
    editor->setRenderingSuspended(false); // measured live, not as the inactive snapshot

    ZorImageView plain;
    plain.setImage(image);
    plain.show();
    QCoreApplication::processEvents();
    plain.resize(plain.size() + (kViewport - plain.viewport()->size()));
    QCoreApplication::processEvents();
    plain.fitInView(false);

    // Warm both up, then measure them in turn.
    wheelSteps(editorPort);
    wheelSteps(plain.viewport());
    const double editorMs = median(wheelSteps(editorPort));
    const double plainMs = median(wheelSteps(plain.viewport()));
    const double ratio = editorMs / plainMs;
    std::printf("image 1920x30000, viewport %dx%d (editor %dx%d), %d wheel steps each\n", kViewport.width(),
                kViewport.height(), editorPort->width(), editorPort->height(), kSteps);
    std::printf("editor canvas: median %.3f ms per step with repaint\n", editorMs);
    std::printf("plain image view: median %.3f ms per step with repaint\n", plainMs);
    std::printf("ratio %.2f (target <= 1.5): %s\n", ratio, ratio <= 1.5 ? "within target" : "OVER TARGET");
    editor->close();
    QCoreApplication::processEvents();
    return 0;
}
