// Renders every kit control in both looks at ratios 1 and 2 for a person to
// look at; checks only that each image was written and is not blank.

#include "zw2basewindow.h"
#include "zw2divider.h"
#include "zw2iconbutton.h"
#include "zw2pushbutton.h"
#include "zw2scrollbar.h"
#include "zw2switchtoggle.h"
#include "zw2themecontrol.h"
#include "zw2windowtitlebar.h"
#include "zw2testsupport.h"
#include "zw2tooltip.h"
#include "zorbelicon.h"
#include "zortesttime.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>
#include <functional>

using namespace ZorWidget2;

namespace {

enum class Look { Rest, Hover, Pressed, Disabled, Focused };

const QList<Look> kLooks = {Look::Rest, Look::Hover, Look::Pressed, Look::Disabled, Look::Focused};

// A panel filled with the theme's window colour.
QWidget *makePanel(double r)
{
    auto *panel = new QWidget;
    QPalette palette = panel->palette();
    const SemanticTheme &theme = ThemeControl::instance()->currentColorTheme();
    palette.setColor(QPalette::Window, theme.surface);
    palette.setColor(QPalette::WindowText, theme.muted);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(qRound(16 * r), qRound(16 * r), qRound(16 * r), qRound(16 * r));
    grid->setHorizontalSpacing(qRound(12 * r));
    grid->setVerticalSpacing(qRound(10 * r));
    return panel;
}

QLabel *caption(const QString &text, double r)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(qRound(11 * r));
    label->setFont(font);
    return label;
}

void applyLook(QWidget *widget, Look look, const std::function<void(double)> &setProgress)
{
    switch (look) {
    case Look::Hover:
        setProgress(1);
        break;
    case Look::Pressed:
        setProgress(2);
        break;
    case Look::Disabled:
        widget->setEnabled(false);
        break;
    case Look::Focused: {
        QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
        QApplication::sendEvent(widget, &event);
        break;
    }
    case Look::Rest:
        break;
    }
}

QWidget *pushButtons(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    const QStringList lookNames = {"rest", "hover", "pressed", "disabled", "focused"};
    for (int c = 0; c < lookNames.size(); ++c)
        grid->addWidget(caption(lookNames[c], r), 0, c + 1);
    struct Row
    {
        QString name;
        PushButton::Appearance appearance;
        PushButton::Status status;
        QChar icon;
    };
    const QList<Row> rows = {
        {"Normal", PushButton::Filled, PushButton::Normal, QChar()},
        {"Recommended", PushButton::Filled, PushButton::Recommended, QChar()},
        {"Warning", PushButton::Filled, PushButton::Warning, QChar()},
        {"Error", PushButton::Filled, PushButton::Error, QChar()},
        {"Success", PushButton::Filled, PushButton::Success, QChar()},
        {"Toolbar", PushButton::Toolbar, PushButton::Normal, QChar(0xE6EC)},
        {"Link", PushButton::Link, PushButton::Normal, QChar()},
        {"Embedded", PushButton::EmbeddedAccent, PushButton::Normal, QChar()},
    };
    for (int i = 0; i < rows.size(); ++i) {
        grid->addWidget(caption(rows[i].name, r), i + 1, 0);
        for (int c = 0; c < kLooks.size(); ++c) {
            auto *button = new PushButton(rows[i].appearance == PushButton::Link ? QStringLiteral("Open folder")
                                                                                 : QStringLiteral("Save"),
                                          rows[i].status);
            button->setAppearance(rows[i].appearance);
            if (!rows[i].icon.isNull())
                button->setIconChar(rows[i].icon);
            applyLook(button, kLooks[c], [button](double p) { button->setInteractionProgress(p); });
            grid->addWidget(button, i + 1, c + 1);
        }
    }
    return panel;
}

QWidget *iconButtons(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    const QStringList lookNames = {"rest", "hover", "pressed", "disabled", "focused"};
    const QChar glyphs[] = {QChar(0xE6EC), QChar(0xE6C4), QChar(0xE6C8)};
    for (int c = 0; c < kLooks.size(); ++c) {
        grid->addWidget(caption(lookNames[c], r), 0, c);
        for (int g = 0; g < 3; ++g) {
            auto *button = new IconButton(glyphs[g]);
            applyLook(button, kLooks[c], [button](double p) { button->setInteractionProgress(p); });
            grid->addWidget(button, g + 1, c);
        }
    }
    return panel;
}

