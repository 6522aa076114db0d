// The translated text layer over pins and the language menu: selection by
// mouse, text out, menu entries and picks; with renders of both.

#include "translatetestartifacts.h"
#include "zortranslatelanguage.h"
#include "zortranslatelanguagemenu.h"
#include "zortranslatelayeritem.h"

#include <zorstyletheme.h>

#include <QAction>
#include <QApplication>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QPainter>
#include <QtTest>

namespace {

// Mouse handlers are the scene's to call; the test calls them the same way.
class Layer : public TranslateLayerItem
{
public:
    using TranslateLayerItem::TranslateLayerItem;
    using TranslateLayerItem::mouseDoubleClickEvent;
    using TranslateLayerItem::mouseMoveEvent;
    using TranslateLayerItem::mousePressEvent;
    using TranslateLayerItem::mouseReleaseEvent;
};

TranslateBlock block(const QRect &rect, const QString &text)
{
    TranslateBlock b;
    b.points = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()};
    b.text = text;
    b.srcText = QStringLiteral("src ") + text;
    return b;
}

// Three blocks in a row: A, an empty text, C.
TranslateBlockList threeBlocks()
{
    TranslateBlockList list;
    list.lang = QStringLiteral("de-de");
    list.blocks = {block(QRect(20, 20, 100, 30), QStringLiteral("A")), block(QRect(20, 80, 100, 30), QString()),
                   block(QRect(20, 140, 100, 30), QStringLiteral("C"))};
    return list;
}

enum Kind { Press, Move, Release, Double };

// One mouse event, sent unaccepted; 1 when the handler accepted it.
int send(Layer &layer, Kind kind, QPointF pos, Qt::MouseButton button = Qt::LeftButton)
{
    static const QEvent::Type types[] = {QEvent::GraphicsSceneMousePress, QEvent::GraphicsSceneMouseMove,
                                         QEvent::GraphicsSceneMouseRelease, QEvent::GraphicsSceneMouseDoubleClick};
    QGraphicsSceneMouseEvent event(types[kind]);
    event.setScenePos(pos);
    event.setButton(kind == Move ? Qt::NoButton : button);
    event.setButtons(kind == Release ? Qt::NoButton : Qt::MouseButtons(button));
    event.setAccepted(false);
    switch (kind) {
    case Press: layer.mousePressEvent(&event); break;
    case Move: layer.mouseMoveEvent(&event); break;
    case Release: layer.mouseReleaseEvent(&event); break;
    case Double: layer.mouseDoubleClickEvent(&event); break;
    }
    return event.isAccepted() ? 1 : 0;
}

QString selection(const Layer &layer)
{
    QString marks;
    for (const TranslateBlockItem *item : layer.blocks())
        marks += item->isTextSelected() ? QLatin1Char('x') : QLatin1Char('.');
    return marks;
}

} // namespace

class TestTranslateLayer : public QObject
{
    Q_OBJECT

private slots:
    void texts();
    void mouse_data();
    void mouse();
    void replaceList();
    void renderLayer();
    void menuEntries_data();
    void menuEntries();
    void menuPick();
    void renderMenu_data();
    void renderMenu();
};

void TestTranslateLayer::texts()
{
    QGraphicsPixmapItem image(QPixmap(200, 200));
    Layer layer(&image);
    QCOMPARE(layer.boundingRect(), QRectF(0, 0, 200, 200));
    QVERIFY(layer.flags() & QGraphicsItem::ItemHasNoContents);
    QCOMPARE(layer.getAllText(), QString());
    layer.setTranslateBlockList(threeBlocks());
    QCOMPARE(layer.languageCode(), QStringLiteral("de-de"));
    QCOMPARE(layer.getSelectedText(), QString());
    QVERIFY(!layer.hasSelectedText());
    QCOMPARE(layer.getAllText(), QStringLiteral("A\n\nC"));
    layer.blocks().at(0)->setTextSelected(true);
    layer.blocks().at(2)->setTextSelected(true);
    QCOMPARE(layer.getSelectedText(), QStringLiteral("A\nC"));
    layer.selectedAllText();
    QCOMPARE(layer.getSelectedText(), QStringLiteral("A\n\nC"));
    layer.clearSelectedArea();
    QVERIFY(!layer.hasSelectedText());
    QCOMPARE(layer.blocks().first()->cursor().shape(), Qt::IBeamCursor);
}

