// The keyboard track on key files written by the recorder's writer: merged
// runs, repeats, modifiers and combinations, expiry, history and kind
// masks, broken headers refused, and the bubbles' look.

#include "zorplaybackkeyboardtrack.h"
#include "zorrecordfolder.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

Q_DECLARE_METATYPE(ZorKeyRecord)

namespace {

using Keys = QVector<ZorKeyRecord>;

// Taps of keys one frame apart from `frame` on.
Keys typed(const QString &text, int frame)
{
    Keys keys;
    for (QChar c : text) {
        keys << ZorKeyRecord{c.unicode(), true, frame} << ZorKeyRecord{c.unicode(), false, frame};
        ++frame;
    }
    return keys;
}

QString shown(const KeyEntry *entry)
{
    if (!entry)
        return QString();
    QStringList texts;
    for (const KeyItem &item : entry->history)
        texts << item.text + (item.count > 1 ? QStringLiteral(" x%1").arg(item.count) : QString());
    texts << entry->current.text + (entry->current.count > 1 ? QStringLiteral(" x%1").arg(entry->current.count) : QString());
    return texts.join(QLatin1Char('|'));
}

} // namespace

class TestPlaybackKeyboard : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void overlay_data();
    void overlay();
    void brokenFiles_data();
    void brokenFiles();
    void kindMask();
    void bubbles();
};

void TestPlaybackKeyboard::overlay_data()
{
    QTest::addColumn<Keys>("keys");
    QTest::addColumn<int>("mergeLimit");
    QTest::addColumn<int>("history");
    QTest::addColumn<int>("frame");
    QTest::addColumn<QString>("text");
    QTest::newRow("HELLO grows") << typed("HELLO", 1) << 20 << 5 << 3 << "HEL";
    QTest::newRow("HELLO whole") << typed("HELLO", 1) << 20 << 5 << 6 << "HELLO";
    QTest::newRow("limit 3") << typed("HELLO", 1) << 3 << 5 << 6 << "HEL|LO";
    QTest::newRow("Return three times")
        << (Keys{{Qt::Key_Return, true, 1}, {Qt::Key_Return, false, 1}, {Qt::Key_Return, true, 2},
                 {Qt::Key_Return, false, 2}, {Qt::Key_Return, true, 3}, {Qt::Key_Return, false, 3}})
        << 20 << 5 << 4 << "Return x3";
    QTest::newRow("Shift held") << Keys{{Qt::Key_Shift, true, 1}} << 20 << 5 << 2 << "Shift";
    QTest::newRow("Shift then C")
        << Keys{{Qt::Key_Shift, true, 1}, {Qt::Key_C, true, 2}, {Qt::Key_C, false, 2}} << 20 << 5 << 3 << "Shift+C";
    QTest::newRow("Shift released alone")
        << Keys{{Qt::Key_Shift, true, 1}, {Qt::Key_Shift, false, 3}} << 20 << 5 << 4 << "";
    QTest::newRow("Ctrl and Shift then C")
        << Keys{{Qt::Key_Control, true, 1}, {Qt::Key_Shift, true, 2}, {Qt::Key_C, true, 3}} << 20 << 5 << 3
        << "Shift+Ctrl+C";
    // 10 fps, keep 3 s: pressed at frame 1, released at frame 20.
    QTest::newRow("kept from the last change")
        << Keys{{Qt::Key_Escape, true, 1}, {Qt::Key_Escape, false, 20}} << 20 << 5 << 45 << "Esc";
    QTest::newRow("gone after it") << Keys{{Qt::Key_Escape, true, 1}, {Qt::Key_Escape, false, 20}} << 20 << 5 << 52
                                   << "";
    QTest::newRow("history 1") << (typed("A", 1) + Keys{{Qt::Key_Tab, true, 3}}) << 20 << 1 << 4 << "Tab";
    QTest::newRow("history 5") << (typed("A", 1) + Keys{{Qt::Key_Tab, true, 3}}) << 20 << 5 << 4 << "A|Tab";
    QTest::newRow("frame 0 shows nothing") << Keys{{Qt::Key_A, true, 0}} << 20 << 5 << 0 << "";
    QTest::newRow("display switched off")
        << (Keys{{0, false, 1}} + typed("AB", 2)) << 20 << 5 << 3 << "";
}

void TestPlaybackKeyboard::overlay()
{
    QFETCH(Keys, keys);
    QFETCH(int, mergeLimit);
    QFETCH(int, history);
    QFETCH(int, frame);
    QFETCH(QString, text);
    QTemporaryDir dir;
    ZorKeyMeta meta;
    meta.fps = 10;
    meta.areaWidth = 320;
    meta.areaHeight = 200;
    meta.records = keys;
    QString error;
    QVERIFY2(meta.write(dir.path() + ZorRecordFolder::kKeyMetaFile, &error), qPrintable(error));
    ZorPlaybackKeyboardTrack track(dir.path(), 100, nullptr, 1.0);
    QVERIFY(track.errorString().isEmpty());
    KeyboardStyle style;
    style.kindMask = 0xff;
    style.maxContinueChar = mergeLimit;
    style.maxHistoryCount = history;
    track.applyStyle(style);
    track.setCurrentFrame(frame);
    QCOMPARE(shown(track.currentEntry()), text);
}

