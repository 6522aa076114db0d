// The program's windows on a display split into two RandR monitors
// (xrandr --setmonitor, as docks and virtual-monitor set-ups make), which
// Qt 5 sees as one screen: the settings window, a message box, the text
// recognition window and the translation window each open inside one
// monitor, centred on the one under the pointer, never across the seam.
// At pixel ratios 1 and 2. On one screen at Qt's scale of 1.75, where
// its logical size is a fraction, those windows and the save dialog stand
// wholly inside the screen's device pixels. On a monitor of 960x540 points
// (1080p at ratio 2, or 960x540 at ratio 1) the save dialog and the
// settings window stand inside it with every label and button text whole,
// read back over the accessibility bus, or in a part that scrolls.
#include "zoratspifind.h"
#include "zorcapturedesktop_x11.h"

#include <QFont>
#include <QPainter>
#include <QScopeGuard>
#include <QtTest>

#include <functional>
#include <tuple>

using namespace ZorCaptureDesktop;

namespace {

enum class Opens { Settings, MessageBox, Recognition, Translation, Save };

QString text(const QRect &r)
{
    return QStringLiteral("%1x%2+%3+%4").arg(r.width()).arg(r.height()).arg(r.x()).arg(r.y());
}

void saveArtifact(const QImage &image, const QString &name)
{
    const QString artifacts = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS", QStringLiteral("test-artifacts"));
    QDir().mkpath(artifacts);
    image.save(QDir(artifacts).filePath(name));
}

QStringList visibleWindowsOf(const QByteArray &display, const RunningZorbel &zorbel)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                    QString::number(zorbel.processId())}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString windowNamed(const QByteArray &display, const QString &title)
{
    return QString::fromLatin1(run(display, QStringLiteral("xdotool"),
                                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                                    QLatin1Char('^') + title + QLatin1Char('$')}))
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
        .value(0);
}

void pointAt(const QByteArray &display, const QPoint &point)
{
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(point.x()), QString::number(point.y())});
}

void key(const QByteArray &display, const QString &keys)
{
    run(display, QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
}

// The desktop: the test pattern with a white band of large text on the
// right monitor, for the recognition to read.
QImage desktopPicture(const QRect &right, const QRect &textArea, int ratio)
{
    QImage picture(right.right() + 1, textArea.bottom() + 1, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, PatternWindow::colourAt(x, y));
    }
    QPainter painter(&picture);
    painter.fillRect(textArea, Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(48 * ratio);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(textArea, Qt::AlignCenter, QStringLiteral("Hello Zorbel 2026"));
    return picture;
}

// The capture's selection pinned with Ctrl+T and the pin clicked, so it
// takes the keyboard; the pin's window, empty when none came.
QString pinSelectionAndClickIt(const QByteArray &display)
{
    key(display, QStringLiteral("ctrl+t"));
    QString pin;
    if (!waitFor([&] { return !(pin = windowNamed(display, QStringLiteral("Zorbel Pin"))).isEmpty(); }, 20000))
        return QString();
    waitWithEvents(500);
    const QPoint inside = windowGeometry(display, pin).center();
    run(display, QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QString::number(inside.x()), QString::number(inside.y()),
         QStringLiteral("click"), QStringLiteral("1")});
    waitWithEvents(300);
    return pin;
}

// A pin of a region of the right monitor, clicked (it takes the keyboard),
// and Escape: the program asks whether to close it.
bool askToClosePin(const QByteArray &display, PatternWindow &desktop, const QRect &selection)
{
    if (openCaptureByHotKey(display, desktop, 2).size() != 2)
        return false;
    waitWithEvents(300);
    if (!selectAreaInCapture(display, desktop, selection))
        return false;
    if (pinSelectionAndClickIt(display).isEmpty())
        return false;
    key(display, QStringLiteral("Escape"));
    return true;
}

} // namespace

Q_DECLARE_METATYPE(Opens)

