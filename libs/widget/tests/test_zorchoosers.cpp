#include "zorcolorbuttons.h"
#include "zorfontcombobox.h"
#include "zorwidgettest.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QColorDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyleOption>
#include <QSignalSpy>
#include <QTimer>

#include <malloc.h>

namespace {

// Answers every colour dialog that opens while it lives.
class ColorDialogAnswerer : public QObject
{
public:
    explicit ColorDialogAnswerer(std::function<void(QColorDialog *)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            if (auto *d = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                ++opened;
                m_answer(d);
            }
        });
        m_timer.start();
    }
    int opened = 0;

private:
    std::function<void(QColorDialog *)> m_answer;
    QTimer m_timer;
};

QColor pixel(const QPixmap &pixmap, int x, int y)
{
    return pixmap.toImage().pixelColor(x, y);
}

} // namespace

class TestZorChoosers : public QObject
{
    Q_OBJECT
private slots:
    void colorBlock();
    void selectButtonLooks();
    void presetOrderAndCustomEntry();
    void customDialogFollowsAndCancelReverts_data();
    void customDialogFollowsAndCancelReverts();
    void radioKindTwoOpensOnlyWhenChecked();
    void radioIndicatorKindOne();
    void radioButtonsLeaveTheHeapFlat();
    void fontListAnnouncesOncePerRow();
    void fontTooltipPlacement_data();
    void fontTooltipPlacement();
    void fontComboEmpty();
};

void TestZorChoosers::colorBlock()
{
    const QPixmap opaque = DrawColorBlock(QSize(20, 12), QColor(10, 20, 30));
    QCOMPARE(pixel(opaque, 0, 5), QColor(Qt::white));
    QCOMPARE(pixel(opaque, 19, 5), QColor(Qt::white));
    QCOMPARE(pixel(opaque, 5, 11), QColor(Qt::white));
    QCOMPARE(pixel(opaque, 5, 5), QColor(10, 20, 30));
    QCOMPARE(pixel(opaque, 12, 5), QColor(10, 20, 30));
    // Translucent: the checkerboard shows through, unevenly.
    const QPixmap clear = DrawColorBlock(QSize(20, 20), QColor(255, 0, 0, 0));
    QVERIFY(pixel(clear, 3, 3) != pixel(clear, 11, 3));
}

void TestZorChoosers::selectButtonLooks()
{
    ColorSelectButton button;
    QVERIFY(button.icon().isNull());
    QCOMPARE(button.text(), QString("Change Color"));
    QSignalSpy spy(&button, &ColorSelectButton::sigColorChanged);
    button.setDisplayState(QColor(), Qt::red);
    QCOMPARE(button.text(), QString("Default Color"));
    QVERIFY(!button.icon().isNull());
    button.setColor(Qt::blue);
    QCOMPARE(button.text(), QString("Change Color"));
    button.setColor(Qt::blue);
    QCOMPARE(spy.count(), 1);
    QVERIFY(button.sizeHint().width() >= QPushButton(button.text()).sizeHint().width());
}

void TestZorChoosers::presetOrderAndCustomEntry()
{
    ColorSelectButton button;
    button.addPresetColor("Red", Qt::red);
    button.addPresetColor("Green", Qt::green);
    button.addPresetColor("Blue", Qt::blue);
    const QList<QAction *> actions = button.presetMenu()->actions();
    QCOMPARE(actions.size(), 5);
    QCOMPARE(actions[0]->text(), QString("Red"));
    QCOMPARE(actions[1]->text(), QString("Green"));
    QCOMPARE(actions[2]->text(), QString("Blue"));
    QVERIFY(actions[3]->isSeparator());
    QCOMPARE(actions[4]->text(), QString("Custom Color"));
    QCOMPARE(button.menu(), button.presetMenu());
    QSignalSpy spy(&button, &ColorSelectButton::sigColorChanged);
    actions[1]->trigger();
    QCOMPARE(button.color(), QColor(Qt::green));
    actions[1]->trigger();
    QCOMPARE(spy.count(), 1);
}

