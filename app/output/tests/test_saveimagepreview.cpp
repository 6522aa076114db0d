// The save dialog's preview: switching between source and encoded keeps the
// user's view, re-encodings keep it too, a picture panned out of sight comes
// back, PDF pages stack with their gap, and the read-out under the view.
#include "imagepreview.h"
#include "zortesttime.h"

#include <QGraphicsPixmapItem>
#include <QScrollBar>
#include <QtTest>

namespace {

QImage filled(const QSize &size, const QColor &colour = QColor(40, 90, 160),
              QImage::Format format = QImage::Format_RGB32)
{
    QImage image(size, format);
    image.fill(colour);
    return image;
}

QPointF viewportCentre(const ZorImagePreview &view)
{
    return view.mapToScene(QPoint((view.viewport()->width() - 1) / 2, (view.viewport()->height() - 1) / 2));
}

} // namespace

class TestSaveImagePreview : public QObject
{
    Q_OBJECT

private:
    // A shown preview of a fixed size, its source fitted.
    std::unique_ptr<ZorImagePreview> shownPreview(const QImage &source)
    {
        auto view = std::make_unique<ZorImagePreview>();
        view->resize(600, 400);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            return nullptr;
        view->setSourceImage(source);
        return view;
    }

private slots:
    void switchKeepsTheView_data()
    {
        QTest::addColumn<QSize>("sourceSize");
        QTest::addColumn<QSize>("encodedSize");
        QTest::addColumn<bool>("sameTransform");
        QTest::addColumn<QPointF>("relativeCentre"); // in the encoded image, (-1,-1): fitted
        QTest::newRow("same size: zoom and position as they were")
            << QSize(1200, 800) << QSize(1200, 800) << true << QPointF(0.25, 0.25);
        QTest::newRow("resized output: same zoom, same relative point")
            << QSize(1200, 800) << QSize(600, 400) << true << QPointF(0.25, 0.25);
        QTest::newRow("empty source: output fitted") << QSize() << QSize(1200, 800) << false << QPointF(-1, -1);
    }
    void switchKeepsTheView()
    {
        QFETCH(QSize, sourceSize);
        QFETCH(QSize, encodedSize);
        QFETCH(bool, sameTransform);
        QFETCH(QPointF, relativeCentre);
        auto view = shownPreview(sourceSize.isValid() ? filled(sourceSize) : QImage());
        QVERIFY(view);
        view->setEncodedImage(encodedSize.isValid() ? filled(encodedSize) : QImage());
        view->scaleAtPoint(QPointF(300, 200), 1.0);
        view->centerOn(300, 200); // a quarter into the source
        const QTransform before = view->transform();
        view->setPreviewMode(ZorImagePreview::EncodedPreview);
        QVERIFY(view->encodedItem()->isVisible());
        QVERIFY(!view->sourceItem()->isVisible());
        if (sameTransform)
            QCOMPARE(view->transform(), before);
        if (relativeCentre.x() >= 0) {
            const QPointF centre = viewportCentre(*view);
            QVERIFY2(qAbs(centre.x() - relativeCentre.x() * encodedSize.width()) <= 1.5, qPrintable(QString::number(centre.x())));
            QVERIFY2(qAbs(centre.y() - relativeCentre.y() * encodedSize.height()) <= 1.5, qPrintable(QString::number(centre.y())));
        } else {
            // The whole output shows, centred.
            const QRect shown = view->mapFromScene(view->encodedItem()->sceneBoundingRect()).boundingRect();
            QVERIFY(view->viewport()->rect().contains(shown));
            QVERIFY(shown.width() > 500 || shown.height() > 330);
            QVERIFY(qAbs(shown.center().x() - view->viewport()->rect().center().x()) <= 2);
        }
    }

    void reencodingKeepsTheZoom()
    {
        auto view = shownPreview(filled(QSize(1200, 800)));
        QVERIFY(view);
        view->setPreviewMode(ZorImagePreview::EncodedPreview);
        QSignalSpy zoom(view.get(), &ZorImageView::zoomLevelChanged);
        view->setEncodedImage(filled(QSize(1200, 800), Qt::red)); // the first: fitted
        QCOMPARE(zoom.count(), 1);
        view->scaleAtPoint(QPointF(100, 100), 2.0);
        const QTransform zoomed = view->transform();
        view->setEncodedImage(filled(QSize(1200, 800), Qt::green));
        QCOMPARE(view->transform(), zoomed);
        view->setEncodedImage(filled(QSize(600, 400), Qt::blue)); // a new size: fitted again
        QVERIFY(view->transform() != zoomed);
    }