void TestTranslateLayer::mouse_data()
{
    // Steps "kind x y button" (Press/Move/Release/Double; left, right, middle),
    // the acceptance of each step (a handler that returns without deciding
    // leaves the event unaccepted), selection marks before and after, and the
    // drag handler's calls. The filter takes the right button.
    QTest::addColumn<QString>("pre");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("accepted");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("drags");

    QTest::newRow("press outside clears, left to the pin") << "x.x" << "P 300 300 l" << "0" << "..." << 0;
    QTest::newRow("click on a selected block clears") << "x.." << "P 50 30 l;R 50 30 l" << "11" << "..." << 0;
    QTest::newRow("drag of 31 units selects nothing") << "..x" << "P 50 30 l;M 50 61 l;R 50 61 l" << "111" << "..."
                                                      << 0;
    QTest::newRow("drag of 40 units down right") << "..." << "P 50 30 l;M 74 62 l;R 74 62 l" << "111" << "x.." << 0;
    QTest::newRow("drag of 40 units up left") << "..." << "P 100 150 l;M 76 118 l;R 76 118 l" << "111" << "..x" << 0;
    QTest::newRow("drag over two blocks") << "..x" << "P 50 30 l;M 90 90 l;R 90 90 l" << "111" << "xx." << 0;
    QTest::newRow("zero height drag") << "..." << "P 30 30 l;M 90 30 l;R 90 30 l" << "111" << "..." << 0;
    QTest::newRow("drag from a selected block") << ".x." << "P 50 90 l;M 50 200 l;M 60 200 l;R 60 200 l" << "1001"
                                                << ".x." << 2;
    QTest::newRow("filtered button") << "x.." << "P 300 300 r;P 50 30 r;M 50 90 r;R 50 30 r;D 50 30 r" << "00000"
                                     << "x.." << 0;
    QTest::newRow("middle button") << "x.." << "P 50 30 m;D 50 90 m" << "00" << "x.." << 0;
    QTest::newRow("double click selects one more") << "x.." << "P 50 150 l;R 50 150 l;D 50 150 l;R 50 150 l"
                                                   << "1110" << "..x" << 0;
    QTest::newRow("double click outside") << "x.." << "D 300 300 l" << "0" << "x.." << 0;
    QTest::newRow("release without press") << "x.." << "R 50 30 l" << "0" << "x.." << 0;
}

void TestTranslateLayer::mouse()
{
    QFETCH(QString, pre);
    QFETCH(QString, steps);
    QFETCH(QString, accepted);
    QFETCH(QString, after);
    QFETCH(int, drags);

    QGraphicsPixmapItem image(QPixmap(400, 400));
    Layer layer(&image);
    layer.setTranslateBlockList(threeBlocks());
    for (int i = 0; i < pre.size(); ++i)
        layer.blocks().at(i)->setTextSelected(pre.at(i) == QLatin1Char('x'));
    int dragCalls = 0;
    layer.dragTextHandler = [&dragCalls] { ++dragCalls; };
    layer.mouseEventFilter = [](QGraphicsSceneMouseEvent *event) {
        return (event->button() | event->buttons()) & Qt::RightButton;
    };

    QString got;
    for (const QString &step : steps.split(QLatin1Char(';'))) {
        const QStringList parts = step.split(QLatin1Char(' '));
        const Kind kind = parts.at(0) == "P" ? Press : parts.at(0) == "M" ? Move : parts.at(0) == "R" ? Release : Double;
        const Qt::MouseButton button = parts.at(3) == "l" ? Qt::LeftButton
            : parts.at(3) == "r"                         ? Qt::RightButton
                                                         : Qt::MiddleButton;
        const QPointF pos(parts.at(1).toDouble(), parts.at(2).toDouble());
        got += QString::number(send(layer, kind, pos, button));
    }
    QCOMPARE(got, accepted);
    QCOMPARE(selection(layer), after);
    QCOMPARE(dragCalls, drags);
}

void TestTranslateLayer::replaceList()
{
    QGraphicsPixmapItem image(QPixmap(200, 200));
    Layer layer(&image);
    layer.setTranslateBlockList(threeBlocks());
    layer.selectedAllText();
    QCOMPARE(layer.childItems().size(), 3);
    TranslateBlockList empty;
    empty.lang = QStringLiteral("fr-fr");
    layer.setTranslateBlockList(empty);
    QCOMPARE(layer.childItems().size(), 0);
    QVERIFY(layer.blocks().isEmpty());
    QCOMPARE(layer.languageCode(), QStringLiteral("fr-fr"));
    QVERIFY(!layer.hasSelectedText());
}