QWidget *switches(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    const QStringList names = {"off", "on", "pressed", "disabled", "focused"};
    for (int c = 0; c < names.size(); ++c) {
        grid->addWidget(caption(names[c], r), 0, c);
        for (int row = 0; row < 2; ++row) {
            auto *toggle = new SwitchToggle;
            const bool on = row == 1 ? c != 0 : c == 1;
            toggle->setChecked(on);
            if (c == 2)
                toggle->setPressedState(true);
            else if (c == 3)
                toggle->setEnabled(false);
            else if (c == 4)
                applyLook(toggle, Look::Focused, nullptr);
            grid->addWidget(toggle, row + 1, c);
        }
    }
    return panel;
}

QWidget *dividers(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    grid->addWidget(caption("opacity 1", r), 0, 0);
    auto *full = new Divider(Qt::Horizontal);
    full->setMinimumWidth(qRound(200 * r));
    grid->addWidget(full, 1, 0);
    grid->addWidget(caption("opacity 0.5", r), 2, 0);
    auto *half = new Divider(Qt::Horizontal);
    half->setLineOpacity(0.5);
    grid->addWidget(half, 3, 0);
    grid->addWidget(caption("disabled", r), 4, 0);
    auto *disabled = new Divider(Qt::Horizontal);
    disabled->setEnabled(false);
    grid->addWidget(disabled, 5, 0);
    auto *vertical = new Divider(Qt::Vertical);
    vertical->setMinimumHeight(qRound(120 * r));
    grid->addWidget(vertical, 0, 1, 6, 1);
    return panel;
}

QWidget *scrollBars(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    const QStringList names = {"rest", "hover", "dragged", "disabled"};
    for (int c = 0; c < names.size(); ++c) {
        grid->addWidget(caption(names[c], r), 0, c);
        auto *bar = new ScrollBar(Qt::Vertical);
        bar->setRange(0, 300);
        bar->setPageStep(100);
        bar->setValue(100);
        bar->setFixedHeight(qRound(160 * r));
        if (c == 3)
            bar->setEnabled(false);
        else
            bar->setInteractionProgress(c);
        grid->addWidget(bar, 1, c, Qt::AlignHCenter);
    }
    auto *horizontal = new ScrollBar(Qt::Horizontal);
    horizontal->setRange(0, 50);
    horizontal->setPageStep(50);
    horizontal->setValue(25);
    horizontal->setFixedWidth(qRound(220 * r));
    grid->addWidget(horizontal, 2, 0, 1, 4);
    return panel;
}

QWidget *window(double r)
{
    auto *window = new BaseWindow;
    auto *bar = new WindowTitleBar;
    window->setWindowTitleBar(bar);
    window->setWindowTitle(QStringLiteral("Custom screenshot"));
    bar->buttonGroup()->syncTopmostState(true);
    auto *content = new QWidget;
    QPalette palette = content->palette();
    palette.setColor(QPalette::WindowText, ThemeControl::instance()->currentColorTheme().foreground);
    content->setPalette(palette);
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(qRound(20 * r), qRound(16 * r), qRound(20 * r), qRound(16 * r));
    layout->setSpacing(qRound(12 * r));
    auto *row = new QHBoxLayout;
    row->addWidget(caption("Show cursor", r));
    row->addStretch();
    auto *toggle = new SwitchToggle;
    toggle->setChecked(true);
    row->addWidget(toggle);
    layout->addLayout(row);
    layout->addWidget(new Divider(Qt::Horizontal));
    layout->addStretch();
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new PushButton(QStringLiteral("Cancel")));
    buttons->addWidget(new PushButton(QStringLiteral("Capture"), PushButton::Recommended));
    layout->addLayout(buttons);
    window->setMainWidget(content);
    window->resize(qRound(420 * r), qRound(240 * r));
    return window;
}

// A picture behind the overlay bars, light at the top and dark below.
class Backdrop : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const int half = height() / 2;
        QLinearGradient light(0, 0, width(), half);
        light.setColorAt(0, QColor(0xFF, 0xF1, 0xD6));
        light.setColorAt(1, QColor(0xC9, 0xE4, 0xFF));
        painter.fillRect(0, 0, width(), half, light);
        QLinearGradient dark(0, half, width(), height());
        dark.setColorAt(0, QColor(0x1B, 0x26, 0x3B));
        dark.setColorAt(1, QColor(0x3A, 0x1C, 0x47));
        painter.fillRect(0, half, width(), height() - half, dark);
    }
};

