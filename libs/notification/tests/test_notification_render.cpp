// Renders the notification, actions bar and palette widgets in the light and
// the dark theme for a person to look at, and probes the colours that must
// follow the theme.

#include "actionsbar.h"
#include "zorbelicon.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorfeatureguidepanel.h"
#include "zormsgbox.h"
#include "zornotification.h"
#include "zorstyletheme.h"
#include "zortoastsmessage.h"
#include "zortesttime.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

QImage grab(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

QString themeName(int mode)
{
    return mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
}

bool near(QColor a, QColor b, int tolerance = 6)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

// Lays rendered widgets out in a column, each under a caption.
class Sheet
{
public:
    explicit Sheet(QColor background)
        : m_image(1000, 1500, QImage::Format_ARGB32_Premultiplied)
        , m_painter(&m_image)
    {
        m_image.fill(background);
        m_caption = background.lightness() > 128 ? QColor(60, 60, 60) : QColor(200, 200, 200);
    }
    QPoint place(const QString &caption, const QImage &part, int column = 0)
    {
        const int x = 20 + column * 490;
        int &y = column == 0 ? m_y0 : m_y1;
        m_painter.setPen(m_caption);
        m_painter.drawText(x, y + 14, caption);
        const QPoint at(x, y + 22);
        m_painter.drawImage(at, part);
        y += part.height() + 40;
        return at;
    }
    QImage finish()
    {
        m_painter.end();
        const int bottom = std::max(m_y0, m_y1);
        return m_image.copy(0, 0, m_image.width(), std::min(bottom, m_image.height()));
    }

private:
    QImage m_image;
    QPainter m_painter;
    QColor m_caption;
    int m_y0 = 10;
    int m_y1 = 10;
};

} // namespace

class TestNotificationRender : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void render_data();
    void render();
};

void TestNotificationRender::initTestCase()
{
    ZorbelIcon::Init();
    QStandardPaths::setTestModeEnabled(true);
    ZorNotification::SetSoundPlayer([] {});
}

