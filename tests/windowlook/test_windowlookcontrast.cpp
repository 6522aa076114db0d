// The look tests' text contrast measure on a scroll area's rows: a row the
// viewport shows is measured, however much of it is cut, once its text's
// line is in view; a sliver whose text lies beyond the edge is not.

#include "zorartifactpng.h"
#include "zorwindowlook_x11.h"

#include <QDir>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

class TestWindowLookContrast : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rowsOfAScrollArea_data();
    void rowsOfAScrollArea();
};

void TestWindowLookContrast::rowsOfAScrollArea_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("scrolled");
    QTest::addColumn<QString>("textColour");
    QTest::addColumn<bool>("faulty");
    // The viewport is 200 lines high; each row 40.
    QTest::newRow("wholly shown, legible") << 20 << 0 << "#000000" << false;
    QTest::newRow("wholly shown, its back's colour") << 20 << 0 << "#ffffff" << true;
    QTest::newRow("below the edge but a sliver, legible") << 194 << 0 << "#000000" << false;
    QTest::newRow("above the edge but a sliver, legible") << 0 << 34 << "#000000" << false;
    QTest::newRow("cut below, its line in view, its back's colour") << 175 << 0 << "#ffffff" << true;
    QTest::newRow("cut above, its line in view, its back's colour") << 0 << 15 << "#ffffff" << true;
}

void TestWindowLookContrast::rowsOfAScrollArea()
{
    QFETCH(int, top);
    QFETCH(int, scrolled);
    QFETCH(QString, textColour);
    QFETCH(bool, faulty);
    QWidget window;
    window.resize(300, 200);
    auto *area = new QScrollArea(&window);
    area->setFrameShape(QFrame::NoFrame);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setGeometry(0, 0, 300, 200);
    auto *content = new QWidget;
    content->setFixedSize(300, 600);
    content->setStyleSheet(QStringLiteral("background: #ffffff;"));
    auto *label = new QLabel(QStringLiteral("Enable/Disable Mark Reoperate"), content);
    label->setStyleSheet(QStringLiteral("color: %1; background: #ffffff;").arg(textColour));
    label->setGeometry(10, top, 280, 40);
    area->setWidget(content);
    window.show();
    area->verticalScrollBar()->setValue(scrolled);
    QCOMPARE(area->verticalScrollBar()->value(), scrolled);
    const QImage shown = window.grab().toImage();
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(artifacts);
    QString name = QString::fromLatin1(QTest::currentDataTag());
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
    QVERIFY(zorSaveArtifactPng(shown, QDir(artifacts).filePath(QStringLiteral("windowlookcontrast-%1.png").arg(name))));
    const QStringList faults = zorContrastFaults(&window, shown);
    QVERIFY2(faults.isEmpty() != faulty, qPrintable(faulty ? QStringLiteral("no fault found")
                                                           : faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestWindowLookContrast)
#include "test_windowlookcontrast.moc"
