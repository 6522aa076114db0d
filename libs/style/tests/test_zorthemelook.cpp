// Renders a themed panel in light and dark mode for a person to look at, and
// probes the pixels that must carry the theme's colours.

#include "zorbelicon.h"
#include "zoriconbutton.h"
#include "zorproxystyle.h"
#include "zorshadow.h"
#include "zorstyletheme.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QtTest>

namespace {

constexpr int kCanvasW = 560;
constexpr int kCanvasH = 300;
const QRect kPanelRect(30, 30, 300, 230);

struct Probes
{
    QPoint checkBoxFill;
    QRect radioIndicator;
    QPoint panelBackground;
    QPoint iconGlyph;
    QPoint checkedIconGlyph;
    QPoint menuBackground;
    QPoint menuSelected;
    QPoint shadow;
};

QRect indicatorRect(QAbstractButton *button, QStyle::SubElement element)
{
    QStyleOptionButton option;
    option.initFrom(button);
    return button->style()->subElementRect(element, &option, button);
}

} // namespace

class TestZorThemeLook : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void panel_data();
    void panel();

private:
    QImage renderPanel(Probes &probes);
};

void TestZorThemeLook::initTestCase()
{
    ZorbelIcon::Init();
    ZorStyleTheme::instance();
}

QImage TestZorThemeLook::renderPanel(Probes &probes)
{
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->realLoadMainQss();

    QImage canvas(kCanvasW, kCanvasH, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(theme->color(theme->ColorBg1));
    QPainter painter(&canvas);

    // The shadowed rounded panel.
    RoundedRectShadowCache shadowCache;
    DrawRoundedRectShadow(&painter, shadowCache, kPanelRect, 10, 16, QColor(0, 0, 0, 110), 4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme->color(theme->ColorBg0));
    painter.drawRoundedRect(kPanelRect, 10, 10);
    probes.panelBackground = kPanelRect.topLeft() + QPoint(150, 215);
    probes.shadow = QPoint(kPanelRect.center().x(), kPanelRect.bottom() + 8);

    // The controls, styled like any window of the program.
    QWidget panel;
    panel.setAttribute(Qt::WA_TranslucentBackground);
    panel.setWindowFlags(Qt::FramelessWindowHint);
    panel.resize(kPanelRect.size() - QSize(20, 20));
    AppleStyleParams params;
    params.pixelRatio = 1.0;
    params.qssFiles = QStringList{theme->getCommonWindowQssPath()};
    params.addCommonQss = false;
    theme->appleStyleTo(&panel, params);

    auto *title = new QLabel(QStringLiteral("Zorbel"), &panel);
    title->setGeometry(10, 4, 200, 30);
    auto *checked = new QCheckBox(QStringLiteral("Pin after capture"), &panel);
    checked->setChecked(true);
    checked->setGeometry(10, 44, 250, 28);
    auto *unchecked = new QCheckBox(QStringLiteral("Play sound"), &panel);
    unchecked->setGeometry(10, 76, 250, 28);
    auto *radio = new QRadioButton(QStringLiteral("Dark title bar"), &panel);
    radio->setChecked(true);
    radio->setGeometry(10, 108, 250, 28);
    auto *otherRadio = new QRadioButton(QStringLiteral("Light title bar"), &panel);
    otherRadio->setGeometry(10, 140, 250, 28);

    const QList<ushort> glyphs{0xE607, 0xE617, 0xE62E, 0xE69C, 0xE6EC, 0xE848};
    QList<ZorIconButton *> buttons;
    for (int i = 0; i < glyphs.size(); ++i) {
        auto *button = new ZorIconButton(&panel);
        button->setIconChar(QChar(glyphs.at(i)));
        button->setIconSize(28);
        button->setIconColor(theme->color(theme->ColorFgIcon));
        button->setCheckable(true);
        button->setCheckedColor(theme->color(theme->ColorMain));
        button->setGeometry(10 + i * 44, 174, 36, 36);
        buttons.append(button);
    }
    buttons.at(1)->setChecked(true);
    panel.ensurePolished();
    const QList<QWidget *> children = panel.findChildren<QWidget *>();
    for (QWidget *child : children)
        child->ensurePolished();
    const QPoint panelOrigin = kPanelRect.topLeft() + QPoint(10, 10);
    panel.render(&painter, panelOrigin, QRegion(), QWidget::DrawChildren);

    const QRect box = indicatorRect(checked, QStyle::SE_CheckBoxIndicator).translated(checked->pos() + panelOrigin);
    probes.checkBoxFill = box.topLeft() + QPoint(2, box.height() - 3);
    const QRect ring = indicatorRect(radio, QStyle::SE_RadioButtonIndicator).translated(radio->pos() + panelOrigin);
    probes.radioIndicator = ring;
    // The copy glyph's right sheet edge and the pin's head.
    probes.iconGlyph = buttons.at(4)->geometry().center() + panelOrigin;
    probes.checkedIconGlyph = buttons.at(4)->geometry().center() + panelOrigin - buttons.at(4)->pos() + buttons.at(1)->pos();

    // A menu beside the panel, with one checked entry and one highlighted.
    QMenu menu;
    theme->preProcess(&menu, false);
    menu.addAction(QStringLiteral("Copy"));
    QAction *pin = menu.addAction(QStringLiteral("Pin to screen"));
    menu.addSeparator();
    QAction *sound = menu.addAction(QStringLiteral("Capture sound"));
    sound->setCheckable(true);
    sound->setChecked(true);
    menu.addAction(QStringLiteral("Settings…"));
    menu.ensurePolished();
    menu.adjustSize();
    menu.setActiveAction(pin);
    const QPoint menuOrigin(kPanelRect.right() + 40, 40);
    menu.render(&painter, menuOrigin, QRegion(), QWidget::DrawChildren);
    const QRect pinRect = menu.actionGeometry(pin).translated(menuOrigin);
    probes.menuSelected = QPoint(pinRect.right() - 8, pinRect.center().y());
    const QRect soundRect = menu.actionGeometry(sound).translated(menuOrigin);
    probes.menuBackground = QPoint(soundRect.right() - 4, soundRect.center().y());
    painter.end();
    return canvas;
}

void TestZorThemeLook::panel_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("file");
    QTest::newRow("light") << int(ZorStyleTheme::Light) << "theme-look-light.png";
    QTest::newRow("dark") << int(ZorStyleTheme::Dark) << "theme-look-dark.png";
}

