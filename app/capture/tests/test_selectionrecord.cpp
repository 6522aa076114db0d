// The selection record's bytes: Qt 5.15's stream form of a QVariantMap,
// written here field by field so that the codec is held to the format, not
// to whatever QVariantMap streaming happens to do in this build.
#include "selectionrecord.h"

#include <QBuffer>
#include <QDataStream>
#include <QtTest>

#include <limits>

using namespace ZorMultiScreenShot;

namespace {

// Builds a record the long way: an entry count, then for each entry its key
// (byte length and UTF-16 code units) and its value (type id, null flag, data).
class RecordBytes
{
public:
    explicit RecordBytes(quint32 entries) { m_stream << entries; }

    RecordBytes &rect(const QRectF &r)
    {
        key("rect");
        m_stream << quint32(20) << qint8(0) << r.x() << r.y() << r.width() << r.height(); // QMetaType::QRectF
        return *this;
    }
    RecordBytes &text(const char *name, const QString &value)
    {
        key(name);
        m_stream << quint32(10) << qint8(0); // QMetaType::QString
        string(value);
        return *this;
    }
    RecordBytes &number(const char *name, double value)
    {
        key(name);
        m_stream << quint32(6) << qint8(0) << value; // QMetaType::Double
        return *this;
    }
    // A user type: id 1024, null flag, the type's name with its NUL, then
    // the path's elements, the start of its last subpath and its fill rule.
    RecordBytes &path(const char *name, const QPainterPath &p)
    {
        key(name);
        m_stream << quint32(1024) << qint8(0);
        m_stream.writeBytes("QPainterPath", 13);
        m_stream << qint32(p.elementCount());
        int lastMove = 0;
        for (int i = 0; i < p.elementCount(); ++i) {
            const QPainterPath::Element e = p.elementAt(i);
            m_stream << qint32(e.type) << e.x << e.y;
            if (e.isMoveTo())
                lastMove = i;
        }
        m_stream << qint32(lastMove) << qint32(p.fillRule());
        return *this;
    }
    // For records no writer makes: a key, then whatever the caller streams.
    QDataStream &key(const char *name)
    {
        string(QString::fromLatin1(name));
        return m_stream;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    void string(const QString &s)
    {
        m_stream << quint32(s.size() * 2);
        for (const QChar c : s)
            m_stream << quint16(c.unicode());
    }

    QByteArray m_bytes;
    QDataStream m_stream{&m_bytes, QIODevice::WriteOnly};
};

QPainterPath triangle()
{
    QPainterPath p(QPointF(10, 20));
    p.lineTo(60, 20);
    p.lineTo(10, 70);
    p.closeSubpath();
    p.setFillRule(Qt::WindingFill);
    return p;
}

SelectionRecord makeRecord(const QRectF &rect, SelectMode mode, double radius, const QPainterPath &path = {})
{
    SelectionRecord r;
    r.rect = rect;
    r.selectMode = mode;
    r.roundRadius = radius;
    r.regionPath = path;
    return r;
}

} // namespace

Q_DECLARE_METATYPE(SelectionRecord)

class TestSelectionRecord : public QObject
{
    Q_OBJECT
private slots:
    void goldenBytes_data();
    void goldenBytes();
    void roundTrip_data() { goldenBytes_data(); }
    void roundTrip();
    void readsWhatItCan_data();
    void readsWhatItCan();
    void rectWithoutItem_data();
    void rectWithoutItem();
    void writeFailureIsReported();
};

void TestSelectionRecord::goldenBytes_data()
{
    QTest::addColumn<SelectionRecord>("record");
    QTest::addColumn<QByteArray>("bytes");
    const QRectF rect(10, 20, 300, 200);
    QTest::newRow("rectangle: rect, SelectMode, RoundRadius")
        << makeRecord(rect, SelectRect, 4.5)
        << RecordBytes(3).rect(rect).text("SelectMode", "rect").number("RoundRadius", 4.5).bytes();
    QTest::newRow("window: the same three")
        << makeRecord(rect, SelectWindow, 0)
        << RecordBytes(3).rect(rect).text("SelectMode", "window").number("RoundRadius", 0).bytes();
    const QRectF bounds(10, 20, 50, 50);
    QTest::newRow("free-hand: five, the path twice")
        << makeRecord(bounds, SelectFree, 0, triangle())
        << RecordBytes(5)
               .rect(bounds)
               .path("SelectPath", triangle())
               .text("SelectMode", "free")
               .number("RoundRadius", 0)
               .path("FreePath", triangle())
               .bytes();
    QTest::newRow("polygon: four")
        << makeRecord(bounds, SelectPolygon, 2, triangle())
        << RecordBytes(4)
               .rect(bounds)
               .path("SelectPath", triangle())
               .text("SelectMode", "polygon")
               .number("RoundRadius", 2)
               .bytes();
}

void TestSelectionRecord::goldenBytes()
{
    QFETCH(SelectionRecord, record);
    QFETCH(QByteArray, bytes);
    QCOMPARE(SelectionRecordCodec::toByteArray(record).toHex(), bytes.toHex());
}

void TestSelectionRecord::roundTrip()
{
    QFETCH(SelectionRecord, record);
    const std::optional<SelectionRecord> back = SelectionRecordCodec::fromByteArray(SelectionRecordCodec::toByteArray(record));
    QVERIFY(back);
    QCOMPARE(back->rect, record.rect);
    QCOMPARE(back->selectMode, record.selectMode);
    QCOMPARE(back->roundRadius, record.roundRadius);
    QCOMPARE(back->regionPath, record.regionPath);
    QCOMPARE(back->regionPath.fillRule(), record.regionPath.fillRule());
}

void TestSelectionRecord::readsWhatItCan_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<SelectionRecord>("expected");
    const QRectF rect(1, 2, 30, 40);
    QTest::newRow("older record with FreePath only")
        << RecordBytes(3).rect(rect).text("SelectMode", "free").path("FreePath", triangle()).bytes() << true
        << makeRecord(rect, SelectFree, 0, triangle());
    QTest::newRow("unknown mode is the rectangle mode")
        << RecordBytes(2).rect(rect).text("SelectMode", "lasso").bytes() << true << makeRecord(rect, SelectRect, 0);
    QTest::newRow("mode names are case-sensitive")
        << RecordBytes(2).rect(rect).text("SelectMode", "Free").bytes() << true << makeRecord(rect, SelectRect, 0);
    QTest::newRow("a path entry that holds no path is no region")
        << RecordBytes(3).rect(rect).text("SelectPath", "M 0 0 L 1 1").text("SelectMode", "polygon").bytes() << true
        << makeRecord(rect, SelectPolygon, 0);
    QTest::newRow("without rect") << RecordBytes(1).text("SelectMode", "free").bytes() << false << SelectionRecord();
    QTest::newRow("empty") << QByteArray() << false << SelectionRecord();
    QTest::newRow("cut short") << RecordBytes(3).rect(rect).text("SelectMode", "free").bytes().left(40) << false
                               << SelectionRecord();
    const auto hostile = [&](quint32 entries, auto &&write) {
        RecordBytes r(entries);
        r.rect(rect);
        write(r);
        return r.bytes();
    };
    QTest::newRow("entry count beyond the bytes")
        << hostile(0xfffffff0u, [](RecordBytes &) {}) << false << SelectionRecord();
    QTest::newRow("a list claiming four billion entries")
        << hostile(2, [](RecordBytes &r) { r.key("SelectMode") << quint32(9) << qint8(0) << quint32(0xffffffffu); })
        << false << SelectionRecord();
    QTest::newRow("a path claiming a million elements")
        << hostile(2, [](RecordBytes &r) {
               QDataStream &s = r.key("SelectPath") << quint32(1024) << qint8(0);
               s.writeBytes("QPainterPath", 13);
               s << qint32(1000000) << qint32(0) << 1.0 << 2.0;
           })
        << false << SelectionRecord();
    QTest::newRow("a curve without its data elements")
        << hostile(2, [](RecordBytes &r) {
               QDataStream &s = r.key("SelectPath") << quint32(1024) << qint8(0);
               s.writeBytes("QPainterPath", 13);
               s << qint32(2) << qint32(0) << 1.0 << 2.0 << qint32(2) << 3.0 << 4.0 << qint32(0) << qint32(1);
           })
        << false << SelectionRecord();
    QTest::newRow("another user type")
        << hostile(2, [](RecordBytes &r) {
               QDataStream &s = r.key("SelectPath") << quint32(1024) << qint8(0);
               s.writeBytes("QPen", 5);
           })
        << false << SelectionRecord();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("a rectangle of NaN") << RecordBytes(1).rect(QRectF(nan, 0, 10, 10)).bytes() << false
                                        << SelectionRecord();
    QTest::newRow("a rectangle beyond any desktop")
        << RecordBytes(1).rect(QRectF(0, 0, 1e300, 10)).bytes() << false << SelectionRecord();
    QTest::newRow("an infinite radius reads 0")
        << RecordBytes(2).rect(rect).number("RoundRadius", std::numeric_limits<double>::infinity()).bytes() << true
        << makeRecord(rect, SelectRect, 0);
    QPainterPath farAway(QPointF(0, 0));
    farAway.lineTo(1e100, 0); // Qt itself drops points beyond 1e128
    farAway.lineTo(0, 10);
    farAway.closeSubpath();
    QTest::newRow("a region off any desktop is no region")
        << RecordBytes(3).rect(rect).text("SelectMode", "free").path("FreePath", farAway).bytes() << true
        << makeRecord(rect, SelectFree, 0);
    QTest::newRow("garbage") << QByteArray("\x00\x00\x00\x07garbage that is no record", 31) << false
                             << SelectionRecord();
}

