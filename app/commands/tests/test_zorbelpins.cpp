// The pin-wide commands over a pin manager that keeps plain widgets as pins.

#include "pinwindowroute.h"
#include "zorbel.h"
#include "zordialoganswer.h"
#include "zorsettings.h"
#include "zortranslatedialog.h"

#include "zorlocalstorage.h"
#include "zorpathformat.h"
#include "zortesttime.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

class FakeRoute : public PinWindowRoute
{
public:
    std::vector<std::unique_ptr<QWidget>> pins;
    QList<QWidget *> selected;
    QStringList calls;
    QList<QUrl> pinnedUrls;
    bool hidden = false;
    QMap<QWidget *, bool> penetration;
    QMap<QWidget *, int> modes;

    QWidget *add()
    {
        pins.push_back(std::make_unique<QWidget>());
        pins.back()->setGeometry(100 * int(pins.size()), 100, 80, 80);
        return pins.back().get();
    }
    QList<QWidget *> pinWindowList() const override
    {
        QList<QWidget *> list;
        for (const auto &pin : pins)
            list << pin.get();
        return list;
    }
    QWidget *LoadPinWindowFromMimeData(const QMimeData *data, bool *ok) override
    {
        const bool made = data && (data->hasUrls() || data->hasImage() || data->hasText());
        if (data && data->hasUrls())
            pinnedUrls = data->urls();
        if (ok)
            *ok = made;
        return made ? add() : nullptr;
    }
    QWidget *findPinWindowUnderPoint(const QPoint &pos) const override
    {
        for (const auto &pin : pins) {
            if (pin->geometry().contains(pos))
                return pin.get();
        }
        return nullptr;
    }
    void closeAllPinWindow() override { calls << "closeAll"; }
    void hideAllPinWindow(bool hide, const QList<QWidget *> &except) override
    {
        hidden = hide;
        calls << QStringLiteral("hide %1 except %2").arg(hide).arg(except.size());
    }
    bool isHideAllPinWindow() const override { return hidden; }
    QList<QWidget *> selectedWindows() const override { return selected; }
    bool getMousePenetration(QWidget *pin) const override { return penetration.value(pin); }
    void setMousePenetration(QWidget *pin, bool on) override { penetration[pin] = on; }
    int displayMode(QWidget *pin) const override { return modes.value(pin); }
    void setDisplayMode(QWidget *pin, int mode, const QPoint &) override
    {
        modes[pin] = mode;
        calls << QStringLiteral("mode %1").arg(mode);
    }
    // Each pin's picture is as wide as its place in the list plus one.
    QPixmap getExportPixmap(QWidget *pin) const override
    {
        int index = 0;
        while (index < int(pins.size()) && pins.at(index).get() != pin)
            ++index;
        QPixmap pixmap(index + 1, 4);
        pixmap.fill(Qt::blue);
        return pixmap;
    }
    void destoryPinNoConfirm(QWidget *) override { calls << "destroy"; }
    void translate(QWidget *, bool on) override { calls << QStringLiteral("translate %1").arg(on); }
};

} // namespace

class TestZorbelPins : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void confirmations_data();
    void confirmations();
    void standInHasNoPins();
    void pinFromFilesSkipsMissingFiles();
    void clipboardPinsOrWarns();
    void selectedFileNamesTheRoadThatWorks();
    void hideAllButSelected();
    void clickThroughToggle();
    void displayModeOfAllPins();
    void savedNamesCountInOrder();
    void translateClipboard();

private:
    QTemporaryDir m_dir;
    FakeRoute *m_route = nullptr;
    QList<ZorQuestion> m_asked;
    ZorAnswer m_answer;
};

void TestZorbelPins::initTestCase()
{
    LocalStorage.init(m_dir.filePath("LocalStorage.data"));
    Zorbel::instance()->setAsker([this](const ZorQuestion &question) {
        m_asked << question;
        return m_answer;
    });
}

void TestZorbelPins::init()
{
    m_route = new FakeRoute;
    PinWindowRoute::registerInstance(m_route);
    m_asked.clear();
    for (const char *key : {"CloseAllPinConfirm", "HideOrShowAllPinConfirm", "DestoryAllPinConfirm"})
        LocalStorage.remove(QLatin1String(key));
}

void TestZorbelPins::confirmations_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<bool>("stored");
    QTest::newRow("close, yes") << "closeAllPin" << "CloseAllPinConfirm" << true << false << QStringList{"closeAll"}
                                << false;
    QTest::newRow("close, cancel and tick") << "closeAllPin" << "CloseAllPinConfirm" << false << true << QStringList{}
                                            << true;
    QTest::newRow("hide, cancel and tick") << "hideOrShowAllPin" << "HideOrShowAllPinConfirm" << false << true
                                           << QStringList{} << true;
    QTest::newRow("hide, yes") << "hideOrShowAllPin" << "HideOrShowAllPinConfirm" << true << false
                               << QStringList{"hide 1 except 0"} << false;
    QTest::newRow("destroy, cancel and tick") << "destoryAllPin" << "DestoryAllPinConfirm" << false << true
                                              << QStringList{} << false;
    QTest::newRow("destroy, yes and tick") << "destoryAllPin" << "DestoryAllPinConfirm" << true << true
                                           << QStringList{"destroy", "destroy"} << true;
}