QWidget *overlayBars(double r)
{
    auto *backdrop = new Backdrop;
    backdrop->resize(qRound(420 * r), qRound(120 * r));
    auto *onLight = new WindowTitleBar(backdrop);
    onLight->setAppearance(WindowTitleBar::OverlayOnLight);
    onLight->setTitle(QStringLiteral("Overlay on light"));
    onLight->setDividerVisible(false);
    auto *onDark = new WindowTitleBar(backdrop);
    onDark->setAppearance(WindowTitleBar::OverlayOnDark);
    onDark->setTitle(QStringLiteral("Overlay on dark"));
    onDark->setDividerVisible(false);
    onDark->buttonGroup()->syncTopmostState(true);
    onLight->setGeometry(0, qRound(14 * r), backdrop->width(), onLight->height());
    onDark->setGeometry(0, backdrop->height() / 2 + qRound(14 * r), backdrop->width(), onDark->height());
    return backdrop;
}

// Tooltip windows grabbed and laid out on the window colour.
class TooltipBoard : public QWidget
{
public:
    explicit TooltipBoard(double r)
        : m_r(r)
    {
        const QRect farAway(-5000, -5000, 1, 1);
        const struct
        {
            QString text;
            QKeySequence keys;
            ZorTooltip::Size size;
        } tips[] = {
            {QStringLiteral("Pin to screen"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K), ZorTooltip::Size::Regular},
            {QStringLiteral("Keypad and two chords"), QKeySequence(Qt::CTRL | Qt::Key_K, Qt::KeypadModifier | Qt::Key_5),
             ZorTooltip::Size::Compact},
            {QStringLiteral("Capture the region under the pointer, then pin it above every other window"),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F12,
                          Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F11,
                          Qt::CTRL | Qt::SHIFT | Qt::ALT | Qt::META | Qt::Key_F10),
             ZorTooltip::Size::Regular},
            {QStringLiteral("<b>Rich</b> text without keys"), QKeySequence(), ZorTooltip::Size::Regular},
        };
        int height = qRound(16 * r);
        int width = 0;
        for (const auto &tip : tips) {
            ZorTooltip window;
            window.showFor(QPoint(400, 400), tip.text, nullptr, QRect(), tip.keys, tip.size, farAway);
            m_pixmaps << window.grab();
            height += m_pixmaps.last().height() + qRound(12 * r);
            width = qMax(width, m_pixmaps.last().width());
        }
        resize(width + qRound(32 * r), height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeControl::instance()->currentColorTheme().background);
        int y = qRound(16 * m_r);
        for (const QPixmap &pixmap : qAsConst(m_pixmaps)) {
            painter.drawPixmap(qRound(16 * m_r), y, pixmap);
            y += pixmap.height() + qRound(12 * m_r);
        }
    }

private:
    double m_r;
    QList<QPixmap> m_pixmaps;
};

QWidget *tooltips(double r)
{
    return new TooltipBoard(r);
}

} // namespace

class TestRenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void render_data();
    void render();
};

void TestRenders::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestRenders::cleanupTestCase()
{
    ThemeControl::instance()->setUiScaleFactor(1.0);
    ThemeControl::instance()->setThemeMode(ThemeControl::Light);
}

void TestRenders::render_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("ratio");
    const QStringList names = {"window", "overlay-titlebars", "pushbuttons", "iconbuttons", "switches", "dividers",
                               "scrollbars", "tooltips"};
    for (const QString &name : names) {
        for (bool dark : {false, true}) {
            for (int ratio : {1, 2}) {
                const QString file = QStringLiteral("widget2-window-%1-%2-r%3.png")
                                         .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(ratio);
                QTest::newRow(qPrintable(file)) << name << dark << ratio;
            }
        }
    }
}

void TestRenders::render()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QFETCH(int, ratio);
    ThemeControl::instance()->setThemeMode(dark ? ThemeControl::Dark : ThemeControl::Light);
    ThemeControl::instance()->setUiScaleFactor(ratio);
    const QHash<QString, std::function<QWidget *(double)>> scenes = {
        {"window", window},         {"overlay-titlebars", overlayBars}, {"pushbuttons", pushButtons},
        {"iconbuttons", iconButtons}, {"switches", switches},           {"dividers", dividers},
        {"scrollbars", scrollBars},   {"tooltips", tooltips},
    };
    QScopedPointer<QWidget> scene(scenes.value(name)(ratio));
    scene->show();
    QVERIFY(QTest::qWaitForWindowExposed(scene.data(), zorTestCeiling(kZorTestWaitMs)));
    const QImage image = scene->grab().toImage();
    QVERIFY(!zw2IsBlank(image));
    const QString path = zw2ArtifactPath(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(image.save(path));
}

ZW2_TEST_MAIN(TestRenders)
#include "test_zw2renders.moc"