void TestZorChoosers::customDialogFollowsAndCancelReverts_data()
{
    QTest::addColumn<QColor>("own");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("final");
    QTest::addColumn<int>("signalCount");
    const QColor none;
    QTest::newRow("own colour, cancel") << QColor(Qt::red) << false << QColor(Qt::red) << 3;
    QTest::newRow("own colour, accept") << QColor(Qt::red) << true << QColor(Qt::blue) << 2;
    QTest::newRow("default only, cancel") << none << false << none << 3;
    QTest::newRow("default only, accept") << none << true << QColor(Qt::blue) << 2;
}

void TestZorChoosers::customDialogFollowsAndCancelReverts()
{
    QFETCH(QColor, own);
    QFETCH(bool, accept);
    QFETCH(QColor, final);
    QFETCH(int, signalCount);
    ColorSelectButton button;
    button.setDisplayState(own, Qt::gray);
    QSignalSpy spy(&button, &ColorSelectButton::sigColorChanged);
    ColorDialogAnswerer answer([accept](QColorDialog *d) {
        QVERIFY(d->testOption(QColorDialog::ShowAlphaChannel));
        d->setCurrentColor(Qt::green);
        d->setCurrentColor(Qt::blue);
        accept ? d->accept() : d->reject();
    });
    button.click();
    QCOMPARE(answer.opened, 1);
    QCOMPARE(button.color(), final);
    QCOMPARE(spy.count(), signalCount);
    QCOMPARE(spy.at(0).at(0).value<QColor>(), QColor(Qt::green));
    QCOMPARE(button.text(), QString(final.isValid() ? "Change Color" : "Default Color"));
}

void TestZorChoosers::radioKindTwoOpensOnlyWhenChecked()
{
    ColorRadioButton button;
    button.kind = 2;
    button.setColor(Qt::red);
    button.setText("Custom");
    button.adjustSize();
    QSignalSpy spy(&button, &ColorRadioButton::sigColorChanged);
    ColorDialogAnswerer answer([](QColorDialog *d) {
        d->setCurrentColor(Qt::cyan);
        d->accept();
    });
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    QVERIFY(button.isChecked());
    // A pause: checking the button opens no colour dialog.
    zorTestPause(20);
    QCOMPARE(answer.opened, 0);
    QCOMPARE(spy.count(), 1); // through toggled
    QTest::mouseClick(&button, Qt::LeftButton, {}, button.rect().center());
    ZOR_TRY_COMPARE(answer.opened, 1);
    QCOMPARE(button.color(), QColor(Qt::cyan));
    QCOMPARE(spy.last().at(0).value<QColor>(), QColor(Qt::cyan));
}

void TestZorChoosers::radioIndicatorKindOne()
{
    ColorRadioButton button;
    button.kind = 1;
    button.setColor(Qt::red);
    QStyleOptionButton option;
    option.initFrom(&button);
    option.rect = QRect(0, 0, 32, 32);
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    button.style()->drawPrimitive(QStyle::PE_IndicatorRadioButton, &option, &painter, &button);
    painter.end();
    QCOMPARE(image.pixelColor(6, 6), QColor(Qt::black));
    QCOMPARE(image.pixelColor(26, 26), QColor(Qt::white));
}

// The capture's colour panel makes and drops these buttons at every capture,
// under the application's style sheet: a dying button must not make Qt parse
// that sheet again and keep the rules.
void TestZorChoosers::radioButtonsLeaveTheHeapFlat()
{
    const QString before = qApp->styleSheet();
    ZorStyleTheme::instance()->realLoadMainQss();
    QVERIFY(!qApp->styleSheet().isEmpty());
    // As the capture's shadow panel: a panel with a sheet of its own, its
    // buttons deleted with it.
    const auto round = [] {
        for (int i = 0; i < 5; ++i) {
            auto *panel = new QWidget;
            panel->setStyleSheet(QStringLiteral("QRadioButton { spacing: 4px; } QLabel { color: #333; }"));
            for (int b = 0; b < 2; ++b)
                (new ColorRadioButton(panel))->setColor(Qt::red);
            panel->show();
            panel->ensurePolished();
            delete panel;
        }
    };
    round(); // the first of each kind may fill Qt's caches
    malloc_trim(0);
    const size_t start = mallinfo2().uordblks;
    for (int i = 0; i < 10; ++i)
        round();
    malloc_trim(0);
    const size_t end = mallinfo2().uordblks;
    qApp->setStyleSheet(before);
    const qint64 grown = qint64(end) - qint64(start);
    qInfo("50 panels of buttons kept %lld bytes", grown);
    QVERIFY2(grown < 16 * 1024, qPrintable(QStringLiteral("50 panels of buttons kept %1 bytes").arg(grown)));
}