void TestZorbelPins::confirmations()
{
    QFETCH(QString, command);
    QFETCH(QString, key);
    QFETCH(bool, confirm);
    QFETCH(bool, tick);
    QFETCH(QStringList, calls);
    QFETCH(bool, stored);
    // Nothing to act on: no question.
    QVERIFY(QMetaObject::invokeMethod(Zorbel::instance(), command.toLatin1().constData()));
    QVERIFY(m_asked.isEmpty());

    m_route->add();
    m_route->add();
    m_answer = {confirm, tick};
    QVERIFY(QMetaObject::invokeMethod(Zorbel::instance(), command.toLatin1().constData()));
    QCOMPARE(m_asked.size(), 1);
    if (command == "closeAllPin")
        QCOMPARE(m_asked.first().message, QStringLiteral("Are you sure to close all 2 pin windows?"));
    QCOMPARE(m_route->calls, calls);
    QCOMPARE(LocalStorage.get(key, false).toBool(), stored);

    // A stored answer skips the question and goes on.
    if (stored) {
        m_route->calls.clear();
        QVERIFY(QMetaObject::invokeMethod(Zorbel::instance(), command.toLatin1().constData()));
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(!m_route->calls.isEmpty());
    }
}

void TestZorbelPins::standInHasNoPins()
{
    PinWindowRoute::release();
    PinWindowRoute *route = PinWindowRoute::instance();
    QVERIFY(route->pinWindowList().isEmpty());
    QVERIFY(!route->isHideAllPinWindow());
    QMimeData data;
    data.setText("x");
    bool ok = true;
    QTest::ignoreMessage(QtWarningMsg,
                         "[PinWindowRoute::LoadPinWindowFromMimeData] No pin manager registered, no pin created");
    QVERIFY(!route->LoadPinWindowFromMimeData(&data, &ok));
    QVERIFY(!ok);
    QVERIFY(!route->LoadPinWindowFromMimeData(&data)); // warned once
    QVERIFY(!Zorbel::instance()->restoreLastClosedPin());
}

void TestZorbelPins::pinFromFilesSkipsMissingFiles()
{
    const QString existing = m_dir.filePath("a.png");
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(!Zorbel::instance()->pinFromFiles({}));
    QVERIFY(!Zorbel::instance()->pinFromFiles({m_dir.filePath("missing.png")}));
    QVERIFY(m_route->pins.empty());
    QVERIFY(Zorbel::instance()->pinFromFiles({existing, m_dir.filePath("missing.png")}, "Test"));
    QCOMPARE(m_route->pinnedUrls, QList<QUrl>{QUrl::fromLocalFile(existing)});
}

void TestZorbelPins::clipboardPinsOrWarns()
{
    QApplication::clipboard()->clear();
    QCOMPARE(Zorbel::instance()->pinFromCilpBoard(), 1);
    QVERIFY(m_route->pins.empty());
    QApplication::clipboard()->setText("pinned text");
    QCOMPARE(Zorbel::instance()->pinFromClipBoard(), 1);
    QCOMPARE(int(m_route->pins.size()), 1);
}

// The file manager's selection cannot be read: the key says so and names the
// road that works, and leaves the clipboard as it was.
void TestZorbelPins::selectedFileNamesTheRoadThatWorks()
{
    QApplication::clipboard()->setText(QStringLiteral("the user's text"));
    QVERIFY(!Zorbel::instance()->pinSelectedFile());
    QVERIFY(m_route->pins.empty());
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("the user's text"));
    QString told;
    ZOR_TRY_VERIFY([&told] {
        for (QWidget *window : QApplication::topLevelWidgets()) {
            for (const QLabel *label : window->findChildren<QLabel *>()) {
                if (window->isVisible() && label->text().contains(QStringLiteral("Ctrl+C")))
                    told = label->text();
            }
        }
        return !told.isEmpty();
    }());
    QVERIFY2(told.contains(QStringLiteral("Super+2")), qPrintable(told));
}

void TestZorbelPins::hideAllButSelected()
{
    QWidget *first = m_route->add();
    m_route->add();
    Zorbel::instance()->hideOrShowPinsExceptSelected(); // nothing selected, no pin active: a toast only
    QVERIFY(m_route->calls.isEmpty());
    m_route->selected = {first, new QWidget(first)}; // a selection outside the list is ignored
    Zorbel::instance()->hideOrShowPinsExceptSelected();
    QCOMPARE(m_route->calls, QStringList{"hide 1 except 1"});
    QVERIFY(Zorbel::instance()->isAllPinHide());
    Zorbel::instance()->hideOrShowPinsExceptSelected();
    QCOMPARE(m_route->calls.last(), QStringLiteral("hide 0 except 0"));
}

