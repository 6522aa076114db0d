// The onboarding window on a real X display under a window manager: shown and
// activated, it becomes the active window and holds one shortcut field.

#include "tutorialwindow.h"
#include "zorlocalstorage.h"
#include "zw2shortcutinput.h"
#include "zortesttime.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The root's _NET_ACTIVE_WINDOW as the window manager keeps it.
WId activeWindow()
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    if (!xprop.waitForFinished(zorTestCeiling(5000)))
        return 0;
    const QString text = QString::fromLatin1(xprop.readAllStandardOutput());
    const int hash = text.indexOf(QLatin1Char('#'));
    return hash < 0 ? 0 : WId(text.mid(hash + 1).trimmed().toULongLong(nullptr, 16));
}

} // namespace

class TestTutorialWindowX11 : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    }

    void becomesTheActiveWindow()
    {
        // Another window has the focus first.
        QWidget other;
        other.resize(200, 100);
        other.show();
        other.activateWindow();
        ZOR_TRY_COMPARE_WITH_TIMEOUT(activeWindow(), other.winId(), 15000);

        std::unique_ptr<ZorTutorial::OnboardingWindow> window(ZorTutorial::OnboardingWindow::create());
        QVERIFY(window);
        QCOMPARE(window->findChildren<ZorWidget2::ShortcutInput *>().size(), 1);
        window->showAndActivate();
        ZOR_TRY_COMPARE_WITH_TIMEOUT(activeWindow(), window->winId(), 15000);
        ZOR_TRY_VERIFY(window->isActiveWindow());
    }
};

QTEST_MAIN(TestTutorialWindowX11)
#include "test_tutorialwindow_x11.moc"