void TestZorChoosers::fontListAnnouncesOncePerRow()
{
    ZorFontComboBox combo;
    combo.addItems({"DejaVu Sans", "DejaVu Serif", "Noto Sans"});
    QSignalSpy fonts(&combo, &ZorFontComboBox::currentFontChanged);
    ZorFontListView *view = combo.fontView();
    combo.show();
    combo.showPopup();
    ZOR_TRY_VERIFY(view->tooltip());
    const QRect row0 = view->visualRect(view->model()->index(0, 0));
    const QRect row1 = view->visualRect(view->model()->index(1, 0));
    view->onMousePosChange(row0.center());
    view->onMousePosChange(row0.center() + QPoint(3, 1));
    view->onMousePosChange(row1.center());
    QCOMPARE(fonts.count(), 2);
    QCOMPARE(fonts.at(0).at(0).value<QFont>().family(), QString("DejaVu Sans"));
    QCOMPARE(fonts.at(1).at(0).value<QFont>(), QFont("DejaVu Serif"));
    QVERIFY(view->tooltip()->isVisible());
    view->onMousePosChange(QPoint(5, view->height() + 50)); // off the items
    QVERIFY(!view->tooltip()->isVisible());
    view->onMousePosChange(row1.center());
    QCOMPARE(fonts.count(), 3);
}

void TestZorChoosers::fontTooltipPlacement_data()
{
    QTest::addColumn<QPoint>("right");
    QTest::addColumn<QPoint>("left");
    QTest::addColumn<int>("side"); // 0 right of the list, 1 left of it
    QTest::addColumn<int>("vertical"); // 0 centred, 1 top of the area, 2 bottom of the area
    QTest::newRow("room on the right") << QPoint(300, 300) << QPoint(100, 300) << 0 << 0;
    QTest::newRow("near the right edge") << QPoint(790, 300) << QPoint(590, 300) << 1 << 0;
    QTest::newRow("at the top") << QPoint(300, 2) << QPoint(100, 2) << 0 << 1;
    QTest::newRow("at the bottom") << QPoint(300, 598) << QPoint(100, 598) << 0 << 2;
}

void TestZorChoosers::fontTooltipPlacement()
{
    QFETCH(QPoint, right);
    QFETCH(QPoint, left);
    QFETCH(int, side);
    QFETCH(int, vertical);
    const QRect area(0, 0, 800, 600);
    ZorFontListTooltip tooltip(nullptr, 1.0, area);
    tooltip.displayFontFamily("DejaVu Sans", right, left);
    const QRect g = tooltip.geometry();
    QVERIFY(tooltip.label()->text().endsWith("\nZorbel 123"));
    if (side == 0)
        QCOMPARE(g.left(), right.x());
    else
        QCOMPARE(g.right(), left.x());
    if (vertical == 0)
        QCOMPARE(g.top(), right.y() - g.height() / 2);
    else if (vertical == 1)
        QCOMPARE(g.top(), area.top());
    else
        QCOMPARE(g.bottom(), area.bottom());
}

void TestZorChoosers::fontComboEmpty()
{
    ZorFontComboBox combo;
    QCOMPARE(combo.currentFont(), QString());
}

ZOR_WIDGET_TEST_MAIN(TestZorChoosers)
#include "test_zorchoosers.moc"
