// Paints the kit's menus, choosers, dialogs and small widgets in both themes
// at the ratio of the run's DPI (96 gives ratio 1, 192 ratio 2) into PNGs for
// a person to check.

#include "zorbubblemenu.h"
#include "zorcolorbuttons.h"
#include "zorcolorpicker.h"
#include "zorarrowheadpicker.h"
#include "zorbordercorner.h"
#include "zorbrokenlineconfigwidget.h"
#include "zorcountdowndialog.h"
#include "zorfontcombobox.h"
#include "zorloading.h"
#include "zorpermissiondialog.h"
#include "zorpopupmenubutton.h"
#include "zorprocessselectdialog.h"
#include "zorsuffixcombolineedit.h"
#include "zorcombobox.h"
#include "zorqrcodewidget.h"
#include "zortogglebutton.h"
#include "zorbelicon.h"
#include "zorrenderhelpers.h"
#include "zortesttime.h"

#include <QAbstractItemView>
#include <QAction>
#include <QListView>
#include <QMenu>
#include <QGraphicsScene>
#include <QColorDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using namespace zorrender;

namespace {

// The permission cards are shown and placed: a card added to the open
// dialog shows at the next turn of the event loop, and is laid out after it,
// its height once its text has wrapped.
bool cardsLaidOut(const ZorPermissionDialog &dialog)
{
    QLayout *layout = dialog.cardsLayout();
    int cards = 0;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *w = layout->itemAt(i)->widget();
        if (!w)
            continue;
        if (!w->isVisible() || w->geometry().isEmpty())
            return false;
        // Tall enough for its wrapped text.
        const int wanted = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
        if (w->height() < wanted)
            return false;
        ++cards;
    }
    return cards > 0;
}

} // namespace

class TestZorWidgetRestRenders : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { gPrefix = "widget-rest"; }
    void bubbleMenu();
    void colorButtons();
    void fontChooser();
    void standardDialogs();
    void toggles();
    void countdown();
    void qrCode();
    void markers();
    void spinners();
    void suffixEdit();
    void arrowPickers();
    void permissionDialog();
    void processChooser();
    void brokenLineForm();
    void splitButton();
    void colorPicker();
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

void TestZorWidgetRestRenders::colorButtons()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QVBoxLayout(&surface);
        auto *none = new ColorSelectButton;
        auto *byDefault = new ColorSelectButton;
        byDefault->setDisplayState(QColor(), QColor("#3478F6"));
        auto *own = new ColorSelectButton;
        own->setDisplayState(QColor(255, 80, 60, 120), QColor());
        for (auto *button : {none, byDefault, own}) {
            button->setIconSize(QSize(sca(28), sca(16)));
            layout->addWidget(button);
        }
        auto *row = new QHBoxLayout;
        const QColor colours[] = {QColor("#FF3B30"), QColor("#34C759"), QColor(0, 122, 255, 110)};
        for (int kind = 0; kind < 3; ++kind) {
            auto *radio = new ColorRadioButton;
            radio->kind = kind;
            radio->setColor(colours[kind]);
            radio->setChecked(kind == 2);
            row->addWidget(radio);
        }
        row->addStretch();
        layout->addLayout(row);
        styleSurface(surface, {});
        surface.resize(sca(260), surface.sizeHint().height());
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "colorbuttons", theme);
    }
}

void TestZorWidgetRestRenders::fontChooser()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QVBoxLayout(&surface);
        auto *combo = new ZorFontComboBox;
        combo->addItems({"DejaVu Sans", "DejaVu Serif", "Noto Sans", "Noto Serif"});
        layout->addWidget(combo);
        styleSurface(surface, {});
        surface.resize(sca(240), surface.sizeHint().height());
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        ZorFontListTooltip tooltip(combo, ratio(), QRect(0, 0, sca(800), sca(600)));
        tooltip.displayFontFamily("DejaVu Serif", QPoint(sca(300), sca(300)), QPoint(sca(100), sca(300)));
        tooltip.show();
        save(compose({zorRender(surface), zorRender(tooltip)}, theme.backdrop, sca(8)), "fontchooser", theme);
    }
}

void TestZorWidgetRestRenders::standardDialogs()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QColorDialog colour(QColor("#3478F6"));
        colour.setOptions(QColorDialog::DontUseNativeDialog | QColorDialog::ShowAlphaChannel);
        styleSurface(colour, {});
        colour.show();
        QVERIFY(QTest::qWaitForWindowExposed(&colour));
        QFontDialog font(QFont("DejaVu Sans", 12));
        font.setOption(QFontDialog::DontUseNativeDialog);
        styleSurface(font, {});
        font.show();
        QVERIFY(QTest::qWaitForWindowExposed(&font));
        save(compose({zorRender(colour), zorRender(font)}, theme.backdrop, sca(8)), "dialoghelpers", theme);
    }
}