namespace {

// The window's frame once it stops moving (a window sized to its content
// settles).
QRect settledFrame(const QByteArray &display, const QString &window)
{
    QRect frame;
    waitFor([&] {
        waitWithEvents(400);
        const QRect now = windowGeometry(display, window);
        const bool settled = now == frame;
        frame = now;
        return settled;
    }, 10000);
    return frame;
}

// The current row's name as a file name's part.
QString rowTag()
{
    return QString::fromLatin1(QTest::currentDataTag())
        .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
}

// A label or button the window shows, read over the accessibility bus:
// its text, its place on the screen and the ink of its text.
struct ShownLabel
{
    QString text;
    QRect rect;
    int ink = 0;
};

// Every showing label and button with a text of the window `title` of the
// program, and its vertical scroll bars (as labels without a text), in the
// accessibility bus's coordinates.
QVector<ShownLabel> labelsOf(qint64 pid, const QString &title)
{
    QVector<ShownLabel> labels;
    std::function<void(AtspiAccessible *, int)> visit = [&](AtspiAccessible *node, int depth) {
        if (!node || depth > 40 || !ZorAtspi::isShowing(node))
            return;
        const AtspiRole role = atspi_accessible_get_role(node, nullptr);
        if (role == ATSPI_ROLE_LABEL || role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON
            || role == ATSPI_ROLE_CHECK_BOX || role == ATSPI_ROLE_RADIO_BUTTON) {
            gchar *own = atspi_accessible_get_name(node, nullptr);
            const QString name = QString::fromUtf8(own ? own : "").trimmed();
            g_free(own);
            const QRect rect = ZorAtspi::extentsOf(node);
            if (!name.isEmpty() && !rect.isEmpty())
                labels.append({name, rect, 0});
        }
        if (role == ATSPI_ROLE_SCROLL_BAR) {
            const QRect rect = ZorAtspi::extentsOf(node);
            if (rect.height() > rect.width())
                labels.append({QString(), rect, 0});
        }
        const int count = atspi_accessible_get_child_count(node, nullptr);
        for (int i = 0; i < count; ++i) {
            AtspiAccessible *child = atspi_accessible_get_child_at_index(node, i, nullptr);
            visit(child, depth + 1);
            if (child)
                g_object_unref(child);
        }
    };
    ZorAtspi::findInProgram(
        pid,
        [&](AtspiAccessible *app) {
            ZorAtspi::Found done;
            const int windows = atspi_accessible_get_child_count(app, nullptr);
            for (int i = 0; i < windows && !done.found; ++i) {
                AtspiAccessible *window = atspi_accessible_get_child_at_index(app, i, nullptr);
                gchar *name = window ? atspi_accessible_get_name(window, nullptr) : nullptr;
                if (name && QString::fromUtf8(name) == title && ZorAtspi::isShowing(window)) {
                    visit(window, 0);
                    done.found = !labels.isEmpty();
                }
                g_free(name);
                if (window)
                    g_object_unref(window);
            }
            return done;
        },
        20000);
    return labels;
}

// The ink of a label's text: its pixels far from the label's most common
// colour, its background. The same text at the same ratio has about the
// same ink however its label wraps or places it; a text its label cuts
// has less.
int inkOf(const QImage &screen, const QRect &rect)
{
    const QRect r = rect.intersected(screen.rect());
    QMap<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[screen.pixel(x, y) & 0xffffff];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    int ink = 0;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ink += std::abs(qGray(screen.pixel(x, y)) - qGray(background)) > 60 ? 1 : 0;
    }
    return ink;
}

// A window of the program as it opens on a screen of `size` device pixels
// at Qt's scale `scale`: its frame and its labels (their places in device
// pixels, their ink), and its vertical scroll bars; the screen's picture.
struct OpenedWindow
{
    QRect screen;
    QRect frame;
    QVector<ShownLabel> labels;
    QImage shown;
};

} // namespace

class TestDialogMonitorsX11 : public QObject
{
    Q_OBJECT

private slots:
    void opensCentredOnPointersMonitor_data();
    void opensCentredOnPointersMonitor();
    void insideTheScreenAtAFractionalScale_data();
    void insideTheScreenAtAFractionalScale();
    void menuTallerThanTheScreenInsideIt_data();
    void menuTallerThanTheScreenInsideIt();
    void labelsWholeOnAMonitorOf960x540Points_data();
    void labelsWholeOnAMonitorOf960x540Points();

private:
    static void openAndRead(Opens opens, const QString &title, const QSize &screen, int scale, OpenedWindow *read);
};