void TestZorThemeLook::panel()
{
    QFETCH(int, mode);
    QFETCH(QString, file);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    Probes probes;
    const QImage image = renderPanel(probes);

    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(image.save(QDir(folder).filePath(file)));

    auto rgb = [&](QPoint p) { return image.pixelColor(p).rgb(); };
    QCOMPARE(rgb(probes.panelBackground), theme->color(theme->ColorBg0).rgb());
    QCOMPARE(rgb(probes.checkBoxFill), theme->color(theme->ColorMain).rgb());
    // The checked ring is 4/16 of the indicator wide: somewhere on its left
    // half of the middle row it is solid main colour, the centre is white.
    const QRect ring = probes.radioIndicator;
    bool ringFound = false;
    for (int x = ring.left(); x < ring.center().x() && !ringFound; ++x)
        ringFound = rgb(QPoint(x, ring.center().y())) == theme->color(theme->ColorMain).rgb();
    QVERIFY(ringFound);
    QCOMPARE(rgb(ring.center()), QColor(Qt::white).rgb());
    QCOMPARE(rgb(probes.iconGlyph), theme->color(theme->ColorFgIcon).rgb());
    QCOMPARE(rgb(probes.checkedIconGlyph), theme->color(theme->ColorMain).rgb());
    QCOMPARE(rgb(probes.menuBackground), theme->color(theme->ColorBg2).rgb());
    QCOMPARE(rgb(probes.menuSelected), theme->color(theme->ColorMainFill).rgb());
    // The shadow darkens the background below the panel.
    const QColor below = image.pixelColor(probes.shadow);
    QVERIFY(below.lightness() < theme->color(theme->ColorBg1).lightness());
}

QTEST_MAIN(TestZorThemeLook)
#include "test_zorthemelook.moc"
