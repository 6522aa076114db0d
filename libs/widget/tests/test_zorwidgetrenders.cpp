// Paints every visible widget of the kit in both themes at the ratio of the
// run's DPI (96 gives ratio 1, 192 ratio 2) into PNGs for a person to check.

#include "floatpanel.h"
#include "floatpanelhosts.h"
#include "zorcombobox.h"
#include "zordialog.h"
#include "zorflatbutton.h"
#include "zorimageview.h"
#include "zorpixelratio.h"
#include "zorpopupbutton.h"
#include "zorslider.h"
#include "zorstyletheme.h"
#include "zorwidgettest.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "zorrenderhelpers.h"
#include "zortesttime.h"

using namespace zorrender;

class TestZorWidgetRenders : public QObject
{
    Q_OBJECT
private slots:
    void dialog();
    void floatPanels();
    void slider();
    void comboBoxes();
    void multiSelect();
    void flatButtons();
    void imageView();
    void popupButton();
};

void TestZorWidgetRenders::dialog()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        ZorDialog dialog;
        dialog.setWindowTitle("Export settings");
        dialog.showTopmostButton(true);
        dialog.showMaximizeButton(true);
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        layout->addWidget(new QLabel("File name"));
        auto *edit = new QLineEdit("Zorbel_2026-12-17.png");
        layout->addWidget(edit);
        auto *progress = new QLabel("Saving 3 of 12");
        progress->setProperty("LabelType", "DialogProgressText");
        layout->addWidget(progress);
        auto *track = new ZorSlider;
        track->setValue(40);
        layout->addWidget(track);
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(new QPushButton("Cancel"));
        auto *ok = new QPushButton("Save");
        ok->setProperty("ButtonType", "Main");
        buttons->addWidget(ok);
        layout->addLayout(buttons);
        dialog.setMainWidget(content);
        dialog.refreshStyleSheet(ratio());
        dialog.resize(sca(420) + 2 * sca(24), sca(260) + 2 * sca(24));
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        save(compose({zorRender(dialog)}, theme.backdrop, sca(8)), "dialog", theme);
    }
}

void TestZorWidgetRenders::floatPanels()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QList<QImage> images;
        for (bool nearBottom : {false, true}) {
            QWidget window;
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            window.setGeometry(QRect(QPoint(area.left() + 200, nearBottom ? area.bottom() - 60 : area.top() + 40),
                                     QSize(sca(40), sca(32))));
            auto *host = new IconLabelWithFloatPanel(&window);
            host->setGeometry(0, 0, sca(40), sca(32));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            auto *panel = new FloatPanel;
            auto *content = new QWidget;
            content->setObjectName("centralwidget");
            auto *layout = new QVBoxLayout(content);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(new QLabel("Pen width"));
            auto *slider = new ZorSlider;
            slider->setStyleSheet(ZorStyleTheme::instance()->handleQss(
                "ZorSlider { qproperty-trackHeight: sca(20); qproperty-handleWidth: sca(18);\n"
                " qproperty-handleHeight: sca(14);\n qproperty-activeTrackColor: var(ColorMain);\n"
                " qproperty-inactiveTrackColor: var(surface/surface-secondary);\n }",
                ratio()));
            slider->setValue(35);
            layout->addWidget(slider);
            layout->addWidget(new FloatPanelDividerLine);
            layout->addWidget(new QCheckBox("Fill the shape"));
            panel->setCentralWidget(content);
            host->setPanel(panel);
            panel->onParentHoverEvent(true);
            ZOR_TRY_VERIFY(panel->isVisible());
            QCOMPARE(panel->arrowSide(), nearBottom ? 0 : 1);
            images << zorRender(*panel);
            delete panel;
        }
        save(compose(images, theme.backdrop, sca(8)), "float-panel", theme);
    }
}