void TestDialogMonitorsX11::opensCentredOnPointersMonitor_data()
{
    QTest::addColumn<Opens>("opens");
    QTest::addColumn<int>("ratio");
    const QList<QPair<const char *, Opens>> windows = {{"settings window", Opens::Settings},
                                                       {"message box", Opens::MessageBox},
                                                       {"recognition window", Opens::Recognition},
                                                       {"translation window", Opens::Translation}};
    for (const auto &window : windows) {
        for (int ratio : {1, 2})
            QTest::addRow("%s, ratio %d", window.first, ratio) << window.second << ratio;
    }
}

void TestDialogMonitorsX11::opensCentredOnPointersMonitor()
{
    QFETCH(Opens, opens);
    QFETCH(int, ratio);
    // Two monitors of 1280x800 logical points side by side: Qt sees one
    // screen twice as wide, whose centre is the seam.
    const QRect left(0, 0, 1280 * ratio, 800 * ratio);
    const QRect right(1280 * ratio, 0, 1280 * ratio, 800 * ratio);
    const QRect textArea = QRect(right.x() + 300, 100, 640, 140).adjusted(0, 0, 640 * (ratio - 1), 140 * (ratio - 1));
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(QStringLiteral("%1x%2x24").arg(2 * left.width()).arg(left.height()).toLatin1().constData()));
    const QByteArray display = xvfb.display;
    QVERIFY(splitIntoMonitors(display, {left, right}));
    PatternWindow desktop(display);
    QVERIFY(desktop.show(desktopPicture(right, textArea, ratio)));
    desktop.lowerToBottom();
    // Off the monitor's centre, so a window centred on the pointer is told
    // from one centred on its monitor.
    pointAt(display, right.topLeft() + QPoint(right.width() / 4, right.height() / 4));

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(ratio));
    QMap<QString, QByteArray> files;
    // The recognition ends in its window, not straight on the clipboard.
    files.insert(QStringLiteral("Config/ZorbelConfig.json"),
                 R"({"System.Text Recognition.CopyTextConfirmation": {"v": 7, "t": 1700000000}})");
    QVERIFY(zorbel.start(display, files));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    const QStringList before = visibleWindowsOf(display, zorbel);

    QString title;
    switch (opens) {
    case Opens::Settings:
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}));
        title = QStringLiteral("Zorbel Configuration");
        break;
    case Opens::MessageBox:
        QVERIFY2(askToClosePin(display, desktop, QRect(right.x() + 200, 400 * ratio, 240 * ratio, 160 * ratio)),
                 qPrintable(zorbel.log()));
        break;
    case Opens::Recognition:
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.CopyOcrText)")}));
        // The drag ends the capture and opens the window: no actions bar
        // comes under the selection.
        QVERIFY2(dragAreaInCapture(display, desktop, textArea.adjusted(-20, -20, 20, 20)), qPrintable(zorbel.log()));
        title = QStringLiteral("Zorbel Text Recognition");
        break;
    case Opens::Translation:
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf 'Good morning' | DISPLAY=%1 xclip -selection "
                                                                "clipboard -i")
                                                     .arg(QString::fromLatin1(display))});
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.translateClipboard()")}));
        title = QStringLiteral("Zorbel Translation");
        break;
    case Opens::Save:
        QFAIL("the save dialog is opened at a fractional scale only");
    }

    // The window that opened: by its title, or the one new window of the
    // program large enough to be a dialog.
    QString window;
    QVERIFY2(waitFor([&] {
        if (!title.isEmpty()) {
            window = windowNamed(display, title);
            return !window.isEmpty();
        }
        for (const QString &id : visibleWindowsOf(display, zorbel)) {
            const QRect frame = windowGeometry(display, id);
            if (!before.contains(id) && windowNamed(display, QStringLiteral("Zorbel Pin")) != id
                && frame.width() > 200 * ratio && frame.height() > 100 * ratio)
                window = id;
        }
        return !window.isEmpty();
    }, 30000), qPrintable(zorbel.log(3000)));
    const QRect frame = settledFrame(display, window);
    const QString tag = rowTag();
    saveArtifact(desktop.rootImage(), QStringLiteral("dialogmonitors_%1.png").arg(tag));
    const QString where = QStringLiteral("window at %1, pointer's monitor %2\n").arg(text(frame), text(right));
    QVERIFY2(right.contains(frame), qPrintable(where + zorbel.log(2000)));
    const QPoint off = frame.center() - right.center();
    QVERIFY2(std::abs(off.x()) <= 24 * ratio && std::abs(off.y()) <= 24 * ratio,
             qPrintable(where + QStringLiteral("centre %1,%2 off the monitor's").arg(off.x()).arg(off.y())));
}

