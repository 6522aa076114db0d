// Pictures of the desk bar's windows, light and dark, with and without a
// compositor, for a person to look at (run at QT_FONT_DPI 96 and 192).

#include "desktopbarsetup.h"
#include "edittoolballactionsdialog.h"
#include "toolball.h"
#include "toolballdropzone.h"
#include "toolballmenu.h"
#include "toolballmorepanel.h"
#include "zordesktopbar.h"
#include "zordesktopbarcloseconfirmdialog.h"

#include "confstorage.h"
#include "zorbelicon.h"
#include "zorcompositor.h"
#include "zorlocalstorage.h"
#include "zorlookcheck.h"
#include "zorpixelratio.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

class TestDeskBarRenders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void renders_data();
    void renders();

private:
    void save(QWidget *window, const QString &name);
    QString m_suffix;
    QTemporaryDir m_dir;
};

void TestDeskBarRenders::initTestCase()
{
    ZorbelIcon::Init();
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    initDesktopBarConfig();
    ZorDesktopBar::setTrackSink([](const QString &, const QJsonObject &) {});
}

void TestDeskBarRenders::cleanup()
{
    QPointer<QObject> bar = ZorDesktopBar::getInstance();
    ZorDesktopBar::destroy();
    ZOR_TRY_VERIFY(!bar);
    ZorSetCompositorOverride(-1);
}

void TestDeskBarRenders::save(QWidget *window, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(folder);
    const QPixmap shot = window->grab();
    QImage picture(shot.size(), QImage::Format_ARGB32);
    picture.setDevicePixelRatio(shot.devicePixelRatio());
    // A striped backdrop shows what is translucent.
    QPainter painter(&picture);
    for (int y = 0; y < picture.height(); y += 8)
        painter.fillRect(0, y, picture.width(), 8, (y / 8) % 2 ? QColor(120, 160, 200) : QColor(200, 170, 120));
    // Without a compositor X shows only the window's mask.
    if (!window->mask().isEmpty())
        painter.setClipRegion(window->mask());
    painter.drawPixmap(0, 0, shot);
    painter.end();
    QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("deskbar-%1-%2.png").arg(name, m_suffix))));
}

void TestDeskBarRenders::renders_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<bool>("composited");
    QTest::newRow("light") << int(ZorStyleTheme::Light) << true;
    QTest::newRow("dark") << int(ZorStyleTheme::Dark) << true;
    QTest::newRow("light-nocomp") << int(ZorStyleTheme::Light) << false;
    QTest::newRow("dark-nocomp") << int(ZorStyleTheme::Dark) << false;
}

void TestDeskBarRenders::renders()
{
    QFETCH(int, theme);
    QFETCH(bool, composited);
    ZorSetCompositorOverride(composited ? 1 : 0);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    const int r = qRound(getPixelRatio());
    m_suffix = QStringLiteral("%1-r%2%3")
                   .arg(theme == ZorStyleTheme::Light ? "light" : "dark")
                   .arg(r)
                   .arg(composited ? "" : "-nocomp");

    createDesktopBar();
    ZorDesktopBar *bar = ZorDesktopBar::getInstance();
    ToolBall *ball = bar->ball();
    ToolBallMenu *menu = bar->menu();
    QVERIFY(ball->isVisible());
    save(ball, QStringLiteral("ball"));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(ball, &enter);
    // Grown and opaque: the hover's animations at their ends.
    ZOR_TRY_VERIFY(qFuzzyCompare(ball->property("scale").toDouble(), 1.1)
                   && qFuzzyCompare(ball->property("opacity").toDouble(), 1.0));
    save(ball, QStringLiteral("ball-hover"));

    menu->showMenu();
    // Opened: its expansion at the end.
    ZOR_TRY_VERIFY(qFuzzyCompare(menu->property("expandProgress").toDouble(), 1.0));
    save(menu, QStringLiteral("menu"));
    menu->showMorePanel();
    QVERIFY(menu->isMorePanelVisible());
    save(menu->morePanel(), QStringLiteral("more"));
    menu->hideMenu();

    ball->dropZone()->showOverBall(ball->geometry(), ball->getBallVisualGlobalRect(), ball->pixelRatio());
    save(ball->dropZone(), QStringLiteral("dropzone-ball"));
    ball->dropZone()->hideZone();

    bar->setToolBallDisplayMode(ZorDesktopBar::Toolbar);
    QVERIFY(menu->isToolbarMode());
    QApplication::sendEvent(menu, &enter);
    save(menu, QStringLiteral("toolbar"));
    menu->dropZone()->showOverToolbar(menu->getToolbarContentGlobalRect(), int(12 * menu->pixelRatio()),
                                      menu->pixelRatio());
    save(menu->dropZone(), QStringLiteral("dropzone-toolbar"));
    menu->dropZone()->hideZone();
    bar->setToolBallDisplayMode(ZorDesktopBar::Ball);

    // The buttons' customising dialog: its main button reads against its own
    // background before it is hovered.
    {
        QList<ZorDesktopBar::ActionInfo> actions = bar->actions();
        QString shown = actions.isEmpty() ? QString() : actions.first().key;
        QString more;
        QString hidden;
        EditToolBallActionsDialog dialog(&actions, &shown, &more, &hidden);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(&dialog, QStringLiteral("customize-dialog"));
        auto *confirm = dialog.findChild<QPushButton *>(QStringLiteral("BtnConfirm"));
        QVERIFY(confirm);
        QVERIFY(!confirm->underMouse());
        const QImage button = confirm->grab().toImage();
        const QColor face = button.pixelColor(button.width() / 2, qMax(2, int(3 * getPixelRatio())));
        const QColor text = ZorLookCheck::mostDistinct(button, face);
        // White on the theme's main colour, the look of every main button:
        // 3.4:1 on the default blue.
        QVERIFY2(ZorLookCheck::contrast(text, face) >= 3.0, qPrintable(QStringLiteral("confirm button: text %1 on %2, contrast %3")
                                                             .arg(text.name(), face.name())
                                                             .arg(ZorLookCheck::contrast(text, face), 0, 'f', 2)));
        dialog.reject();
    }

    for (auto mode : {ZorDesktopBarCloseConfirmDialog::CloseConfirm, ZorDesktopBarCloseConfirmDialog::UpgradePrompt}) {
        ZorDesktopBarCloseConfirmDialog dialog(getPixelRatio(), mode);
        dialog.showDialog(QRect());
        save(&dialog, mode == ZorDesktopBarCloseConfirmDialog::CloseConfirm ? QStringLiteral("close-dialog")
                                                                            : QStringLiteral("upgrade-dialog"));
        dialog.reject();
    }
}

QTEST_MAIN(TestDeskBarRenders)
#include "test_deskbar_renders.moc"