void TestSelectionRecord::readsWhatItCan()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, accepted);
    QFETCH(SelectionRecord, expected);
    const std::optional<SelectionRecord> record = SelectionRecordCodec::fromByteArray(bytes);
    QCOMPARE(record.has_value(), accepted);
    if (!accepted)
        return;
    QCOMPARE(record->rect, expected.rect);
    QCOMPARE(record->selectMode, expected.selectMode);
    QCOMPARE(record->roundRadius, expected.roundRadius);
    QCOMPARE(record->regionPath, expected.regionPath);
}

void TestSelectionRecord::rectWithoutItem_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<double>("radius");
    QTest::newRow("rounded to whole pixels")
        << SelectionRecordCodec::toByteArray(makeRecord(QRectF(10.4, 20.6, 99.5, 50.2), SelectRect, 6))
        << QRect(10, 21, 100, 50) << 6.0;
    QTest::newRow("missing radius reads 0") << RecordBytes(1).rect(QRectF(0, 0, 5, 5)).bytes() << QRect(0, 0, 5, 5)
                                            << 0.0;
    QTest::newRow("without rect leaves the radius alone")
        << RecordBytes(1).number("RoundRadius", 3).bytes() << QRect() << -1.0;
    QTest::newRow("unreadable") << QByteArray("xyz") << QRect() << -1.0;
}