void TestZorWidgetRestRenders::toggles()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QVBoxLayout(&surface);
        auto *toggle = new ZorToggleButton({"Image", "Text", "Side by side"});
        toggle->setPixelRatio(ratio());
        toggle->setEqualWidth(true);
        toggle->setCurrentIndex(1);
        layout->addWidget(toggle);
        auto *row = new QHBoxLayout;
        auto *off = new ZorSliderSwitch;
        auto *on = new ZorSliderSwitch;
        on->setChecked(true);
        row->addWidget(off);
        row->addWidget(on);
        row->addStretch();
        layout->addLayout(row);
        styleSurface(surface, {":/ZorWidget/ZorToggleButtonQss"});
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "toggles", theme);
    }
}

void TestZorWidgetRestRenders::countdown()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorCountdownDialog::Params params;
        params.seconds = 3;
        params.text = "Recording in %1s";
        ZorCountdownDialog dialog(params);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // A pause: the bar a moment in, as a user sees it while it empties.
        zorTestPause(400);
        save(compose({zorRender(dialog)}, theme.backdrop, sca(8)), "countdown", theme);
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
    }
}

void TestZorWidgetRestRenders::qrCode()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QHBoxLayout(&surface);
        auto *plain = new ZorQrCodeWidget(QSize(sca(160), sca(160)));
        plain->setQrCode("https://zorbel.example/login?code=42", ZorQrCodeWidget::Medium);
        auto *withLogo = new ZorQrCodeWidget(QSize(sca(160), sca(160)));
        withLogo->setLogo(ZorbelIcon::Pixmap(QChar(0xE607), QColor("#3478F6"), sca(64)));
        withLogo->setQrCode("https://zorbel.example/login?code=42", ZorQrCodeWidget::High);
        auto *loading = new ZorQrCodeWidget(QSize(sca(160), sca(160)));
        loading->setLoading();
        for (auto *w : {plain, withLogo, loading})
            layout->addWidget(w);
        layout->setContentsMargins(sca(16), sca(16), sca(16), sca(16));
        layout->setSpacing(sca(16));
        styleSurface(surface, {});
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "qrcode", theme);
    }
}

void TestZorWidgetRestRenders::markers()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QImage image(sca(240), sca(160), QImage::Format_ARGB32_Premultiplied);
        image.fill(theme.backdrop);
        QPainter painter(&image);
        const QRectF selection(sca(30), sca(30), sca(180), sca(100));
        painter.setPen(QPen(QColor("#3478F6"), ratio()));
        painter.drawRect(selection);
        ZorBorderCorner::drawRectCornerMarkers(&painter, selection, 5 * ratio(), QColor("#3478F6"), Qt::white);
        ZorBorderCorner::drawRectEdgeMarkers(&painter, selection, 5 * ratio(), QColor("#3478F6"), Qt::white);
        painter.end();
        save(image, "markers", theme);
    }
}

void TestZorWidgetRestRenders::spinners()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget host;
        host.resize(sca(260), sca(160));
        styleSurface(host, {});
        auto *label = new LoadingLabel("Loading image", &host);
        auto *indicator = new LoadingIndicator(&host);
        indicator->setSize(sca(20));
        indicator->setWidth(sca(3));
        indicator->move(sca(8), sca(8));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QVERIFY(label->isVisible());

        QGraphicsScene scene(0, 0, sca(260), sca(160));
        scene.setBackgroundBrush(theme.backdrop);
        LoadingIndicatorItem::Params params;
        params.rect = QRectF(0, 0, sca(260), sca(160));
        params.pixelRatio = ratio();
        auto *item = new LoadingIndicatorItem(params);
        scene.addItem(item);
        QImage sceneImage(sca(260), sca(160), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&sceneImage);
        scene.render(&painter);
        painter.end();
        save(compose({zorRender(host), sceneImage}, theme.backdrop, sca(8)), "spinners", theme);
    }
}

void TestZorWidgetRestRenders::suffixEdit()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QVBoxLayout(&surface);
        auto *edit = new ZorSuffixComboLineEdit;
        edit->setSuffixes({".png", ".jpg", ".webp"});
        edit->setCurrentSuffix(".png");
        edit->setText("Zorbel_%Y-%m-%d");
        layout->addWidget(edit);
        styleSurface(surface, {});
        surface.resize(sca(320), surface.sizeHint().height());
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        // Never below the ratio-1 sizes: 76 and 82 at ratio 1, 152 and 164 at 2.
        const double r = std::max(ratio(), 1.0);
        QCOMPARE(edit->suffixSelector()->width(), qRound(76 * r));
        QCOMPARE(edit->textMargins().right(), qRound(76 * r) + qRound(6 * r));
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "suffixedit", theme);
    }
}