void TestTranslateLayer::renderLayer()
{
    QImage page(260, 200, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
        QPainter painter(&page);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(18);
        painter.setFont(font);
        const QStringList lines = {QStringLiteral("Good morning"), QStringLiteral("How are you?"),
                                   QStringLiteral("See you soon")};
        for (int i = 0; i < 3; ++i)
            painter.drawText(QRect(20, 20 + 60 * i, 220, 30), Qt::AlignLeft | Qt::AlignVCenter, lines.at(i));
    }
    QGraphicsScene scene;
    auto *image = scene.addPixmap(QPixmap::fromImage(page));
    auto *layer = new Layer(image);
    TranslateBlockList list;
    list.blocks = {block(QRect(16, 20, 150, 30), QStringLiteral("Good morning")),
                   block(QRect(16, 80, 150, 30), QStringLiteral("How are you?")),
                   block(QRect(16, 140, 150, 30), QStringLiteral("See you soon"))};
    layer->setTranslateBlockList(list);
    layer->blocks().at(0)->setTextSelected(true);
    layer->blocks().at(2)->setTextSelected(true);

    QImage out(page.size(), QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    scene.render(&painter, QRectF(out.rect()), scene.sceneRect());
    painter.end();
    // Selected blocks are tinted blue, the unselected one is left as it is.
    const QColor selected = out.pixelColor(18, 22);
    QVERIFY(selected.blue() > 200 && selected.red() < 180);
    QCOMPARE(out.pixelColor(18, 82), QColor(Qt::white));
    if (!translateTestArtifact(QStringLiteral("translate_layer_two_selected.png")).isEmpty())
        QVERIFY(out.save(translateTestArtifact(QStringLiteral("translate_layer_two_selected.png"))));
}

void TestTranslateLayer::menuEntries_data()
{
    QTest::addColumn<QStringList>("codes");
    QTest::addColumn<QString>("current");
    QTest::addColumn<int>("checked");

    QTest::newRow("no list yet") << QStringList() << "en-us" << -1;
    QTest::newRow("start-up list") << defaultTranslateLanguageCodes() << "en-us" << 3;
    QTest::newRow("unknown code") << defaultTranslateLanguageCodes() << "auto" << -1;
    QTest::newRow("alias is not the code") << defaultTranslateLanguageCodes() << "en" << -1;
    QTest::newRow("twice listed, the last") << QStringList{"de-de", "fr-fr", "de-de"} << "de-de" << 2;
}

void TestTranslateLayer::menuEntries()
{
    QFETCH(QStringList, codes);
    QFETCH(QString, current);
    QFETCH(int, checked);
    setTranslateLanguageList(codes);
    QMenu menu;
    auto *languages = new TranslateLanguageMenu(current, &menu);
    QCOMPARE(languages->parent(), &menu);
    const QList<QAction *> actions = menu.actions();
    QCOMPARE(actions.size(), codes.size());
    for (int i = 0; i < actions.size(); ++i) {
        QCOMPARE(actions.at(i)->property("languageCode").toString(), codes.at(i));
        QCOMPARE(actions.at(i)->text(), getTranslateLanguageString(codes.at(i)));
        QCOMPARE(actions.at(i)->isChecked(), i == checked);
        QCOMPARE(actions.at(i)->isCheckable(), i == checked);
        QCOMPARE(actions.at(i)->isEnabled(), i != checked);
    }
}

void TestTranslateLayer::menuPick()
{
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QMenu menu;
    auto *languages = new TranslateLanguageMenu(QStringLiteral("de-de"), &menu);
    QSignalSpy changed(languages, &TranslateLanguageMenu::sigLanguageChanged);
    QAction *german = menu.actions().at(defaultTranslateLanguageCodes().indexOf("de-de"));
    QAction *follow = menu.actions().first();
    QCOMPARE(follow->text(), QStringLiteral("Follow Software"));
    follow->trigger();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first().first().toString(), QStringLiteral("follow_software"));
    QVERIFY(follow->isChecked() && !follow->isEnabled());
    QVERIFY(german->isEnabled() && !german->isChecked() && !german->isCheckable());
}

void TestTranslateLayer::renderMenu_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("light_ratio1") << int(ZorStyleTheme::Light) << qreal(1);
    QTest::newRow("dark_ratio1") << int(ZorStyleTheme::Dark) << qreal(1);
    QTest::newRow("light_ratio2") << int(ZorStyleTheme::Light) << qreal(2);
    QTest::newRow("dark_ratio2") << int(ZorStyleTheme::Dark) << qreal(2);
}

void TestTranslateLayer::renderMenu()
{
    QFETCH(int, theme);
    QFETCH(qreal, ratio);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(theme));
    ZorStyleTheme::instance()->realLoadMainQss();
    setTranslateLanguageList(defaultTranslateLanguageCodes());
    QMenu menu;
    ZorStyleTheme::instance()->preProcess(&menu, false);
    new TranslateLanguageMenu(QStringLiteral("ja-jp"), &menu);
    menu.popup(QPoint(10, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QImage out(menu.size() * ratio, QImage::Format_ARGB32_Premultiplied);
    out.setDevicePixelRatio(ratio);
    out.fill(Qt::transparent);
    menu.render(&out);
    menu.close();
    QVERIFY(out.width() > 100 && out.height() > 18 * 20 * ratio);
    const QString path =
        translateTestArtifact(QStringLiteral("translate_language_menu_%1.png").arg(QTest::currentDataTag()));
    if (!path.isEmpty())
        QVERIFY(out.save(path));
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::Light);
}

QTEST_MAIN(TestTranslateLayer)
#include "test_translate_layer.moc"
