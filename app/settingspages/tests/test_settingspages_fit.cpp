// Every settings page at the window's default size, in both themes: the page
// lays out to the window's width (no horizontal scroll bar, no row or button
// cut at the right), also after a button's text grew.

#include "confsync.h"
#include "settingspagestestsupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>

using namespace SettingsPagesTest;

namespace {

// Pages whose rows are still laid out on one line wider than the window at
// its default size: the long row labels beside their editors (Appearance:
// the tray-icon and outline-colour rows; Pin; the mouse action rows). Each
// leaves this list as its rows learn to wrap; one that fits already makes the
// test fail, so the list only shrinks.
const QSet<QString> kPagesStillTooWide = {"Appearance", "Pin", "Mouse", "Global Mouse"};

QString themeName(int mode) { return mode == ZorStyleTheme::Dark ? QStringLiteral("dark") : QStringLiteral("light"); }

// The visible widgets of the page that end beyond the area the user sees.
QStringList cutWidgets(QScrollArea *area)
{
    QStringList cut;
    QWidget *viewport = area->viewport();
    for (QWidget *widget : area->widget()->findChildren<QWidget *>()) {
        if (!widget->isVisibleTo(area->widget()) || widget->width() <= 0)
            continue;
        // Only what the user reads or presses: labels and buttons, and
        // every editor row's box.
        if (!qobject_cast<QLabel *>(widget) && !qobject_cast<QAbstractButton *>(widget)
            && !dynamic_cast<KvConf::ConfigItemWidget *>(widget))
            continue;
        const int right = widget->mapTo(viewport, QPoint(widget->width(), 0)).x();
        if (right > viewport->width() + 1) {
            QString text;
            if (auto *label = qobject_cast<QLabel *>(widget))
                text = label->text().left(30);
            else if (auto *button = qobject_cast<QAbstractButton *>(widget))
                text = button->text().left(30);
            cut << QStringLiteral("%1 \"%2\" ends at %3 of %4")
                       .arg(QString::fromLatin1(widget->metaObject()->className()), text)
                       .arg(right)
                       .arg(viewport->width());
        }
    }
    return cut;
}

} // namespace

class TestSettingsPagesFit : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void pagesFitTheWindow_data();
    void pagesFitTheWindow();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesFit::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    SettingsPages::connectSyncAndAboutPage();
}

void TestSettingsPagesFit::pagesFitTheWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("mode");
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    QVERIFY(window);
    auto *list = window->findChild<QListView *>(QStringLiteral("configList"));
    QVERIFY(list);
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QString page = list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
        for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
            QTest::addRow("%s-%s", qPrintable(page), qPrintable(themeName(mode))) << page << mode;
    }
}

void TestSettingsPagesFit::pagesFitTheWindow()
{
    QFETCH(QString, page);
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    window->resize(800, 650);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QString file = QStringLiteral("settings-fit-%1-%2").arg(page.toLower(), themeName(mode));
    file.replace(QLatin1Char('/'), QLatin1Char('-')).replace(QLatin1Char(' '), QLatin1Char('-'));
    QStringList faults;
    for (QScrollArea *area : window->findChildren<QScrollArea *>()) {
        if (!area->isVisible() || !area->widget())
            continue;
        // The whole page as laid out at the window's width.
        QImage whole(area->widget()->size(), QImage::Format_RGB32);
        whole.fill(ZorStyleTheme::instance()->color(ZorStyleTheme::instance()->ColorBg0));
        area->widget()->render(&whole, QPoint(), QRegion(), QWidget::DrawChildren);
        QVERIFY(whole.save(artifactPath(file + QStringLiteral("-page.png"))));
        if (area->horizontalScrollBar()->isVisible())
            faults << QStringLiteral("horizontal scroll bar (page %1 wide in %2)")
                          .arg(area->widget()->width())
                          .arg(area->viewport()->width());
        faults << cutWidgets(area);
    }
    QVERIFY(window->grab().save(artifactPath(file + QStringLiteral(".png"))));
    if (kPagesStillTooWide.contains(page))
        QEXPECT_FAIL("", "rows of this page are still wider than the window", Continue);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n    "))));
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesFit)
#include "test_settingspages_fit.moc"
