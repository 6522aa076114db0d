// The beeps the sync rows find in a recording's sound: each beep's onset
// over the hum, and none for a beep already sounding where the sound begins
// (a recording's leading silence cuts it), which would pass for a late one.

#include "zorflashbeep.h"

#include <QtMath>
#include <QtTest>

namespace {

// The source's sound: the hum throughout, a beep at each onset; zero samples
// (the recording's silence) before silentUntil.
QVector<float> sound(double seconds, const QVector<double> &beeps, double silentUntil)
{
    const int rate = ZorFlashBeep::kRate;
    QVector<float> samples(int(seconds * rate));
    for (int n = 0; n < samples.size(); ++n) {
        const double t = double(n) / rate;
        if (t < silentUntil)
            continue;
        double v = ZorFlashBeep::kHumAmplitude * std::sin(2 * M_PI * 440 * t);
        for (double beep : beeps) {
            if (t >= beep && t < beep + ZorFlashBeep::kBeepMs / 1000.0)
                v += ZorFlashBeep::kBeepAmplitude * std::sin(2 * M_PI * 1000 * (t - beep));
        }
        samples[n] = float(v);
    }
    return samples;
}

} // namespace

class TestZorFlashBeepMeasure : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void beepOnsets_data()
    {
        QTest::addColumn<double>("silentUntil");
        QTest::addColumn<QVector<double>>("beeps");
        QTest::addColumn<QVector<double>>("found");
        const QVector<double> beeps{0.5, 1.5, 2.5};
        QTest::newRow("over the hum throughout") << 0.0 << beeps << beeps;
        QTest::newRow("the first cut by the leading silence") << 0.55 << beeps << QVector<double>{1.5, 2.5};
        QTest::newRow("the first heard whole after the silence") << 0.1 << beeps << beeps;
        QTest::newRow("the first just after the silence") << 0.45 << beeps << beeps;
        QTest::newRow("one right where the sound begins") << 0.5 << beeps << QVector<double>{1.5, 2.5};
    }
    void beepOnsets()
    {
        QFETCH(double, silentUntil);
        QFETCH(QVector<double>, beeps);
        QFETCH(QVector<double>, found);
        const QVector<double> onsets =
            ZorFlashBeepMeasure::beepOnsets(sound(3.0, beeps, silentUntil), ZorFlashBeep::kRate, 0.25);
        QStringList text;
        for (double onset : onsets)
            text << QString::number(onset, 'f', 4);
        QVERIFY2(onsets.size() == found.size(), qPrintable(text.join(QLatin1Char(','))));
        // On the time line from the given start, within a window's step.
        for (int i = 0; i < found.size(); ++i)
            QVERIFY2(qAbs(onsets[i] - 0.25 - found[i]) <= 0.003, qPrintable(text.join(QLatin1Char(','))));
    }
};

QTEST_GUILESS_MAIN(TestZorFlashBeepMeasure)
#include "test_zorflashbeepmeasure.moc"
