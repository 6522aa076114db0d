#include "zorbelicon.h"
#include "zoriconbutton.h"
#include "zoriconlabel.h"
#include "zortesttime.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

namespace {

QImage grab(QWidget &widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// U+E692 is a rounded square filling (320..704) of the 1024 box.
const QChar kSquare(0xE692);

} // namespace

class TestZorIconWidgets : public QObject
{
    Q_OBJECT
private slots:
    void buttonDefaults();
    void sizeHintWithPadding();
    void glyphCentredInLargerWidget();
    void colourChoice_data();
    void colourChoice();
    void noGlyphPaintsNothing();
    void unknownGlyphPaintsOnlyBackground();
    void labelFollowsPalette();
    void propertiesFromStyleSheet();
    void sameCharacterDoesNotRepaint();
    void tooltipNamesTheButton();
};

void TestZorIconWidgets::buttonDefaults()
{
    ZorIconButton button;
    QCOMPARE(button.iconSize(), 32);
    QCOMPARE(button.padding(), 0);
    QVERIFY(!button.iconColor().isValid());
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QCOMPARE(button.sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
    QVERIFY(button.testAttribute(Qt::WA_Hover));
    ZorIconLabel label;
    QCOMPARE(label.sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
}

void TestZorIconWidgets::sizeHintWithPadding()
{
    ZorIconButton button;
    button.setPadding(6);
    button.setIconSize(20);
    QCOMPARE(button.sizeHint(), QSize(32, 32));
}

void TestZorIconWidgets::glyphCentredInLargerWidget()
{
    ZorIconButton button;
    button.setIconChar(kSquare);
    button.setIconSize(20);
    button.setPadding(6);
    button.setIconColor(Qt::blue);
    button.resize(60, 40);
    const QImage image = grab(button);
    // The 20 box sits at (20, 10); the square covers 26.25..33.75 of x.
    QCOMPARE(image.pixelColor(30, 20).rgb(), QColor(Qt::blue).rgb());
    QCOMPARE(image.pixelColor(24, 20).alpha(), 0);
    QCOMPARE(image.pixelColor(36, 20).alpha(), 0);
}

void TestZorIconWidgets::colourChoice_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("hovered");
    QTest::addColumn<bool>("hoverSet");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("plain") << false << false << false << true << QColor(Qt::black);
    QTest::newRow("checked") << true << false << false << true << QColor(Qt::green);
    QTest::newRow("checked and hovered") << true << false << true << true << QColor(Qt::yellow);
    QTest::newRow("checked, hovered, no hover colour") << true << false << true << false << QColor(Qt::green);
    QTest::newRow("pressed while hovered") << true << true << true << true << QColor(Qt::red);
}

void TestZorIconWidgets::colourChoice()
{
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QFETCH(bool, hovered);
    QFETCH(bool, hoverSet);
    QFETCH(QColor, expected);
    ZorIconButton button;
    button.setIconChar(kSquare);
    button.setCheckable(true);
    button.setChecked(checked);
    button.setDown(down);
    button.setAttribute(Qt::WA_UnderMouse, hovered);
    button.setIconColor(Qt::black);
    button.setCheckedColor(Qt::green);
    button.setPressedColor(Qt::red);
    if (hoverSet)
        button.setHoverColor(Qt::yellow);
    button.resize(32, 32);
    QCOMPARE(grab(button).pixelColor(16, 16).rgb(), expected.rgb());
}

void TestZorIconWidgets::noGlyphPaintsNothing()
{
    ZorIconButton button;
    button.setIconColor(Qt::blue);
    button.resize(32, 32);
    const QImage image = grab(button);
    QCOMPARE(image.pixelColor(16, 16).alpha(), 0);
    QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
}

void TestZorIconWidgets::unknownGlyphPaintsOnlyBackground()
{
    ZorIconButton button;
    button.setStyleSheet("background: red;");
    button.setIconChar(QChar(0xE000));
    button.setIconColor(Qt::blue);
    button.resize(32, 32);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^GetZorbelIconFontPath No path data"));
    const QImage image = grab(button);
    QCOMPARE(image.pixelColor(16, 16).rgb(), QColor(Qt::red).rgb());
}

void TestZorIconWidgets::labelFollowsPalette()
{
    ZorIconLabel label;
    label.setIconChar(kSquare);
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, Qt::magenta);
    label.setPalette(palette);
    label.resize(32, 32);
    QCOMPARE(grab(label).pixelColor(16, 16).rgb(), QColor(Qt::magenta).rgb());
    label.setIconColor(Qt::cyan);
    QCOMPARE(grab(label).pixelColor(16, 16).rgb(), QColor(Qt::cyan).rgb());
}

void TestZorIconWidgets::propertiesFromStyleSheet()
{
    ZorIconButton button;
    button.setStyleSheet("ZorIconButton { qproperty-iconColor: #00ff00; qproperty-iconSize: 24; }");
    button.ensurePolished();
    QCOMPARE(button.iconColor(), QColor("#00ff00"));
    QCOMPARE(button.iconSize(), 24);
}

namespace {
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};
} // namespace

void TestZorIconWidgets::sameCharacterDoesNotRepaint()
{
    ZorIconButton button;
    button.setIconChar(kSquare);
    button.resize(32, 32);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    QCoreApplication::sendPostedEvents();
    PaintCounter counter;
    button.installEventFilter(&counter);
    button.setIconChar(kSquare);
    button.setIconSize(button.iconSize());
    QCoreApplication::sendPostedEvents();
    QCOMPARE(counter.paints, 0);
    button.setIconChar(QChar(0xE6C6));
    ZOR_TRY_VERIFY(counter.paints > 0);
}

// A button that shows only a glyph tells a screen reader what its tooltip
// tells the eye, unless it was given a name of its own.
void TestZorIconWidgets::tooltipNamesTheButton()
{
    ZorIconButton button;
    button.setIconChar(QChar(0xE62E));
    button.setToolTip(QStringLiteral("Close"));
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(&button);
    QVERIFY(face);
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Close"));
    button.setToolTip(QStringLiteral("Close window"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Close window"));
    button.setAccessibleName(QStringLiteral("Dismiss"));
    button.setToolTip(QStringLiteral("Close"));
    QCOMPARE(face->text(QAccessible::Name), QStringLiteral("Dismiss"));
}

QTEST_MAIN(TestZorIconWidgets)
#include "test_zoriconwidgets.moc"