void TestNotificationRender::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestNotificationRender::render()
{
    QFETCH(int, mode);
    ZorStyleTheme *theme = ZorStyleTheme::instance();
    theme->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    const QColor surface = theme->color("surface/surface");
    Sheet sheet(mode == ZorStyleTheme::Light ? QColor(226, 229, 234) : QColor(52, 54, 60));

    // A two-layer actions bar.
    QWidget host;
    host.resize(900, 300);
    auto *bar = new ActionsBar(1, ActionsBar::ActionsBarModeSubWidget, &host);
    bar->addButton(QChar(0xE62E), "Close", 0)->setObjectName("ActionButton");
    bar->addButton(QChar(0xE725), "Done", 0)->setCheckable(true);
    bar->addGapLine(0);
    bar->addButton(QChar(0xEAF3), "Add", 0);
    bar->addButton(QChar(0xEAFB), "Delete", 0);
    bar->addLayer();
    auto *combo = new ZorComboBox(bar->getLayer(1));
    combo->addItems({"Rectangle", "Ellipse"});
    ComboBoxWheelSwitcher::Install(combo, 100);
    bar->addWidget(combo, 1);
    bar->addLabel("Size", 0, 1);
    bar->addGapLine(1);
    QWidget *advanced = bar->addButton(QChar(0xE71B), "More", 1);
    bar->setWidgetToAdvanced(advanced, 1, true);
    bar->addAdvancedButton(QChar(), QChar(), 1);
    bar->setAdvancedDisplayType(1, AdvancedDisplayExpanded);
    host.show();
    bar->show();
    QCoreApplication::processEvents();
    bar->readjustSize(true);
    bar->move(0, 0);
    const QImage barImage = grab(bar);
    const QPoint barAt = sheet.place("Actions bar, two layers", barImage);
    ActionsBarLayer *layer0 = bar->getLayer(0);
    const QPoint panelProbe = layer0->mapTo(bar, layer0->mainWidget()->geometry().topLeft() + QPoint(3, 20));
    QVERIFY2(near(barImage.pixelColor(panelProbe), surface),
             qPrintable(barImage.pixelColor(panelProbe).name() + " vs " + surface.name()));

    // A message box with both buttons and the check box.
    ZorMsgBox box;
    box.setTitle("Delete the pinned image?");
    box.setMessage("The image and its annotations are removed from the pin store. This cannot be undone.");
    box.setButton(ZorMsgBox::Confirm, "Delete", ZorMsgBox::Danger);
    box.setButton(ZorMsgBox::Cancel, "Cancel");
    box.setNotAskAgainVisible(true);
    box.updateQSS();
    box.show();
    QCoreApplication::processEvents();
    sheet.place("Message box", grab(&box));
    box.hide();

    // One toast of each type.
    const char *const texts[] = {"Copied to clipboard successfully", "Window set to topmost",
                                 "No data available in clipboard for pinning", "Saving the image failed"};
    QColor firstFrame;
    for (int type = 0; type < 4; ++type) {
        ZorToastsMessage::Params params;
        params.type = ZorToastsMessage::MessageType(type);
        params.message = texts[type];
        params.showCloseButton = type == 3;
        auto toast = std::make_unique<ZorToastsMessage>(params);
        toast->setAttribute(Qt::WA_DeleteOnClose, false);
        toast->show();
        QCoreApplication::processEvents();
        const QImage image = grab(toast.get());
        if (type == 0) {
            const QRect frame = toast->mainFrame()->geometry();
            firstFrame = image.pixelColor(frame.left() + 2, frame.center().y());
        }
        sheet.place(QStringLiteral("Toast, type %1").arg(type), image, 1);
    }
    QVERIFY2(near(firstFrame, QColor("#F0F9EB")), qPrintable(firstFrame.name()));

    // The corner notification with its button.
    auto *window = new ZorNotificationWindow;
    ZorNotificationParams params;
    params.title = "Zorbel is already running";
    params.message = "Open the settings to change the capture shortcut.";
    params.mainButtonText = "Configuration";
    params.onMainButton = [] {};
    params.noAskAgainId = "render";
    window->applyParams(params);
    window->show();
    QCoreApplication::processEvents();
    window->setGeometry(window->endGeometry());
    QCoreApplication::processEvents();
    sheet.place("Notification", grab(window), 1);
    window->closeImmediately();

    // The feature guide panel pointing at a control.
    QWidget anchorHost;
    anchorHost.setGeometry(300, 420, 120, 30);
    anchorHost.show();
    ZorFeatureGuidePanel guide;
    guide.setAnchorWidgets(&anchorHost, &anchorHost);
    guide.setTitleText("Mouse Penetration");
    guide.setDescriptionText("Clicks pass through the pinned image to the window below.");
    guide.setHighlightText("<b>Press Ctrl+Shift+T</b> to switch it off again.");
    guide.setNoShowText("Don't show again", QString());
    guide.setButtonTexts("Enable", "Cancel");
    guide.present();
    ZOR_TRY_VERIFY(guide.isVisible());
    QCoreApplication::processEvents();
    sheet.place("Feature guide panel", grab(&guide), 1);
    guide.dismiss();

    // Both palette modes, with a half-transparent colour.
    QWidget paletteHost;
    paletteHost.setAutoFillBackground(true);
    QPalette background = paletteHost.palette();
    background.setColor(QPalette::Window, surface);
    paletteHost.setPalette(background);
    auto *column = new QVBoxLayout(&paletteHost);
    ZorColorPalette::Params toolbar;
    toolbar.mode = 0;
    toolbar.palette = "#f5222d,#fa8c16,#fadb14,#52c41a,#1677ff,#722ed1,#80ff0000,#000000,#ffffff,";
    auto *main = new ZorColorPalette(toolbar, &paletteHost);
    QColor half(22, 119, 255);
    half.setAlpha(128);
    main->setMainColor(half, false);
    column->addWidget(main);
    ZorColorPalette::Params editor;
    editor.mode = 1;
    editor.shape = ZorColorPaletteCircle;
    editor.palette = "#f5222d,#80fa8c16,#52c41a,#1677ff,";
    column->addWidget(new ZorColorPalette(editor, &paletteHost));
    AppleStyleParams common;
    common.qssFiles = QStringList();
    common.addCommonQss = true;
    common.pixelRatio = 1;
    theme->appleStyleTo(&paletteHost, common);
    paletteHost.adjustSize();
    paletteHost.show();
    QCoreApplication::processEvents();
    sheet.place("Palette and palette editor", grab(&paletteHost));

    const QString folder = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QDir::tempPath());
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("messages-bar-palette-%1.png").arg(themeName(mode)));
    QVERIFY(sheet.finish().save(path));
    Q_UNUSED(barAt)
}

int main(int argc, char **argv)
{
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestNotificationRender test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_notification_render.moc"
