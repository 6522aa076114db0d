#include "zorcolorformat.h"

#include <QtTest>

class TestZorColorFormat : public QObject
{
    Q_OBJECT
private slots:
    void codes_data();
    void codes();
    void templates_data();
    void templates();
};

void TestZorColorFormat::codes_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // Reference values worked out by hand or with the published formulas,
    // not with this library.
    const QColor blue(51, 136, 255);
    const QColor red(255, 0, 0);
    QTest::newRow("Re") << blue << "%Re" << "51";
    QTest::newRow("Gr") << blue << "%Gr" << "136";
    QTest::newRow("Bl") << blue << "%Bl" << "255";
    QTest::newRow("Al") << QColor(1, 2, 3, 128) << "%Al" << "128";
    QTest::newRow("Cy") << blue << "%Cy" << "80";
    QTest::newRow("Ma") << blue << "%Ma" << "47";
    QTest::newRow("Ye") << blue << "%Ye" << "0";
    QTest::newRow("Bk") << blue << "%Bk" << "0";
    QTest::newRow("Hu") << blue << "%Hu" << "215";
    QTest::newRow("Hn") << blue << "%Hn" << "C58";
    QTest::newRow("Hn at 90") << QColor(128, 255, 0) << "%Hn" << "Y50";
    QTest::newRow("Sb") << blue << "%Sb" << "80";
    QTest::newRow("Va") << blue << "%Va" << "100";
    QTest::newRow("Br") << blue << "%Br" << "100";
    QTest::newRow("Sl") << blue << "%Sl" << "100";
    QTest::newRow("Ll") << blue << "%Ll" << "60";
    QTest::newRow("Li") << blue << "%Li" << "60";
    QTest::newRow("Si") << blue << "%Si" << "65";
    QTest::newRow("In") << blue << "%In" << "58";
    QTest::newRow("Wh") << blue << "%Wh" << "20";
    QTest::newRow("Bn") << blue << "%Bn" << "0";
    QTest::newRow("Lc red") << red << "%Lc" << "53.24";
    QTest::newRow("Ca red") << red << "%Ca" << "80.09";
    QTest::newRow("Cb red") << red << "%Cb" << "67.20";
    QTest::newRow("Lo red") << red << "%Lo" << "62.80";
    QTest::newRow("Oa red") << red << "%Oa" << "0.22";
    QTest::newRow("Ob red") << red << "%Ob" << "0.13";
    QTest::newRow("Oc red") << red << "%Oc" << "0.26";
    QTest::newRow("Oh red") << red << "%Oh" << "29";
    QTest::newRow("Oh blue") << blue << "%Oh" << "258";
    QTest::newRow("Xv red") << red << "%Xv" << "41.25";
    QTest::newRow("Yv red") << red << "%Yv" << "21.27";
    QTest::newRow("Zv red") << red << "%Zv" << "1.93";
    QTest::newRow("Cb blue") << blue << "%Cb" << "-66.25";
    QTest::newRow("Dr") << QColor(1, 2, 3) << "%Dr" << "66051";
    QTest::newRow("Dv") << QColor(1, 2, 3) << "%Dv" << "197121";
    QTest::newRow("Na named") << QColor(Qt::black) << "%Na" << "black";
    QTest::newRow("Na unnamed") << blue << "%Na" << "#3388FF";
    QTest::newRow("black CMYK") << QColor(Qt::black) << "%Cy %Ma %Ye %Bk" << "0 0 0 100";
    QTest::newRow("black HSI") << QColor(Qt::black) << "%Si %In %Hn" << "0 0 R0";
    QTest::newRow("style x") << QColor(10, 0, 0) << "%Rex" << "0a";
    QTest::newRow("style X") << QColor(10, 0, 0) << "%ReX" << "0A";
    QTest::newRow("style h") << QColor(171, 0, 0) << "%Reh" << "a";
    QTest::newRow("style H") << QColor(171, 0, 0) << "%ReH" << "A";
    QTest::newRow("style h small") << QColor(10, 0, 0) << "%Reh" << "0";
    QTest::newRow("style f") << QColor(10, 0, 0) << "%Ref" << "0.04";
    QTest::newRow("style F") << QColor(10, 0, 0) << "%ReF" << ".04";
    QTest::newRow("style F full") << QColor(255, 0, 0) << "%ReF" << "1.00";
    QTest::newRow("style p is decimal") << QColor(171, 0, 0) << "%Rep" << "171";
    QTest::newRow("style letter eaten by other codes") << blue << "%Hux" << "215";
}

void TestZorColorFormat::codes()
{
    QFETCH(QColor, color);
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(ZorColorFormatString(color, code, QPoint(), QRect()), expected);
}

void TestZorColorFormat::templates_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    QTest::newRow("percent after code stays") << "hsv(%Hu, %Sb%, %Va%)" << "hsv(0, 100%, 100%)";
    QTest::newRow("double percent") << "%%Re" << "%255";
    QTest::newRow("code at the end") << "x%Re" << "x255";
    QTest::newRow("cut code at the end") << "x%R" << "x%R";
    QTest::newRow("lone percent") << "x%" << "x%";
    QTest::newRow("wrong case") << "%re %RE" << "%re %RE";
    QTest::newRow("no such code") << "%Qq" << "%Qq";
    QTest::newRow("inserted text not rescanned") << "%Na%Re" << "red255";
    QTest::newRow("position and rectangle") << "%Mx,%My %Rx,%Ry %Rw*%Rh %Rwx" << "-5,7 10,20 10*4 10";
    // Megabytes of placeholders, each text longer than its code.
    QTest::newRow("3.6 MB template") << QString(QStringLiteral("%Dr %Na%Rex|")).repeated(300000)
                                     << QString(QStringLiteral("16711680 redff|")).repeated(300000);
}

void TestZorColorFormat::templates()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QCOMPARE(ZorColorFormatString(QColor(255, 0, 0), pattern, QPoint(-5, 7), QRect(10, 20, 10, 4)), expected);
}

QTEST_MAIN(TestZorColorFormat)
#include "test_zorcolorformat.moc"