void TestZorbelPins::clickThroughToggle()
{
    QWidget *first = m_route->add();
    QWidget *second = m_route->add();
    m_route->penetration[second] = true;
    QCursor::setPos(first->geometry().center());
    if (QCursor::pos() != first->geometry().center())
        QSKIP("The cursor cannot be placed on this platform");
    Zorbel::instance()->trigMousePenetration();
    QVERIFY(m_route->penetration[first]);
    QCursor::setPos(5, 5);
    Zorbel::instance()->trigMousePenetration();
    QVERIFY(!m_route->penetration[first]);
    QVERIFY(!m_route->penetration[second]);
}

void TestZorbelPins::displayModeOfAllPins()
{
    QWidget *thumbnail = m_route->add();
    m_route->add();
    m_route->modes[thumbnail] = 1;
    Zorbel::instance()->setAllPinToRoiMode();
    QCOMPARE(m_route->calls, QStringList{"mode 1"});
    Zorbel::instance()->unsetAllPinToRoiMode();
    QCOMPARE(m_route->calls, (QStringList{"mode 1", "mode 0", "mode 0"}));
}

void TestZorbelPins::savedNamesCountInOrder()
{
    for (int i = 0; i < 3; ++i)
        m_route->add();
    QTemporaryDir parent;
    // A folder whose name looks like template fields is taken as it is.
    const QString folder = parent.filePath(QStringLiteral("pins $HH$ %title%"));
    QVERIFY(QDir().mkpath(folder));
    gSet.saveManualSave = QStringLiteral("Shot_$yyyy-MM-dd_HH-mm-ss$.jpg");
    ZorPathFormatDetail::setClockForTests([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    Zorbel::instance()->saveAllPinImageTo(folder);
    // The dialog-save name as PNG; pins saved in the same second count up
    // in the manager's order.
    const QStringList expected{QStringLiteral("Shot_2026-03-04_05-06-07.png"),
                               QStringLiteral("Shot_2026-03-04_05-06-07_1.png"),
                               QStringLiteral("Shot_2026-03-04_05-06-07_2.png")};
    for (int i = 0; i < expected.size(); ++i) {
        const QImage saved(QDir(folder).filePath(expected.at(i)));
        QCOMPARE(saved.width(), i + 1);
    }
    // Saving again overwrites nothing.
    Zorbel::instance()->saveAllPinImageTo(folder);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 6);
    ZorPathFormatDetail::setClockForTests({});
    gSet.saveManualSave.clear();
}

void TestZorbelPins::translateClipboard()
{
    qApp->setProperty("AppLanguage", "de-de");
    gSet.systemTranslateLanguage = "follow_software";
    gSet.systemFallbackLanguage = "en-us";
    gSet.systemTranslationMode = 1;

    // "Image to Text" opens the translation window on the text, with the
    // application language for "follow_software".
    QApplication::clipboard()->setText("Hallo");
    QVERIFY(Zorbel::instance()->translateClipboard());
    ZorTranslateDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<ZorTranslateDialog *>(widget))
            dialog = found;
    }
    QVERIFY(dialog);
    QCOMPARE(dialog->targetLanguage(), QStringLiteral("de-de"));
    QCOMPARE(dialog->fallbackLanguage(), QStringLiteral("en-us"));
    QVERIFY(dialog->translationJson().value("sourceText").toString() == QStringLiteral("Hallo"));
    QPointer<ZorTranslateDialog> guard(dialog);
    dialog->close();
    ZOR_TRY_VERIFY(!guard);

    // Too wide: the user is told and nothing opens.
    QApplication::clipboard()->setImage(QImage(9000, 10, QImage::Format_RGB32));
    zorAnswerNextDialog([](QDialog *box) { box->close(); });
    QVERIFY(!Zorbel::instance()->translateClipboard());

    // An image that fits opens the window in image mode.
    QImage picture(200, 40, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QApplication::clipboard()->setImage(picture);
    QVERIFY(Zorbel::instance()->translateClipboard());
    ZorTranslateDialog *imageDialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<ZorTranslateDialog *>(widget))
            imageDialog = found;
    }
    QVERIFY(imageDialog);
    QVERIFY(imageDialog->isImageMode());
    QPointer<ZorTranslateDialog> imageGuard(imageDialog);
    imageDialog->close();
    ZOR_TRY_VERIFY(!imageGuard);

    // "Image to Image": the clipboard becomes a pin with its translation.
    gSet.systemTranslationMode = 2;
    QImage image(300, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QApplication::clipboard()->setImage(image);
    QVERIFY(Zorbel::instance()->translateClipboard());
    QCOMPARE(m_route->calls, QStringList{"translate 1"});
    QApplication::clipboard()->clear();
    QVERIFY(!Zorbel::instance()->translateClipboard());
    gSet.systemTranslationMode = 1;
    gSet.systemTranslateLanguage = "follow_software";
}

QTEST_MAIN(TestZorbelPins)
#include "test_zorbelpins.moc"