void TestDialogMonitorsX11::insideTheScreenAtAFractionalScale_data()
{
    QTest::addColumn<Opens>("opens");
    QTest::addColumn<QString>("title");
    QTest::newRow("save dialog") << Opens::Save << QStringLiteral("Save Image");
    QTest::newRow("settings window") << Opens::Settings << QStringLiteral("Zorbel Configuration");
    QTest::newRow("recognition window") << Opens::Recognition << QStringLiteral("Zorbel Text Recognition");
    QTest::newRow("translation window") << Opens::Translation << QStringLiteral("Zorbel Translation");
}

void TestDialogMonitorsX11::insideTheScreenAtAFractionalScale()
{
    QFETCH(Opens, opens);
    QFETCH(QString, title);
    // 1097.1x685.7 logical pixels, which Qt rounds to 1097x686.
    const QRect screen(0, 0, 1920, 1200);
    const QRect textArea(600, 300, 720, 240);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start("1920x1200x24"));
    const QByteArray display = xvfb.display;
    PatternWindow desktop(display);
    QVERIFY(desktop.show(desktopPicture(QRect(0, 0, 1920, 1200), textArea, 2)));
    desktop.lowerToBottom();
    pointAt(display, screen.center());

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.75"));
    QMap<QString, QByteArray> files;
    files.insert(QStringLiteral("Config/ZorbelConfig.json"),
                 R"({"System.Text Recognition.CopyTextConfirmation": {"v": 7, "t": 1700000000}})");
    QVERIFY(zorbel.start(display, files));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    switch (opens) {
    case Opens::Save:
        QVERIFY2(!openCaptureByHotKey(display, desktop, 1).isEmpty(), qPrintable(zorbel.log()));
        QVERIFY2(dragAreaInCapture(display, desktop, QRect(400, 300, 600, 400)), qPrintable(zorbel.log()));
        key(display, QStringLiteral("ctrl+s"));
        break;
    case Opens::Settings:
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}));
        break;
    case Opens::Recognition:
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.screenShot(ShotAction.CopyOcrText)")}));
        QVERIFY2(dragAreaInCapture(display, desktop, textArea.adjusted(-20, -20, 20, 20)), qPrintable(zorbel.log()));
        break;
    case Opens::Translation:
        QProcess::execute(QStringLiteral("sh"),
                          {QStringLiteral("-c"), QStringLiteral("printf 'Good morning' | DISPLAY=%1 xclip -selection "
                                                                "clipboard -i")
                                                     .arg(QString::fromLatin1(display))});
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.translateClipboard()")}));
        break;
    case Opens::MessageBox:
        QFAIL("no row opens a message box here");
    }
    QString window;
    QVERIFY2(waitFor([&] { return !(window = windowNamed(display, title)).isEmpty(); }, 30000),
             qPrintable(zorbel.log(3000)));
    const QRect frame = settledFrame(display, window);
    const QString tag = rowTag();
    saveArtifact(desktop.rootImage(), QStringLiteral("dialogmonitors_scale175_%1.png").arg(tag));
    QVERIFY2(screen.contains(frame),
             qPrintable(QStringLiteral("window at %1 on the %2 screen\n").arg(text(frame), text(screen)) + zorbel.log(2000)));
}

void TestDialogMonitorsX11::menuTallerThanTheScreenInsideIt_data()
{
    QTest::addColumn<bool>("beside");
    QTest::addColumn<QString>("scale");
    for (const QString &scale : {QStringLiteral("1"), QStringLiteral("1.75")}) {
        QTest::addRow("one 800x480 screen with a panel, scale %s", qPrintable(scale)) << false << scale;
        QTest::addRow("an 800x480 monitor beside a 1280x800 one, scale %s", qPrintable(scale)) << true << scale;
    }
}