void TestZorWidgetRenders::slider()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        surface.setObjectName("surface");
        styleSurface(surface, {});
        surface.setStyleSheet(surface.styleSheet()
                              + ZorStyleTheme::instance()->handleQss(
                                  "QWidget#surface { background: var(surface/surface);\n }\n"
                                  "ZorSlider { qproperty-trackHeight: sca(28); qproperty-handleWidth: sca(27);\n"
                                  " qproperty-handleHeight: sca(20);\n qproperty-activeTrackColor: var(ColorMain);\n"
                                  " qproperty-inactiveTrackColor: var(surface/surface-secondary);\n"
                                  " qproperty-handleColor: #ffffff;\n qproperty-ticksColor: var(surface/surface);\n"
                                  " qproperty-valueTooltipFontSize: sca(12);\n qproperty-tickPosition: TicksBelow;\n }",
                                  ratio()));
        auto *layout = new QVBoxLayout(&surface);
        layout->setContentsMargins(sca(16), sca(48), sca(16), sca(16));
        auto *slider = new ZorSlider;
        slider->setRange(0, 10);
        slider->setTickInterval(1);
        slider->setValue(6);
        layout->addWidget(slider);
        surface.resize(sca(260), sca(110));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        slider->updateTooltipValue();
        slider->valueTooltip()->updateContent();
        QImage image = zorRender(surface);
        // The tooltip is a window of its own: paint it where it would float.
        const QImage tip = zorRender(*slider->valueTooltip());
        const QSize size = slider->valueTooltip()->calculateSize();
        const QRectF handle = slider->handleRect();
        const QPoint tipPos = slider->mapTo(&surface, QPoint(qRound(handle.center().x() - size.width() / 2.0),
                                                             qRound(handle.top() - 8 - size.height() + 14)));
        QPainter painter(&image);
        painter.drawImage(tipPos, tip);
        painter.end();
        save(compose({image}, theme.backdrop, sca(8)), "slider", theme);
    }
}

void TestZorWidgetRenders::comboBoxes()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        styleSurface(surface, {});
        auto *layout = new QHBoxLayout(&surface);
        auto *plain = new ZorComboBox;
        plain->addItems({"PNG", "JPEG", "WebP"});
        auto *styled = new ZorStyledComboBox;
        styled->addItems({"Rectangle", "Ellipse", "Arrow"});
        layout->addWidget(plain);
        layout->addWidget(styled);
        surface.resize(sca(320), sca(56));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        const QImage closed = zorRender(surface);
        styled->showPopup();
        QWidget *popup = styled->view()->window();
        ZOR_TRY_VERIFY(popup->isVisible());
        const QImage open = zorRender(*popup);
        styled->hidePopup();
        save(compose({closed, open}, theme.backdrop, sca(8)), "combo-box", theme);
    }
}

void TestZorWidgetRenders::multiSelect()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        styleSurface(surface, {});
        auto *layout = new QVBoxLayout(&surface);
        auto *box = new MultiSelectComboBox;
        box->addItems({"Alpha", "Beta", "Gamma", "Delta"});
        box->SetPlaceHolderText("Choose formats");
        box->setItemChecked(0, true);
        box->setItemChecked(1, true);
        box->setItemChecked(2, true);
        box->setItemChecked(3, true);
        layout->addWidget(box);
        surface.resize(sca(240), sca(56));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        const QImage closed = zorRender(surface);
        QCursor::setPos(QPoint(0, 0));
        box->showPopup();
        QWidget *popup = box->view()->window();
        ZOR_TRY_VERIFY(popup->isVisible());
        const QImage open = zorRender(*popup);
        box->hidePopup();
        save(compose({closed, open}, theme.backdrop, sca(8)), "multi-select", theme);
    }
}

void TestZorWidgetRenders::flatButtons()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        surface.setObjectName("surface");
        styleSurface(surface, {":/ZorWidget/ZorFlatButtonQss"});
        surface.setStyleSheet(surface.styleSheet()
                              + ZorStyleTheme::instance()->handleQss(
                                  "QWidget#surface { background: var(surface/surface); }", ratio()));
        auto *layout = new QHBoxLayout(&surface);
        auto *plain = new ZorFlatButton(QChar(0xE607), "Copy");
        auto *primary = new ZorFlatButton(QChar(0xE61D), "Save");
        primary->setPrimary(true);
        auto *popup = new ZorFlatButton(QChar(0xE65C), "More");
        popup->setPopupActive(true);
        auto *textGlyph = new ZorFlatButton(QChar('A'), "Text glyph");
        layout->addWidget(plain);
        layout->addWidget(primary);
        layout->addWidget(popup);
        layout->addWidget(textGlyph);
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        surface.adjustSize();
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "flat-button", theme);
    }
}

