// Paints the kit's menus, choosers, dialogs and small widgets in both themes
// at the ratio of the run's DPI (96 gives ratio 1, 192 ratio 2) into PNGs for
// a person to check.

#include "zorbubblemenu.h"
#include "zorbelicon.h"
#include "zorrenderhelpers.h"

#include <QAction>

using namespace zorrender;

class TestZorWidgetRestRenders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gPrefix = "widget-rest"; }
    void bubbleMenu();
};

void TestZorWidgetRestRenders::bubbleMenu()
{
    const QList<QPair<QChar, QString>> entries = {
        {QChar(0xE607), "Copy"}, {QChar(0xE65C), "Translate"}, {QChar(0xE60A), "Highlight"}, {QChar(0xE61F), "Search"}};
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QList<QImage> images;
        for (bool withPalette : {false, true}) {
            QObject owner;
            auto *menu = new ZorBubbleMenu;
            for (const auto &entry : entries)
                menu->addAction(new QAction(ZorbelIcon::Icon(entry.first, Qt::white, 64), entry.second, &owner));
            menu->setActionSelected(menu->items().at(2)->action, withPalette);
            ZorBubbleSubMenuColorPalette *palette = nullptr;
            if (withPalette) {
                palette = new ZorBubbleSubMenuColorPalette;
                menu->setSubMenu(palette);
            }
            menu->popup(QRect(sca(200), sca(300), sca(160), sca(20)), QRect(0, 0, sca(800), sca(600)));
            if (palette) {
                palette->setColorList("#FFE066;#A5E887;#7FD1FF;#FF9CB5;#C6A8FF;#FFB370");
                palette->setCurrentColor(QColor("#A5E887"));
                palette->show();
            }
            images << zorRender(*menu);
            delete menu;
        }
        save(compose(images, theme.backdrop, sca(8)), "bubblemenu", theme);
    }
}

ZOR_WIDGET_TEST_MAIN(TestZorWidgetRestRenders)
#include "test_zorwidgetrestrenders.moc"
