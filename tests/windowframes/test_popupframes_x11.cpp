// The program's pop-ups, float panels and small dialogs opened through their
// own classes on the real display (openbox, no compositor): pop-ups and
// panels must never be framed by the window manager; the dialogs that are
// meant to carry the window manager's title bar are listed as such.

#include "zorbelicon.h"
#include "zorcompositor.h"
#include "zorpopupopeners.h"
#include "zorwindowlook_x11.h"
#include "zorxcb_x11.h"
#include "zortesttime.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QtTest>

#include <functional>
#include <memory>

using namespace ZorPopupOpeners;

Q_DECLARE_METATYPE(Opener)
Q_DECLARE_METATYPE(Frame)

class TestPopupFramesX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void noWindowManagerFrame_data();
    void noWindowManagerFrame();
    void noBlackOutsideBody_data();
    void noBlackOutsideBody();

private:
    void saveRender(QWidget *window, const QString &name);

    std::unique_ptr<ZorXcbConnection> m_xcb;
    std::unique_ptr<QWidget> m_host;
    // A bar drawn inside a graphics view, as the capture window's tool bar is.
    std::unique_ptr<QGraphicsView> m_view;
    QWidget *m_viewBar = nullptr;
    QString m_artifacts;
};

void TestPopupFramesX11::initTestCase()
{
    m_xcb = std::make_unique<ZorXcbConnection>();
    QVERIFY(m_xcb->isValid());
    QVERIFY2(!ZorHasCompositor(), "these checks are about a display without a compositor");
    m_artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(m_artifacts);
}

void TestPopupFramesX11::init()
{
    // An ordinary framed window that hosts the controls which carry panels.
    m_host = std::make_unique<QWidget>();
    m_host->setWindowTitle(QStringLiteral("Host"));
    m_host->setGeometry(200, 200, 420, 120);
    new QHBoxLayout(m_host.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    m_view = std::make_unique<QGraphicsView>(new QGraphicsScene);
    m_view->scene()->setParent(m_view.get());
    m_view->setWindowTitle(QStringLiteral("View"));
    m_view->setGeometry(200, 400, 420, 160);
    m_viewBar = new QWidget;
    new QHBoxLayout(m_viewBar);
    m_viewBar->resize(400, 60);
    m_view->scene()->addWidget(m_viewBar);
    m_view->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
}

void TestPopupFramesX11::cleanup()
{
    m_host.reset();
    m_view.reset();
    m_viewBar = nullptr;
    QTest::qWait(50);
}

void TestPopupFramesX11::saveRender(QWidget *window, const QString &name)
{
    QString file = name;
    file.replace(QLatin1Char(' '), QLatin1Char('_'));
    const QPixmap shot = window->screen()->grabWindow(0, window->x() - 20, window->y() - 40, window->width() + 40,
                                                      window->height() + 60);
    shot.save(QDir(m_artifacts).filePath(QStringLiteral("popupframe_%1.png").arg(file)));
}

void TestPopupFramesX11::noWindowManagerFrame_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<Frame>("frame");
    QTest::addColumn<bool>("inView");

    // Each panel once in an ordinary window and once on a bar drawn inside a
    // graphics view, as the capture window's tool bar is.
    QVector<QPair<QString, Opener>> panels;
    panels.append({QStringLiteral("pen width panel"), Opener(penWidthPanel)});
    panels.append({QStringLiteral("more panel of an action bar"), Opener(actionBarMorePanel)});
    panels.append({QStringLiteral("panel attached to a label"), Opener([](QWidget *host) {
        auto *panel = new FloatPanel;
        panel->setCentralWidget(new QLabel(QStringLiteral("Panel")));
        return labelPanel(host, panel);
    })});
    panels.append({QStringLiteral("bubble menu"), Opener(bubbleMenu)});
    for (bool inView : {false, true}) {
        for (const auto &panel : qAsConst(panels)) {
            const QString name = inView ? panel.first + QStringLiteral(" in a graphics view") : panel.first;
            QTest::newRow(qPrintable(name)) << panel.second << Frame::None << inView;
        }
    }
    // Ordinary dialogs with a window title and no title bar of their own:
    // the window manager's frame is how they are moved and closed.
    QTest::newRow("comment text dialog") << Opener(commentTextDialog) << Frame::Framed << false;
    QTest::newRow("watermark text dialog") << Opener(watermarkTextDialog) << Frame::Framed << false;
    QTest::newRow("QR code dialog") << Opener(qrCodeDialog) << Frame::Framed << false;
    QTest::newRow("language pack dialog") << Opener(languagePackDialog) << Frame::Framed << false;
}