void TestZorWidgetRenders::imageView()
{
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        surface.setObjectName("surface");
        surface.setAttribute(Qt::WA_StyledBackground);
        surface.setStyleSheet(
            ZorStyleTheme::instance()->handleQss("QWidget#surface { background: var(background/background); }", 1));
        auto *view = new ZorImageView(&surface);
        view->setPixelRatio(ratio());
        view->setGeometry(0, 0, sca(360), sca(240));
        surface.resize(view->size());
        QImage image(480, 240, QImage::Format_ARGB32);
        image.fill(QColor(250, 250, 247));
        QPainter painter(&image);
        QFont font("DejaVu Sans");
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(QColor(30, 30, 30));
        const QString lines[2] = {"Recognised text", "over an image"};
        ZorImageView::TextSelectionData data;
        const QFontMetrics metrics(font);
        int textIndex = 0;
        for (int line = 0; line < 2; ++line) {
            const int baseline = 80 + line * 60;
            painter.drawText(40, baseline, lines[line]);
            int x = 40;
            for (QChar ch : lines[line]) {
                const int advance = metrics.horizontalAdvance(ch);
                TextSelectionRegion region;
                region.rect = QRectF(x, baseline - metrics.ascent(), advance, metrics.height());
                region.polygon = QPolygonF(region.rect);
                region.textIndex = textIndex++;
                region.lineIndex = line;
                region.blockIndex = 0;
                data.regions << region;
                data.text += ch;
                x += advance;
            }
            data.text += '\n';
            ++textIndex;
        }
        painter.end();
        data.lineCount = 2;
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        view->setImage(image);
        view->setTextSelectable(true);
        view->setTextHighlightEnabled(true);
        view->setTextSelectionData(data);
        view->setTextHighlightedCharacters({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        // Select "text over an": drag from the "t" of "text" to the end of "an".
        const QPoint from = view->mapFromScene(data.regions.at(11).rect.center());
        const QPoint to = view->mapFromScene(data.regions.at(21).rect.center());
        QMouseEvent press(QEvent::MouseButtonPress, from, view->viewport()->mapToGlobal(from), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QMouseEvent move(QEvent::MouseMove, to, view->viewport()->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, view->viewport()->mapToGlobal(to), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &release);
        QCOMPARE(view->selectedText(), QString("text\nover an"));
        save(compose({zorRender(surface)}, theme.backdrop, sca(8)), "image-view", theme);
    }
}

void TestZorWidgetRenders::popupButton()
{
    // The look belongs to the window holding the control, as a tool bar's sheet would give it.
    const QString sheet = QStringLiteral(
        "QWidget#surface { background: var(surface/surface);\n }\n"
        "#ZorPopupButton { margin: sca(2)px; }\n"
        "ZorIconButton { qproperty-iconSize: sca(20);\n qproperty-padding: sca(6);\n"
        " qproperty-iconColor: var(foreground/foreground);\n qproperty-checkedColor: var(ColorMain);\n }\n"
        "#ZorPopupButton_DropdownButton { border: none; font-size: 20pt; color: #71717A;"
        " padding: 0 sca(2)px; background: transparent; }\n"
        "ZorPopupMenu { padding: sca(6)px; border-radius: sca(10)px;\n background: var(surface/surface);\n }\n"
        "ZorPopupMenuItem { border-radius: sca(6)px; padding: sca(4)px sca(8)px; margin: sca(1)px; }\n"
        "ZorPopupMenuItem[selected=\"true\"] { background: var(ColorMain);\n }\n"
        "#ZorPopupMenuItemIconLabel { font-family: ZorbelIconfont; font-size: 18pt; padding-right: sca(8)px;\n"
        " color: var(foreground/foreground);\n }\n"
        "#ZorPopupMenuItemTitleLabel { font-size: 14pt;\n color: var(foreground/foreground);\n"
        " padding-right: sca(24)px; }\n"
        "#ZorPopupMenuItemShortcutLabel { font-size: 14pt; color: #71717A; }\n"
        "#btnAdjust { font-size: 12pt; background: transparent; border: none;\n color: var(foreground/muted);\n }\n");
    for (const Theme &theme : kThemes) {
        ZorStyleTheme::instance()->setThemeMode(theme.mode);
        QWidget surface;
        surface.setObjectName("surface");
        surface.setAttribute(Qt::WA_StyledBackground);
        surface.setStyleSheet(ZorStyleTheme::instance()->handleQss(sheet, ratio()));
        auto *layout = new QHBoxLayout(&surface);
        ZorPopupButton::Params params;
        params.items = {{QChar(0xE613), "Rectangle", "R", "rect", QKeySequence("R")},
                        {QChar(0xE602), "Ellipse", "E", "ellipse", QKeySequence("E")},
                        {QChar(0xE62A), "Arrow", "A", "arrow", QKeySequence("A")}};
        params.value = "ellipse";
        auto *button = new ZorPopupButton(params);
        layout->addWidget(button);
        layout->addStretch();
        button->setSelected("ellipse");
        button->setBlockedValues({"arrow"});
        surface.resize(sca(200), sca(56));
        surface.show();
        QVERIFY(QTest::qWaitForWindowExposed(&surface));
        const QImage closed = zorRender(surface);
        button->expandMenu();
        ZorPopupMenu *menu = button->dropdownButton()->menu();
        QVERIFY(menu);
        ZOR_TRY_VERIFY(menu->isVisible());
        const QImage list = zorRender(*menu);
        menu->close();
        save(compose({closed, list}, theme.backdrop, sca(8)), "popup-button", theme);
    }
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ZorbelIcon::Init();
    ZorSetCompositorOverride(1);
    TestZorWidgetRenders test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_zorwidgetrenders.moc"