// A pin's menu has more entries than a small monitor has room for: it
// stands wholly inside that monitor's available area (a panel left out),
// also when Qt sees one screen taller than the monitor, at every scale.
void TestDialogMonitorsX11::menuTallerThanTheScreenInsideIt()
{
    QFETCH(bool, beside);
    QFETCH(QString, scale);
    const qreal factor = scale.toDouble();
    const auto device = [factor](int x, int y, int w, int h) {
        return QRect(qRound(x * factor), qRound(y * factor), qRound(w * factor), qRound(h * factor));
    };
    const QRect tall = beside ? device(0, 0, 1280, 800) : QRect();
    const QRect small = beside ? device(1280, 0, 800, 480) : device(0, 0, 800, 480);
    const QRect root = tall | small;
    // One screen: the work area a panel of a twelfth of its height leaves,
    // as a window manager announces it.
    const QRect available = beside ? small : small.adjusted(0, 0, 0, -small.height() / 12);
    PrivateXvfb xvfb;
    QVERIFY(xvfb.start(QStringLiteral("%1x%2x24").arg(root.width()).arg(root.height()).toLatin1().constData()));
    const QByteArray display = xvfb.display;
    if (beside) {
        QVERIFY(splitIntoMonitors(display, {tall, small}));
    } else {
        run(display, QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("-format"), QStringLiteral("_NET_CURRENT_DESKTOP"),
             QStringLiteral("32c"), QStringLiteral("-set"), QStringLiteral("_NET_CURRENT_DESKTOP"), QStringLiteral("0")});
        run(display, QStringLiteral("xprop"),
            {QStringLiteral("-root"), QStringLiteral("-format"), QStringLiteral("_NET_WORKAREA"), QStringLiteral("32c"),
             QStringLiteral("-set"), QStringLiteral("_NET_WORKAREA"),
             QStringLiteral("0,0,%1,%2").arg(available.width()).arg(available.height())});
    }
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();
    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), scale);
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    QVERIFY2(!openCaptureByHotKey(display, desktop, beside ? 2 : 1).isEmpty(), qPrintable(zorbel.log()));
    waitWithEvents(300);
    const QRect selection(small.x() + small.width() / 2, small.y() + small.height() / 4, small.width() / 5,
                          small.height() / 5);
    QVERIFY2(selectAreaInCapture(display, desktop, selection), qPrintable(zorbel.log()));
    const QString pin = pinSelectionAndClickIt(display);
    QVERIFY2(!pin.isEmpty(), qPrintable(zorbel.log()));
    const QStringList before = visibleWindowsOf(display, zorbel);
    run(display, QStringLiteral("xdotool"), {QStringLiteral("click"), QStringLiteral("3")});
    QString menu;
    QVERIFY2(waitFor([&] {
        for (const QString &id : visibleWindowsOf(display, zorbel)) {
            if (!before.contains(id) && windowGeometry(display, id).height() > small.height() / 3)
                menu = id;
        }
        return !menu.isEmpty();
    }, 15000), qPrintable(zorbel.log(3000)));
    const QRect frame = settledFrame(display, menu);
    saveArtifact(desktop.rootImage(), QStringLiteral("dialogmonitors_menu_%1.png").arg(rowTag()));
    key(display, QStringLiteral("Escape"));
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("menu at %1 in the %2 available area\n").arg(text(frame), text(available))
                        + zorbel.log(2000)));
}

void TestDialogMonitorsX11::labelsWholeOnAMonitorOf960x540Points_data()
{
    QTest::addColumn<Opens>("opens");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<int>("scale");
    for (const auto &[name, opens, title] : {std::make_tuple("save dialog", Opens::Save, QStringLiteral("Save Image")),
                                            std::make_tuple("settings window", Opens::Settings,
                                                            QStringLiteral("Zorbel Configuration"))}) {
        QTest::addRow("%s, 1920x1080 at ratio 2", name) << opens << title << QSize(1920, 1080) << 2;
        QTest::addRow("%s, 960x540 at ratio 1", name) << opens << title << QSize(960, 540) << 1;
    }
}