void TestZorWidgetRestRenders::arrowPickers()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QHBoxLayout(&surface);
        auto *startPicker = new ArrowHeadComboBox(ArrowHeadComboBox::ArrowDirection::Start);
        startPicker->setArrowType(4);
        auto *endPicker = new ArrowHeadComboBox(ArrowHeadComboBox::ArrowDirection::End, nullptr,
                                                ArrowHeadComboBox::WithPullOut);
        endPicker->setArrowType(2);
        for (auto *picker : {startPicker, endPicker}) {
            picker->setFixedSize(sca(64), sca(28));
            layout->addWidget(picker);
        }
        styleSurface(surface, {});
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        // The end picker's list as it opens, its third entry selected.
        QListView list;
        list.setModel(endPicker->model());
        list.setItemDelegate(new ArrowHeadDelegate(ArrowHeadDelegate::End, &list));
        list.setCurrentIndex(endPicker->model()->index(2, 0));
        styleSurface(list, {});
        list.resize(sca(70) + 4, 12 * 30 + 4);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        save(compose({zorRender(surface), zorRender(list)}, theme.backdrop, sca(8)), "arrowpickers", theme);
    }
}

void TestZorWidgetRestRenders::permissionDialog()
{
    ZorPermissionDialog::Sources sources;
    sources.status = [](int kind, bool) { return kind == ZorPermissionDialog::Camera ? 3 : 2; };
    sources.guardAvailable = [] { return true; };
    ZorPermissionDialog::setSources(sources);
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorPermissionDialog dialog({ZorPermissionDialog::ScreenRecording, ZorPermissionDialog::Accessibility},
                                   "Screenshot");
        dialog.refreshStyleSheet(ratio());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        ZOR_TRY_VERIFY(!dialog.shownPendingTypes().isEmpty() && dialog.shownPendingTypes().size() == 3);
        ZOR_TRY_VERIFY(cardsLaidOut(dialog));
        save(compose({zorRender(dialog)}, theme.backdrop, sca(8)), "permissiondialog", theme);
    }
    ZorPermissionDialog::resetSources();
}

void TestZorWidgetRestRenders::processChooser()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorProcessSelectDialog dialog(QCoreApplication::applicationFilePath() + ",firefox-esr,games/*");
        dialog.refreshStyleSheet(ratio());
        dialog.resize(sca(720) + 2 * sca(24), sca(520) + 2 * sca(24));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(compose({zorRender(dialog)}, theme.backdrop, sca(8)), "processchooser", theme);
    }
}

void TestZorWidgetRestRenders::brokenLineForm()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorBrokenLineConfigWidget form;
        form.setPen(QPen(QColor("#E5484D"), 4, Qt::DashLine));
        form.setEndArrowType(2);
        styleSurface(form, {});
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        save(compose({zorRender(form)}, theme.backdrop, sca(8)), "brokenlineform", theme);
    }
}

void TestZorWidgetRestRenders::splitButton()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        auto *layout = new QHBoxLayout(&surface);
        auto *on = new ZorPopupMenuButton;
        auto *off = new ZorPopupMenuButton;
        for (auto *button : {on, off}) {
            button->setButtonSize(sca(28));
            button->setIconSize(sca(16));
            button->setMenuItems({{1, QChar(0xE607), "Copy", "Ctrl+C"},
                                  {2, QChar(0xE65C), "Translate", ""},
                                  {3, QChar(), "Plain text", "Ctrl+T"}});
            layout->addWidget(button);
        }
        off->setMainButtonChecked(false);
        layout->addStretch();
        styleSurface(surface, {});
        surface.resize(sca(140), surface.sizeHint().height());
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        on->menu()->actions().at(1)->trigger();
        on->menu()->popup(QPoint(0, 0));
        QVERIFY(QTest::qWaitForWindowExposed(on->menu()));
        save(compose({zorRender(surface), zorRender(*on->menu())}, theme.backdrop, sca(8)), "splitbutton", theme);
        on->menu()->hide();
    }
}

void TestZorWidgetRestRenders::colorPicker()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorColorPicker picker(QColor(255, 136, 0, 178));
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        save(compose({zorRender(picker)}, theme.backdrop, sca(8)), "colorpicker", theme);
    }
}

ZOR_WIDGET_TEST_MAIN(TestZorWidgetRestRenders)
#include "test_zorwidgetrestrenders.moc"
