// The table window's size on a monitor of its own (a private X server of
// the size ZORBEL_TABLE_TEST_SCREEN names, so each CTest entry has its own
// screen): a short table beside a picture, and under a wide one. The window
// wants its whole grid and the picture at its own size where they fit, and
// shrinks the picture, never the grid, to the monitor's width.

#include "recognitionwindowframe.h"
#include "tablerectestsupport.h"
#include "zortablerecdialog.h"
#include "zortablerecexceltableview.h"

#include "zorprivatexvfb.h"

#include <zorbelicon.h>
#include <zorlocalstorage.h>
#include <zorwidgetutils.h>

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QImage picture(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(230, 236, 245));
    QPainter painter(&image);
    painter.setPen(QPen(QColor(40, 60, 90), 2));
    for (int x = 0; x < width; x += 40)
        painter.drawLine(x, 0, x, height);
    return image;
}

// The picture pane within bounds: the picture and 11 px of padding a side,
// scaled down to fit, never up.
QSize pane(const QSize &image, int maxWidth, int maxHeight, double ratio)
{
    const int pad = 2 * std::max(1, int(std::lround(11 * ratio)));
    const double scale =
        std::min({1.0, double(maxWidth - pad) / image.width(), double(maxHeight - pad) / image.height()});
    return QSize(pad + int(std::lround(image.width() * scale)), pad + int(std::lround(image.height() * scale)));
}

} // namespace

class TestTableRecSizeX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void firstSizeHoldsGridAndPicture_data();
    void firstSizeHoldsGridAndPicture();

private:
    QTemporaryDir m_dir;
};

void TestTableRecSizeX11::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    ZorbelIcon::Init();
}

void TestTableRecSizeX11::firstSizeHoldsGridAndPicture_data()
{
    QTest::addColumn<QSize>("image");
    QTest::addColumn<bool>("above");
    QTest::newRow("beside a 400x300 picture") << QSize(400, 300) << false;
    QTest::newRow("under a 1200x200 picture") << QSize(1200, 200) << true;
}

void TestTableRecSizeX11::firstSizeHoldsGridAndPicture()
{
    QFETCH(QSize, image);
    QFETCH(bool, above);
    const QString path = m_dir.filePath(QStringLiteral("table.xlsx"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(TableRecTest::workbook({{"Part", "Count", "Price"}, {"bolt", "12", "0.40"}, {"nut", "30", "0.10"}}));
    file.close();
    ZorTableRecDialogParam param;
    param.image = picture(image.width(), image.height());
    param.tableFilePath = path;
    param.recognize = false;
    ZorTableRecDialog dialog(param);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(kZorTestWaitMs)));
    RecognitionWindowFrame *frame = dialog.frame();
    ZOR_TRY_VERIFY(frame->contentPane()->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(RecognitionFrameMath::imageAbove(param.image), above);

    const QSize available = dialog.screen()->availableGeometry().size();
    const int hChrome = dialog.width() - frame->splitter()->width();
    const int vChrome = dialog.height() - frame->splitter()->height();
    const int handle = frame->splitter()->handleWidth();
    // The grid's natural size: its cells and headers (the frames have no
    // margins and the view no frame).
    const QTableView *view = dialog.tableView();
    const QHeaderView *columns = view->horizontalHeader(), *rows = view->verticalHeader();
    const double r = frame->pixelRatio();
    const QSize grid(std::max(int(std::lround(280 * r)), columns->length() + std::max(rows->sizeHint().width(), rows->width())),
                     std::max(int(std::lround(180 * r)), rows->length() + std::max(columns->sizeHint().height(), columns->height())));
    const int maxPaneW = available.width() - hChrome, maxPaneH = available.height() - vChrome;
    QSize expected;
    if (above) {
        const QSize picturePane = pane(image, maxPaneW, 536870911, r);
        QVERIFY(maxPaneH - handle >= grid.height() + picturePane.height());
        expected = QSize(hChrome + std::min(maxPaneW, picturePane.width()),
                         vChrome + grid.height() + handle + picturePane.height());
    } else {
        const QSize picturePane = pane(image, 536870911, maxPaneH, r);
        const int table = std::min(grid.width(), picturePane.width());
        QVERIFY(maxPaneW - handle >= picturePane.width() + table);
        expected = QSize(hChrome + handle + table + picturePane.width(),
                         vChrome + std::max(grid.height(), picturePane.height()));
    }
    TableRecTest::saveArtifact(&dialog, QStringLiteral("tablerec_size_%1_%2x%3.png")
                                            .arg(above ? "above" : "beside")
                                            .arg(available.width())
                                            .arg(available.height()));
    QCOMPARE(frame->contentDefaultSize(frame->pixelRatio()), expected);
    QVERIFY(QRect(QPoint(0, 0), available).contains(dialog.frameGeometry()));
}

int main(int argc, char **argv)
{
    ZorPrivateXvfb xvfb;
    const QByteArray screen = qgetenv("ZORBEL_TABLE_TEST_SCREEN");
    if (!screen.isEmpty()) {
        if (!xvfb.start((screen + "x24").constData()))
            return 1;
        qputenv("DISPLAY", xvfb.display);
    }
    QApplication app(argc, argv);
    TestTableRecSizeX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tablerec_size_x11.moc"