// On a monitor of 960x540 points, a 1080p one at ratio 2 or a small one at
// ratio 1, the save dialog and the settings window stand inside the screen
// and show every label whole: each label the window shows (read back over
// the accessibility bus) has the ink its text has in the same window on a
// screen twice as large at the same ratio, and one past the window's edge
// lies in a part of it that scrolls.
void TestDialogMonitorsX11::labelsWholeOnAMonitorOf960x540Points()
{
    QFETCH(Opens, opens);
    QFETCH(QString, title);
    QFETCH(QSize, screen);
    QFETCH(int, scale);
    OpenedWindow roomy;
    openAndRead(opens, title, screen * 2, scale, &roomy);
    if (QTest::currentTestFailed())
        return;
    OpenedWindow small;
    openAndRead(opens, title, screen, scale, &small);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(small.screen.contains(small.frame),
             qPrintable(QStringLiteral("window at %1 on the %2 screen").arg(text(small.frame), text(small.screen))));
    // The window's client area is where its scroll bars end.
    QStringList cut;
    int compared = 0;
    QMap<QString, int> seen;
    for (const ShownLabel &label : qAsConst(small.labels)) {
        if (label.text.isEmpty())
            continue;
        const int nth = seen[label.text]++;
        int wanted = -1;
        int index = 0;
        for (const ShownLabel &other : qAsConst(roomy.labels)) {
            if (other.text == label.text && index++ == nth)
                wanted = other.ink;
        }
        const QString name = QStringLiteral("\"%1\" at %2").arg(label.text.left(40), text(label.rect));
        if (!small.frame.contains(label.rect)) {
            const bool scrolls = std::any_of(small.labels.cbegin(), small.labels.cend(), [&](const ShownLabel &bar) {
                return bar.text.isEmpty() && bar.rect.left() > label.rect.left() && small.frame.contains(bar.rect);
            });
            if (!scrolls)
                cut << name + QStringLiteral(" reaches past the window at %1, which does not scroll").arg(text(small.frame));
            continue;
        }
        if (wanted <= 0)
            continue;
        ++compared;
        if (label.ink < wanted * 9 / 10)
            cut << name + QStringLiteral(" shows %1 of the %2 ink pixels of its text").arg(label.ink).arg(wanted);
    }
    QVERIFY2(compared >= 5, qPrintable(QStringLiteral("%1 labels compared").arg(compared)));
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("\n    "))));
}

// Opens the window on a screen of its own and reads it.
void TestDialogMonitorsX11::openAndRead(Opens opens, const QString &title, const QSize &screen, int scale, OpenedWindow *read)
{
    PrivateXvfb xvfb;
    const QByteArray size = QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()).toLatin1();
    QVERIFY(xvfb.start(size.constData()));
    const QByteArray display = xvfb.display;
    if (!ZorAtspi::startRegistry(display))
        QSKIP("no accessibility bus");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    const auto quietAgain = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
    read->screen = QRect(QPoint(0, 0), screen);
    PatternWindow desktop(display);
    QVERIFY(desktop.show());
    desktop.lowerToBottom();
    pointAt(display, read->screen.center());

    RunningZorbel zorbel;
    zorbel.setEnvironment(QStringLiteral("QT_SCALE_FACTOR"), QString::number(scale));
    QVERIFY(zorbel.start(display));
    QVERIFY2(zorbel.waitUntilReady(), qPrintable(zorbel.log()));
    if (opens == Opens::Save) {
        QVERIFY2(!openCaptureByHotKey(display, desktop, 1).isEmpty(), qPrintable(zorbel.log()));
        // The same picture on either screen.
        QVERIFY2(dragAreaInCapture(display, desktop, QRect(QPoint(200, 120), QSize(400, 240))), qPrintable(zorbel.log()));
        key(display, QStringLiteral("ctrl+s"));
    } else {
        QVERIFY(zorbel.secondStart({QStringLiteral("-r"), QStringLiteral("zorbel.openConfigurationWindow()")}));
    }
    QString window;
    QVERIFY2(waitFor([&] { return !(window = windowNamed(display, title)).isEmpty(); }, 30000),
             qPrintable(zorbel.log(3000)));
    read->frame = settledFrame(display, window);
    waitWithEvents(500);
    read->labels = labelsOf(zorbel.processId(), title);
    read->shown = desktop.rootImage();
    saveArtifact(read->shown, QStringLiteral("dialogmonitors_960x540_%1_%2x%3.png").arg(rowTag()).arg(screen.width()).arg(screen.height()));
    QVERIFY2(read->labels.size() >= 5, qPrintable(QStringLiteral("%1 labels read over the accessibility bus; ")
                                                      .arg(read->labels.size())
                                                  + ZorAtspi::describeApplications(zorbel.processId())));
    // The accessibility bus tells logical places.
    for (ShownLabel &label : read->labels) {
        label.rect = QRect(label.rect.topLeft() * scale, label.rect.size() * scale);
        label.ink = label.text.isEmpty() ? 0 : inkOf(read->shown, label.rect);
    }
    QVERIFY(zorbel.isRunning());
}

QTEST_MAIN(TestDialogMonitorsX11)
#include "test_dialogmonitors_x11.moc"
