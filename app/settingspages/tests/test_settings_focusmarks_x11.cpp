// Every kind of control of the settings window that takes the keyboard
// shows that it has it: the side list, the page's scroll area, a drop-down,
// a check box and a button, in the light and the dark theme, on the real
// display. The control's pixels on the screen once Tab has brought the
// focus to it and once more Tabs have taken it to a control outside it
// differ. Both pictures go to the test artifacts.

#include "settingspagestestsupport.h"
#include "zorsettledscreen.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QKeyEvent>
#include <QListView>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

using namespace SettingsPagesTest;

namespace {

const char *themeName(int mode) { return mode == ZorStyleTheme::Dark ? "dark" : "light"; }

bool takesKeyboard(const QWidget *widget)
{
    return widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus);
}

// The first control of that kind on any page, with the window on its page.
template <class Control> Control *firstOnAnyPage(KvConf::ConfigurationWindow **window)
{
    KvConf::ConfigurationWindow *first = openPage(QStringLiteral("System"));
    auto *list = first ? first->findChild<QListView *>(QStringLiteral("configList")) : nullptr;
    if (!list)
        return nullptr;
    QStringList pages;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        pages << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
    for (const QString &page : qAsConst(pages)) {
        *window = openPage(page);
        auto *area = *window ? (*window)->findChild<QScrollArea *>(QStringLiteral("scrollArea")) : nullptr;
        if (!area || !area->widget())
            continue;
        for (Control *control : area->widget()->template findChildren<Control *>()) {
            if (takesKeyboard(control)) {
                area->ensureWidgetVisible(control);
                return control;
            }
        }
    }
    return nullptr;
}

// Counts the Tab key's releases the application receives.
class TabReleases : public QObject
{
public:
    TabReleases() { qApp->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab)
            ++count;
        return false;
    }
};

// The Tab key, as the keyboard sends it to the active window; back once the
// program has had its release, the focus moved on the press before it.
void pressTab()
{
    static TabReleases releases;
    const int before = releases.count;
    QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Tab")});
    static_cast<void>(zorWaitFor([&] { return releases.count > before; }, kZorTestWaitMs, QStringLiteral("the Tab key's release")));
}

// The control's area on the screen with a margin, as the server shows it
// once it has settled.
QImage shown(QWidget *control)
{
    QCoreApplication::processEvents();
    const QRect area = QRect(control->mapToGlobal(QPoint(0, 0)), control->size()).adjusted(-1, -1, 1, 1);
    return zorSettledScreen(area, [](const QImage &) { return true; });
}

} // namespace

class TestSettingsFocusMarksX11 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void focusShows_data();
    void focusShows();

private:
    QTemporaryDir m_dir;
};

void TestSettingsFocusMarksX11::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
}

void TestSettingsFocusMarksX11::focusShows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("mode");
    for (const char *kind : {"side list", "page scroll area", "drop-down", "check box", "button"}) {
        for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
            QTest::addRow("%s/%s", kind, themeName(mode)) << QString::fromLatin1(kind) << mode;
    }
}

void TestSettingsFocusMarksX11::focusShows()
{
    QFETCH(QString, kind);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    QCursor::setPos(QPoint(0, 0));
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    QVERIFY(window);
    QWidget *control = nullptr;
    if (kind == QLatin1String("side list"))
        control = window->findChild<QListView *>(QStringLiteral("configList"));
    else if (kind == QLatin1String("page scroll area"))
        control = window->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    else if (kind == QLatin1String("drop-down"))
        control = firstOnAnyPage<QComboBox>(&window);
    else if (kind == QLatin1String("check box"))
        control = firstOnAnyPage<QCheckBox>(&window);
    else
        control = firstOnAnyPage<QPushButton>(&window);
    QVERIFY2(control, qPrintable(kind));
    QVERIFY2(takesKeyboard(control), qPrintable(kind + QStringLiteral(" takes no focus")));
    window->raise();
    window->activateWindow();
    ZOR_TRY_VERIFY(window->isActiveWindow());

    // As a user reaches it: Tab until the control has the focus, then on
    // until a control outside it has it.
    for (int presses = 0; presses < 300 && !control->hasFocus(); ++presses)
        pressTab();
    QVERIFY2(control->hasFocus(), qPrintable(kind + QStringLiteral(" never gets the focus by Tab")));
    const QImage with = shown(control);
    auto *scrolling = qobject_cast<QAbstractScrollArea *>(control);
    const int scrolled = scrolling ? scrolling->verticalScrollBar()->value() : 0;
    // A control inside it (the page's) would show its own mark there.
    const auto elsewhere = [control] {
        QWidget *focus = QApplication::focusWidget();
        return focus && focus != control && !control->isAncestorOf(focus);
    };
    for (int presses = 0; presses < 300 && !elsewhere(); ++presses)
        pressTab();
    QVERIFY2(elsewhere(), "Tab never leaves the control");
    // Tabbing through a page scrolls it: back to where it was.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control))
        area->verticalScrollBar()->setValue(scrolled);
    const QImage without = shown(control);

    QString file = QStringLiteral("settings-focus-%1").arg(QString::fromLatin1(QTest::currentDataTag()));
    file.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]+")), QStringLiteral("-"));
    QVERIFY(without.save(artifactPath(file + QStringLiteral("-without.png"))));
    QVERIFY(with.save(artifactPath(file + QStringLiteral("-with.png"))));
    QCOMPARE(with.size(), without.size());
    int differing = 0;
    for (int y = 0; y < with.height(); ++y) {
        for (int x = 0; x < with.width(); ++x)
            differing += with.pixel(x, y) != without.pixel(x, y);
    }
    QVERIFY2(differing > 0, qPrintable(kind + QStringLiteral(": the same pixels with and without the focus")));
}

ZOR_SETTINGS_PAGES_TEST_MAIN_AT_DISPLAY_DPI(TestSettingsFocusMarksX11)
#include "test_settings_focusmarks_x11.moc"
