#include "zorflatbutton.h"
#include "zorpermissiondialog.h"
#include "zorwidgettest.h"
#include "zorwindowlevel.h"
#include "zortesttime.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QDir>
#include <QSignalSpy>

using P = ZorPermissionDialog;

namespace {

// Fake platform answers: a status per kind, a clock the test moves and a
// capture guard it switches.
struct FakePlatform
{
    QMap<int, int> status;
    QList<QPair<int, bool>> calls;
    qint64 now = 100000;
    bool guard = true;
    QList<int> opened;
    bool settingsFound = true;

    FakePlatform()
    {
        P::Sources s;
        s.status = [this](int kind, bool prompt) {
            calls.append({kind, prompt});
            return status.value(kind, 2);
        };
        s.clock = [this] { return now; };
        s.guardAvailable = [this] { return guard; };
        s.openSettings = [this](int kind) {
            opened.append(kind);
            return settingsFound;
        };
        P::setSources(s);
    }
    ~FakePlatform() { P::resetSources(); }
};

void saveRender(QWidget *widget, const QString &name)
{
    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    widget->grab().save(QDir(folder).filePath(name));
}

// The object names of the right panel's widgets, top to bottom.
QStringList cardTitles(const P &dialog)
{
    QStringList titles;
    QLayout *layout = dialog.cardsLayout();
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        if (!w)
            continue;
        if (w->objectName() == "permissionOtherDivider")
            titles << "--";
        else if (auto *title = w->findChild<QLabel *>("permissionCardTitle"))
            titles << title->text();
    }
    return titles;
}

} // namespace

class TestZorPermissionDialog : public QObject
{
    Q_OBJECT
private slots:
    void orderAndDedupe();
    void cardsDividerOthers();
    void acceptsWhenRequestedGranted();
    void recheckAtMostOncePerSecond();
    void guardUnavailableChangesNothing();
    void accessibilitySettingsPromptsThenRechecks();
    void settingsButtons_data();
    void settingsButtons();
    void restoresAutoRaisingWhenDestroyed();
    void textsAndPictures();
    void checkWithDialogSkipsWhenGranted();
    void descriptionsGetTheirHeight();
};

void TestZorPermissionDialog::orderAndDedupe()
{
    const QList<P::PermissionType> ordered =
        P::BuildOrderedPermissionTypes({P::ScreenRecording, P::ScreenRecording, P::Accessibility});
    QCOMPARE(ordered, (QList<P::PermissionType>{P::ScreenRecording, P::Accessibility, P::Microphone, P::Camera}));
    const QList<P::PermissionType> camera = P::BuildOrderedPermissionTypes({P::Camera});
    QCOMPARE(camera, (QList<P::PermissionType>{P::Camera, P::ScreenRecording, P::Accessibility, P::Microphone}));
    QCOMPARE(P::BuildPermissionItems({P::Microphone}, "x").first().title, QString("Microphone"));
}

void TestZorPermissionDialog::cardsDividerOthers()
{
    FakePlatform platform;
    P dialog({P::ScreenRecording, P::ScreenRecording, P::Accessibility}, "Screenshot");
    dialog.show();
    ZOR_TRY_COMPARE(platform.calls.size(), 4);
    QCOMPARE(cardTitles(dialog), (QStringList{"Screen Recording & System Audio", "Accessibility", "--", "Microphone",
                                              "Camera"}));
    QCOMPARE(dialog.pathPermissionLabel()->text(), QString("Screen Recording & System Audio"));
    // Granting one permission rebuilds the cards without it.
    platform.status[P::ScreenRecording] = 3;
    platform.now += 1000;
    dialog.onRecheckPermissions();
    QCOMPARE(cardTitles(dialog), (QStringList{"Accessibility", "--", "Microphone", "Camera"}));
    QCOMPARE(dialog.pathPermissionLabel()->text(), QString("Accessibility"));
    QVERIFY(dialog.isVisible());
}

void TestZorPermissionDialog::acceptsWhenRequestedGranted()
{
    FakePlatform platform;
    platform.status = {{P::ScreenRecording, 3}, {P::Accessibility, 3}, {P::Camera, 3}};
    P dialog({P::Camera}, "Camera");
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    ZOR_TRY_COMPARE(accepted.count(), 1);
}

void TestZorPermissionDialog::recheckAtMostOncePerSecond()
{
    FakePlatform platform;
    P dialog({P::ScreenRecording}, "Screenshot");
    dialog.show();
    ZOR_TRY_COMPARE(platform.calls.size(), 4);
    auto *again = dialog.findChild<ZorFlatButton *>();
    QVERIFY(again);
    platform.now += 400;
    dialog.onRecheckPermissions();
    platform.now += 500;
    dialog.onRecheckPermissions();
    QCOMPARE(platform.calls.size(), 4);
    platform.now += 100; // a full second after the first read
    dialog.onRecheckPermissions();
    QCOMPARE(platform.calls.size(), 8);
}