void TestPlaybackKeyboard::brokenFiles_data()
{
    QTest::addColumn<qint32>("count");
    QTest::addColumn<qint32>("fps");
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("valid");
    QTest::newRow("good") << qint32(2) << qint32(10) << 2 << true;
    QTest::newRow("rate 0") << qint32(2) << qint32(0) << 2 << false;
    QTest::newRow("rate -4") << qint32(2) << qint32(-4) << 2 << false;
    // 12 × 1073741826 wraps to 24 in 32 bits: the size of two records.
    QTest::newRow("count wrapping 32 bits") << qint32(1073741826) << qint32(10) << 2 << false;
    QTest::newRow("short file") << qint32(3) << qint32(10) << 2 << false;
    QTest::newRow("no records") << qint32(0) << qint32(0) << 0 << true;
}

void TestPlaybackKeyboard::brokenFiles()
{
    QFETCH(qint32, count);
    QFETCH(qint32, fps);
    QFETCH(int, records);
    QFETCH(bool, valid);
    QTemporaryDir dir;
    QByteArray bytes(32 + 12 * records, '\0');
    memcpy(bytes.data(), "ZORK", 4);
    qToLittleEndian<qint32>(count, bytes.data() + 4);
    qToLittleEndian<qint32>(fps, bytes.data() + 8);
    qToLittleEndian<qint32>(100, bytes.data() + 24);
    qToLittleEndian<qint32>(80, bytes.data() + 28);
    for (int i = 0; i < records; ++i) {
        qToLittleEndian<qint32>(Qt::Key_A, bytes.data() + 32 + 12 * i);
        bytes[32 + 12 * i + 4] = 1;
        qToLittleEndian<qint32>(i + 1, bytes.data() + 32 + 12 * i + 8);
    }
    QFile file(dir.path() + ZorRecordFolder::kKeyMetaFile);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (!valid)
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("ZorPlaybackKeyboardTrack meta file"));
    ZorPlaybackKeyboardTrack track(dir.path(), 50, nullptr, 1.0);
    QCOMPARE(track.errorString().isEmpty(), valid);
}

void TestPlaybackKeyboard::kindMask()
{
    QTemporaryDir dir;
    ZorKeyMeta meta;
    meta.fps = 10;
    meta.records = typed("A", 1) + Keys{{Qt::Key_Control, true, 3}, {Qt::Key_V, true, 4}};
    QString error;
    QVERIFY(meta.write(dir.path() + ZorRecordFolder::kKeyMetaFile, &error));
    ZorPlaybackKeyboardTrack track(dir.path(), 50, nullptr, 1.0);
    QVERIFY(!track.isVisible());
    KeyboardStyle style;
    style.kindMask = 8;
    track.applyStyle(style);
    QVERIFY(track.isVisible());
    track.setCurrentFrame(5);
    QCOMPARE(shown(track.currentEntry()), QStringLiteral("A|Ctrl+V"));
}

void TestPlaybackKeyboard::bubbles()
{
    QTemporaryDir dir;
    ZorKeyMeta meta;
    meta.fps = 10;
    meta.areaWidth = 320;
    meta.areaHeight = 200;
    meta.records = typed("HELLO", 1) + Keys{{Qt::Key_Return, true, 7}, {Qt::Key_Return, false, 7},
                                            {Qt::Key_Return, true, 8}, {Qt::Key_Return, false, 8},
                                            {Qt::Key_Shift, true, 9}, {Qt::Key_C, true, 10}};
    QString error;
    QVERIFY(meta.write(dir.path() + ZorRecordFolder::kKeyMetaFile, &error));
    ZorPlaybackKeyboardTrack track(dir.path(), 50, nullptr, 1.0);
    KeyboardStyle style;
    style.kindMask = 0xff;
    style.fontPixelSize = 18;
    style.backgroundColor = QColor(0, 0, 0, 0xb3);
    track.applyStyle(style);
    track.setCurrentFrame(10);
    QCOMPARE(shown(track.currentEntry()), QStringLiteral("HELLO|Return x2|Shift+C"));
    // Painted on a picture taller than the area: nothing lands below it.
    QImage image(320, 260, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x5a, 0x8c, 0x3c));
    QPainter painter(&image);
    track.paint(&painter);
    painter.end();
    // The newest bubble sits at the bottom centre, wholly inside the area.
    QCOMPARE(image.pixelColor(160, 190) != QColor(0x5a, 0x8c, 0x3c), true);
    QCOMPARE(image.pixelColor(5, 5), QColor(0x5a, 0x8c, 0x3c));
    int below = 0;
    for (int y = 200; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            below += image.pixelColor(x, y) != QColor(0x5a, 0x8c, 0x3c);
    }
    QVERIFY2(below == 0, qPrintable(QStringLiteral("%1 pixels below the area").arg(below)));
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!artifacts.isEmpty()) {
        QDir().mkpath(artifacts);
        QVERIFY(image.save(artifacts + "/playback-key-bubbles.png"));
    }
}

QTEST_MAIN(TestPlaybackKeyboard)
#include "test_playbackkeyboard.moc"