    void pannedOutOfSightComesBack()
    {
        auto view = shownPreview(filled(QSize(1200, 800)));
        QVERIFY(view);
        const QPointF accepted = viewportCentre(*view);
        // A pan far beyond the picture.
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 5000);
        const QPointF now = viewportCentre(*view);
        const double pixel = 2.5 / view->currentScale(); // scroll positions are whole pixels
        QVERIFY2(qAbs(now.x() - accepted.x()) <= pixel && qAbs(now.y() - accepted.y()) <= pixel,
                 qPrintable(QStringLiteral("%1,%2").arg(now.x()).arg(now.y())));
        // A pan that leaves enough of it in sight stays.
        view->scaleAtPoint(QPointF(300, 200), 1.0);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + 200);
        const QPointF moved = viewportCentre(*view);
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value());
        QCOMPARE(viewportCentre(*view), moved);
    }

    void resizeKeepsAnUntouchedFit()
    {
        auto view = shownPreview(filled(QSize(1200, 800)));
        QVERIFY(view);
        const int fitted = view->zoomLevel();
        view->resize(1200, 800);
        ZOR_TRY_VERIFY(view->zoomLevel() > fitted); // still the whole picture, larger
        view->scaleAtPoint(QPointF(100, 100), 0.3);
        view->resize(500, 300);
        QCOMPARE(view->zoomLevel(), 30); // a chosen zoom stays
    }

    void pdfPagesStack_data()
    {
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("gap");
        QTest::newRow("ratio 2") << 2.0 << 48.0;
        QTest::newRow("ratio 0.25") << 0.25 << 8.0;
    }
    void pdfPagesStack()
    {
        QFETCH(double, ratio);
        QFETCH(double, gap);
        ZorImagePreview view;
        view.setPixelRatio(ratio);
        const QVector<QImage> pages{filled(QSize(2480, 3508), Qt::white), filled(QSize(2480, 3508), Qt::white),
                                    filled(QSize(2000, 3000), Qt::white)};
        view.setPdfPreviewMode(true, pages);
        const QVector<QGraphicsPixmapItem *> items = view.pdfPageItems();
        QCOMPARE(items.size(), 3);
        QCOMPARE(items[0]->pos(), QPointF(0, 0));
        QCOMPARE(items[1]->pos(), QPointF(0, 3508 + gap));
        QCOMPARE(items[2]->pos(), QPointF(240, 2 * (3508 + gap)));
        QVERIFY(!view.sourceItem()->isVisible());
        QVERIFY(!view.dotBackgroundEnabled());
        // Mode switches while in PDF are recorded and change nothing shown.
        view.setPreviewMode(ZorImagePreview::EncodedPreview);
        QVERIFY(!view.encodedItem()->isVisible());
        view.setPdfPreviewMode(false);
        QVERIFY(view.encodedItem()->isVisible());
        QVERIFY(view.dotBackgroundEnabled());
    }

    void badgeOnlyForEncodedOrPdf()
    {
        ZorImagePreview view;
        view.showEncodingAnimation();
        QVERIFY(!view.isEncodingAnimationVisible());
        view.setPreviewMode(ZorImagePreview::EncodedPreview);
        view.showEncodingAnimation();
        QVERIFY(view.isEncodingAnimationVisible());
        const int angle = view.loadingItem()->angle();
        view.loadingItem()->onAnimationUpdate();
        QCOMPARE(view.loadingItem()->angle(), (angle + 348) % 360);
        view.hideEncodingAnimation();
        QVERIFY(!view.isEncodingAnimationVisible());
    }

    void transparency_data()
    {
        QTest::addColumn<QImage>("image");
        QTest::addColumn<bool>("transparent");
        QImage rgbZero(4, 4, QImage::Format_RGB32);
        rgbZero.fill(0); // would read as transparent were it ARGB
        QImage oneAlpha = filled(QSize(4, 4), QColor(10, 20, 30), QImage::Format_ARGB32);
        oneAlpha.setPixelColor(2, 3, QColor(10, 20, 30, 254));
        QTest::newRow("no alpha channel") << rgbZero << false;
        QTest::newRow("opaque ARGB") << filled(QSize(4, 4), QColor(1, 2, 3), QImage::Format_ARGB32) << false;
        QTest::newRow("one pixel at 254") << oneAlpha << true;
    }
    void transparency()
    {
        QFETCH(QImage, image);
        QFETCH(bool, transparent);
        QCOMPARE(ZorImagePreview::isImageTransparent(image), transparent);
    }

    void statusBarText()
    {
        ZorSaveImageStatusBar bar;
        QCOMPARE(bar.zoomText(), QStringLiteral("Zoom: 100%"));
        QCOMPARE(bar.resolutionText(), QString());
        bar.setOriginalResolution(QSize(1920, 1080));
        bar.setZoomLevel(42);
        QCOMPARE(bar.zoomText(), QStringLiteral("Zoom: 42%"));
        bar.setPreviewMode(ZorImagePreview::EncodedPreview);
        QCOMPARE(bar.resolutionText(), QStringLiteral("Original: 1920 x 1080")); // no output yet
        bar.setOutputResolution(QSize(960, 0));
        QCOMPARE(bar.resolutionText(), QStringLiteral("Original: 1920 x 1080")); // a zero side is missing
        bar.setOutputResolution(QSize(960, 540));
        QCOMPARE(bar.resolutionText(), QStringLiteral("Output: 960 x 540"));
        bar.setPreviewMode(ZorImagePreview::SourcePreview);
        QCOMPARE(bar.resolutionText(), QStringLiteral("Original: 1920 x 1080"));
    }

    void modeSwitchSignals()
    {
        qRegisterMetaType<ZorImagePreview::PreviewMode>();
        ZorImagePreviewMode mode;
        QSignalSpy spy(&mode, &ZorImagePreviewMode::previewModeChanged);
        mode.setPreviewMode(ZorImagePreview::EncodedPreview);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(mode.previewMode(), ZorImagePreview::EncodedPreview);
        mode.setPreviewMode(ZorImagePreview::EncodedPreview);
        QCOMPARE(spy.count(), 1);
    }
};

QTEST_MAIN(TestSaveImagePreview)
#include "test_saveimagepreview.moc"