void TestZorPermissionDialog::guardUnavailableChangesNothing()
{
    FakePlatform platform;
    platform.guard = false;
    P dialog({P::ScreenRecording}, "Screenshot");
    const QStringList before = cardTitles(dialog);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog, zorTestCeiling(kZorTestWaitMs)));
    // A pause: no guard asks the platform once the dialog is up.
    zorTestPause(20);
    QCOMPARE(platform.calls.size(), 0);
    QCOMPARE(cardTitles(dialog), before);
}

void TestZorPermissionDialog::accessibilitySettingsPromptsThenRechecks()
{
    FakePlatform platform;
    P dialog({P::Accessibility}, "Screenshot");
    dialog.show();
    ZOR_TRY_COMPARE(platform.calls.size(), 4);
    platform.status[P::Accessibility] = 3; // switching the bus on worked
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.openPermissionSetting(P::Accessibility);
    QCOMPARE(platform.calls.at(4), qMakePair(int(P::Accessibility), true));
    QCOMPARE(platform.calls.size(), 9); // one prompt, then a full re-check at once
    ZOR_TRY_COMPARE(accepted.count(), 1);
}

void TestZorPermissionDialog::settingsButtons_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("hint");
    QTest::newRow("microphone panel") << int(P::Microphone) << true << QString();
    QTest::newRow("camera panel") << int(P::Camera) << true << QString();
    QTest::newRow("no sound settings") << int(P::Microphone) << false << "sound settings";
    QTest::newRow("no camera settings") << int(P::Camera) << false << "\"video\" group";
    QTest::newRow("no screen settings") << int(P::ScreenRecording) << false << "X11 (Xorg) session";
}

// A Settings button opens the desktop's panel; where the desktop has none,
// the dialog says where to look and stays as it is.
void TestZorPermissionDialog::settingsButtons()
{
    QFETCH(int, type);
    QFETCH(bool, found);
    QFETCH(QString, hint);
    FakePlatform platform;
    platform.settingsFound = found;
    P dialog({P::PermissionType(type)}, "Record");
    dialog.show();
    dialog.openPermissionSetting(P::PermissionType(type));
    QCOMPARE(platform.opened, QList<int>{type});
    QCOMPARE(dialog.settingsHintLabel()->isVisible(), !found);
    if (!found) {
        QVERIFY2(dialog.settingsHintLabel()->text().contains(hint), qPrintable(dialog.settingsHintLabel()->text()));
        QVERIFY(dialog.isVisible());
        saveRender(&dialog, QStringLiteral("permission-settings-hint-%1.png").arg(type));
    }
}

void TestZorPermissionDialog::restoresAutoRaisingWhenDestroyed()
{
    FakePlatform platform;
    setAutoDialogTopmost(true);
    {
        P dialog({P::Camera}, "Camera");
        QVERIFY(!isAutoDialogTopmost());
    }
    QVERIFY(isAutoDialogTopmost());
    setAutoDialogTopmost(false);
}

void TestZorPermissionDialog::textsAndPictures()
{
    FakePlatform platform;
    P dialog({P::ScreenRecording}, QString());
    QVERIFY(dialog.tipsLabel()->text().contains("「Screenshot」"));
    QCOMPARE(dialog.windowTitle(), QString("Zorbel Permission Manager"));
    QCOMPARE(P::pictureSuffix(1.0), QString("1x"));
    QCOMPARE(P::pictureSuffix(1.5), QString("1.5x"));
    QCOMPARE(P::pictureSuffix(1.75), QString("2x"));
    for (const char *name : {"MacSettingsMock1x", "MacSettingsMock1.5x", "MacSettingsMock2x", "Container1x",
                                "Container1.5x", "Container2x"})
        QVERIFY2(!QPixmap(QString(":/ZorWidget/ZorPermissionDialog/%1.png").arg(QLatin1String(name))).isNull(), name);
    QCOMPARE(QPixmap(":/ZorWidget/ZorPermissionDialog/MacSettingsMock1.5x.png").size(), QSize(557, 601));
}

void TestZorPermissionDialog::checkWithDialogSkipsWhenGranted()
{
    FakePlatform platform;
    platform.status = {{P::ScreenRecording, 3}, {P::Accessibility, 3}};
    QCOMPARE(P::checkPermissionStatusWithDialog({P::ScreenRecording, P::Accessibility, P::ScreenRecording}, "x"), 3);
    QCOMPARE(platform.calls.size(), 2);
}

// Every card's wrapped description gets the height its lines need. The
// test also runs at other font resolutions.
void TestZorPermissionDialog::descriptionsGetTheirHeight()
{
    FakePlatform platform;
    P dialog({P::Microphone}, "Screen Recording");
    dialog.show();
    ZOR_TRY_COMPARE(platform.calls.size(), 4);
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QList<QLabel *> descriptions = dialog.findChildren<QLabel *>("permissionCardDescription");
    QCOMPARE(descriptions.size(), 4);
    for (QLabel *description : descriptions) {
        const int need = description->heightForWidth(description->width());
        QVERIFY2(need <= description->height(), qPrintable(QStringLiteral("\"%1\" needs %2 px, has %3")
                                                                .arg(description->text().left(40))
                                                                .arg(need)
                                                                .arg(description->height())));
    }
}

ZOR_WIDGET_TEST_MAIN(TestZorPermissionDialog)
#include "test_zorpermissiondialog.moc"