void TestSelectionRecord::rectWithoutItem()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QRect, rect);
    QFETCH(double, radius);
    double outRadius = -1.0;
    const QRect result = SelectionRecordCodec::rectFromByteArray(bytes, &outRadius);
    QCOMPARE(result, rect);
    QCOMPARE(result.isValid(), rect.isValid());
    QCOMPARE(outRadius, radius);
    QCOMPARE(SelectionRecordCodec::rectFromByteArray(bytes), rect);
}

void TestSelectionRecord::writeFailureIsReported()
{
    const SelectionRecord record = makeRecord(QRectF(0, 0, 10, 10), SelectRect, 0);
    QBuffer closed;
    QVERIFY(!SelectionRecordCodec::write(&closed, record));
    QByteArray data("kept");
    QBuffer readOnly(&data);
    readOnly.open(QIODevice::ReadOnly);
    QVERIFY(!SelectionRecordCodec::write(&readOnly, record));
    QCOMPARE(data, QByteArray("kept"));
    QVERIFY(!SelectionRecordCodec::write(nullptr, record));
    QBuffer open;
    open.open(QIODevice::WriteOnly);
    QVERIFY(SelectionRecordCodec::write(&open, record));
    QCOMPARE(open.data(), SelectionRecordCodec::toByteArray(record));
}

QTEST_MAIN(TestSelectionRecord)
#include "test_selectionrecord.moc"