void TestPopupFramesX11::noWindowManagerFrame()
{
    QFETCH(Opener, open);
    QFETCH(Frame, frame);
    QFETCH(bool, inView);
    const Opened opened = open(inView ? m_viewBar : m_host.get());
    QPointer<QWidget> window = opened.window;
    QVERIFY(window);
    ZOR_TRY_VERIFY(window->isVisible());
    QTest::qWait(100);
    saveRender(inView ? static_cast<QWidget *>(m_view.get()) : window.data(),
               QString::fromLatin1(QTest::currentDataTag()));
    // A window that a graphics view took in is drawn inside the view with a
    // title bar and resize edges of its own.
    QVERIFY2(!window->graphicsProxyWidget(), "taken into the graphics view instead of showing as a window of its own");
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const auto id = xcb_window_t(window->windowHandle()->winId());
    xcb_connection_t *c = m_xcb->get();
    if (!zorFrameSeen(c, id).overrideRedirect)
        ZOR_TRY_COMPARE(zorFrameSeen(c, id).extents.size(), 4);
    const ZorFrameSeen seen = zorFrameSeen(c, id);
    const bool noFrame = seen.frameless();
    const bool unmanaged = seen.overrideRedirect;
    if (frame == Frame::None)
        QVERIFY2(noFrame, qPrintable(seen.describe()));
    else
        QVERIFY2(!unmanaged, qPrintable(seen.describe()));
    opened.close();
}

void TestPopupFramesX11::noBlackOutsideBody_data()
{
    QTest::addColumn<Opener>("open");
    QTest::addColumn<QString>("knownFault");
    QTest::newRow("styled drop-down list") << Opener(styledDropDown) << QString();
    QTest::newRow("drop-down given the style-sheet look") << Opener(styleSheetDropDown) << QString();
    QTest::newRow("formula copy menu") << Opener(formulaCopyMenu) << QString();
}

// Every pixel of the window's area shows either what was there before it
// opened (cut away) or what the window paints: a pixel the window leaves
// transparent must show what is behind, not black, and the body inside its
// rim must not be cut away.
void TestPopupFramesX11::noBlackOutsideBody()
{
    QFETCH(Opener, open);
    QScreen *screen = m_host->screen();
    const QImage before = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    const Opened opened = open(m_host.get());
    QPointer<QWidget> window = opened.window;
    QVERIFY(window);
    ZOR_TRY_VERIFY(window->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::qWait(300);
    // Where the X server has the window, which is what the screen shows.
    const QRect area = zorServerGeometry(m_xcb->get(), m_xcb->root(), window);
    QVERIFY(!area.isEmpty());
    const QImage shown = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32);
    const QImage behind = before.copy(area);
    // What the window paints, alone, on transparency.
    QImage painted(area.size(), QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    // A masked window renders only its mask, placing the mask's corner at
    // the given point.
    const QRegion kept = window->mask().isEmpty() ? QRegion() : QRegion(window->rect()) & window->mask();
    window->render(&painted, kept.boundingRect().topLeft(), QRegion(), QWidget::DrawChildren);
    QString file = QString::fromLatin1(QTest::currentDataTag());
    file.replace(QLatin1Char(' '), QLatin1Char('_'));
    shown.save(QDir(m_artifacts).filePath(QStringLiteral("popupshape_%1_screen.png").arg(file)));
    painted.save(QDir(m_artifacts).filePath(QStringLiteral("popupshape_%1_painted.png").arg(file)));
    const ZorBodyCut cut = zorBodyCut(shown, behind, painted);
    opened.close();
    // Faults of the kind still open, each with its reason.
    QFETCH(QString, knownFault);
    const QByteArray reason = knownFault.toUtf8();
    if (!reason.isEmpty())
        QEXPECT_FAIL("", reason.constData(), Continue);
    QVERIFY2(cut.black == 0, qPrintable(QStringLiteral("%1 pixels left transparent show black").arg(cut.black)));
    QVERIFY2(cut.cut == 0, qPrintable(QStringLiteral("%1 of the body's edge middles and centre are cut away").arg(cut.cut)));
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    TestPopupFramesX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_popupframes_x11.moc"
