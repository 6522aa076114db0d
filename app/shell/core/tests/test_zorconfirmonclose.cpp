#include "zorconfirmonclose.h"
#include "zorshellsettings.h"

#include "zormsgbox.h"

#include <QApplication>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

class TestZorConfirmOnClose : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void quietAfterClose();
    void oneAtATime();

private:
    // Answers the box once it runs: ticks "Don't ask again" when asked,
    // then clicks Yes or No. Counts the boxes it saw.
    void answerNextBox(bool yes, bool tick, std::function<void()> whileShowing = nullptr);

    QTemporaryDir m_dir;
    qint64 m_now = 1000000;
    int m_boxesSeen = 0;
    bool m_checkBoxShown = false;
    int m_flags = 0;
    bool m_confirmPin = true;
};

void TestZorConfirmOnClose::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    ConfStorage *store = ConfStorage::instance();
    store->addConf(QStringLiteral("Pin.ConfirmationFlags"), &m_flags);
    store->addConf(QStringLiteral("Pin.ConfirmClose"), &m_confirmPin);
    store->mLocalSaveFile = m_dir.filePath(QStringLiteral("ZorbelConfig.json"));
    setConfirmOnCloseClock([this] { return m_now; });
}

void TestZorConfirmOnClose::init()
{
    m_now += 1000;
    m_boxesSeen = 0;
    m_checkBoxShown = false;
}

void TestZorConfirmOnClose::answerNextBox(bool yes, bool tick, std::function<void()> whileShowing)
{
    auto *poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [=] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<ZorMsgBox *>(widget);
            if (!box || !box->isVisible())
                continue;
            poll->deleteLater();
            poll->stop();
            ++m_boxesSeen;
            for (QWidget *child : box->findChildren<QWidget *>()) {
                if (child->inherits("QCheckBox") && child->isVisibleTo(box))
                    m_checkBoxShown = true;
            }
            if (whileShowing)
                whileShowing();
            box->setNotAskAgainChecked(tick);
            box->button(yes ? ZorMsgBox::Confirm : ZorMsgBox::Cancel)->click();
            return;
        }
    });
    poll->start(10);
}

void TestZorConfirmOnClose::answers_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("flagsBefore");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("boxes");
    QTest::addColumn<int>("flagsAfter");
    QTest::newRow("mask 4 on 5, yes, ticked") << "Pin.ConfirmationFlags" << 4 << 5 << true << true << true << 1 << 1;
    QTest::newRow("mask 4 on 5, no, ticked") << "Pin.ConfirmationFlags" << 4 << 5 << false << true << false << 1 << 5;
    QTest::newRow("mask 4 on 5, yes") << "Pin.ConfirmationFlags" << 4 << 5 << true << false << true << 1 << 5;
    QTest::newRow("mask 4 on 1: not asked") << "Pin.ConfirmationFlags" << 4 << 1 << true << true << true << 0 << 1;
    QTest::newRow("no key, yes") << "" << 0 << 5 << true << true << true << 1 << 5;
    QTest::newRow("no key, no") << "" << 0 << 5 << false << false << false << 1 << 5;
}

void TestZorConfirmOnClose::answers()
{
    QFETCH(QString, key);
    QFETCH(int, mask);
    QFETCH(int, flagsBefore);
    QFETCH(bool, yes);
    QFETCH(bool, tick);
    QFETCH(bool, result);
    QFETCH(int, boxes);
    QFETCH(int, flagsAfter);
    m_flags = flagsBefore;
    if (boxes > 0)
        answerNextBox(yes, tick);
    QCOMPARE(ConfirmOnClose(nullptr, QStringLiteral("Close this pin?"), key, nullptr, true, mask), result);
    QCOMPARE(m_boxesSeen, boxes);
    QCOMPARE(m_flags, flagsAfter);
    QCOMPARE(m_checkBoxShown, boxes > 0 && !key.isEmpty());
}

void TestZorConfirmOnClose::quietAfterClose()
{
    m_confirmPin = true;
    answerNextBox(true, true);
    QVERIFY(ConfirmOnClose(nullptr, QStringLiteral("Close?"), QStringLiteral("Pin.ConfirmClose")));
    QVERIFY(!m_confirmPin); // remembered: a boolean setting without mask
    m_confirmPin = true;
    m_now += 199;
    QVERIFY(!ConfirmOnClose(nullptr, QStringLiteral("Close?"), QStringLiteral("Pin.ConfirmClose")));
    QCOMPARE(m_boxesSeen, 1);
    m_now += 1;
    answerNextBox(false, false);
    QVERIFY(!ConfirmOnClose(nullptr, QStringLiteral("Close?"), QStringLiteral("Pin.ConfirmClose")));
    QCOMPARE(m_boxesSeen, 2);
}

void TestZorConfirmOnClose::oneAtATime()
{
    bool nested = true;
    answerNextBox(true, false, [&nested] { nested = ConfirmOnClose(nullptr, QStringLiteral("Again?")); });
    QVERIFY(ConfirmOnClose(nullptr, QStringLiteral("Close?")));
    QVERIFY(!nested);
    QCOMPARE(m_boxesSeen, 1);
}

QTEST_MAIN(TestZorConfirmOnClose)
#include "test_zorconfirmonclose.moc"
