// Every settings page at the window's default size on the test display, in
// both themes: the page lays out to the window's width (no horizontal scroll
// bar, no row or button cut at the right), also after a button's text grew;
// the images its style sheets name exist, its spin boxes show their arrows
// and its icons their glyphs. The pages are measured as the user sees
// them: on the real display at its own resolution, with the fonts the
// program installs at start; text measured elsewhere is wider or narrower.

#include "confsync.h"
#include "confwidgetupdate.h"
#include "settingspagestestsupport.h"
#include "zorlookcheck.h"
#include "zorpixelratio.h"
#include "zorstartup.h"
#include "zortesttime.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QListView>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOptionComboBox>
#include <QStyleOptionSpinBox>

#include <algorithm>

using namespace SettingsPagesTest;

namespace {

// The pages of the settings window, in its list's order.
QStringList pageNames()
{
    QStringList pages;
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("System"));
    auto *list = window ? window->findChild<QListView *>(QStringLiteral("configList")) : nullptr;
    for (int row = 0; list && row < list->model()->rowCount(); ++row)
        pages << list->model()->index(row, 0).data(Qt::UserRole + 1).toString();
    return pages;
}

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

// The drop-downs of the page whose shown text is wider than the field
// their style leaves it: the text is cut at the right.
QStringList cutDropDowns(QScrollArea *area)
{
    QStringList cut;
    for (QComboBox *box : area->widget()->findChildren<QComboBox *>()) {
        if (!box->isVisibleTo(area->widget()) || box->isEditable() || box->currentText().isEmpty())
            continue;
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.currentText = box->currentText();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        // The label keeps a pixel from each side of the field.
        const int needed = box->fontMetrics().horizontalAdvance(box->currentText()) + 2;
        if (needed > field.width())
            cut << QStringLiteral("%1 \"%2\" needs %3 px in a field of %4")
                       .arg(QString::fromLatin1(box->metaObject()->className()), box->currentText().left(30))
                       .arg(needed)
                       .arg(field.width());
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
    void styleSheetImagesExist();
    void iconsHaveTheirGlyphs_data();
    void iconsHaveTheirGlyphs();
    void spinBoxShowsItsArrows_data();
    void spinBoxShowsItsArrows();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesFit::initTestCase()
{
    declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data")));
    InitProgramFonts();
    SettingsPages::connectSyncAndAboutPage();
}

void TestSettingsPagesFit::pagesFitTheWindow_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("afterUpdateCheck");
    const QStringList pages = pageNames();
    QVERIFY(!pages.isEmpty());
    // All rows of one theme, then the other's: switching the theme
    // restyles every widget, the most of a row's time.
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)}) {
        for (const QString &page : pages)
            QTest::addRow("%s-%s", qPrintable(page), qPrintable(themeName(mode))) << page << mode << false;
    }
    // The update button's text grows once a check found nothing new.
    QTest::newRow("System-after-an-update-check") << QStringLiteral("System") << int(ZorStyleTheme::Light) << true;
}

void TestSettingsPagesFit::pagesFitTheWindow()
{
    QFETCH(QString, page);
    QFETCH(int, mode);
    QFETCH(bool, afterUpdateCheck);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    // The size the window takes on its own on this screen, nothing stored.
    QScreen *screen = window->screen();
    const QSize defaultSize = KvConf::ConfigurationWindow::placementRect(
                                  screen->availableGeometry(), screen->geometry(),
                                  std::max(1.0, getPixelRatio(screen)), {})
                                  .size();
    ZOR_TRY_COMPARE(window->size(), defaultSize);
    // A pause: the main style sheet comes on a timer and the window sets
    // its smallest size once the page list took its sheet; neither grows it.
    zorTestPause(200);
    QCOMPARE(window->size(), defaultSize);
    QVERIFY2(window->minimumSize().width() <= defaultSize.width() && window->minimumSize().height() <= defaultSize.height(),
             qPrintable(QStringLiteral("smallest size %1x%2")
                            .arg(window->minimumSize().width())
                            .arg(window->minimumSize().height())));
    if (afterUpdateCheck) {
        auto *row = rowFor<KvConf::ConfWidgetUpdate>(window, QStringLiteral("System.Update.UpgradeMode"));
        QVERIFY(row);
        // The answer as it comes back, without asking the service.
        row->updateButton()->onCheckUpdateFinished(ZorUpgrade::NoNewVersion);
        QCOMPARE(row->updateButton()->text(), QStringLiteral("Already the latest version"));
    }
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QString file = QStringLiteral("settings-fit-%1dpi-%2-%3%4")
                       .arg(qRound(screen->logicalDotsPerInch()))
                       .arg(page.toLower(), themeName(mode),
                            afterUpdateCheck ? QStringLiteral("-after-check") : QString());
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
        faults << cutWidgets(area) << cutDropDowns(area);
    }
    QVERIFY(window->grab().save(artifactPath(file + QStringLiteral(".png"))));
    if (afterUpdateCheck)
        QCOMPARE(rowFor<KvConf::ConfWidgetUpdate>(window, QStringLiteral("System.Update.UpgradeMode"))
                     ->updateButton()
                     ->text(),
                 QStringLiteral("Already the latest version"));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("\n    "))));
}

// Every image the style sheets of the settings window name is there: a
// missing one draws nothing (a drop-down or spin box without its arrows).
void TestSettingsPagesFit::styleSheetImagesExist()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Appearance"));
    QVERIFY(window);
    QStringList sheets{qApp->styleSheet(), window->styleSheet()};
    for (QWidget *widget : window->findChildren<QWidget *>())
        sheets << widget->styleSheet();
    const QRegularExpression url(QStringLiteral("url\\(\\s*[\"']?([^\"')]+)[\"']?\\s*\\)"));
    QStringList missing;
    for (const QString &sheet : sheets) {
        QRegularExpressionMatchIterator it = url.globalMatch(sheet);
        while (it.hasNext()) {
            const QString path = it.next().captured(1).trimmed();
            if (!QFile::exists(path) && !missing.contains(path))
                missing << path;
        }
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestSettingsPagesFit::iconsHaveTheirGlyphs_data()
{
    QTest::addColumn<QString>("page");
    const QStringList pages = pageNames();
    QVERIFY(!pages.isEmpty());
    for (const QString &page : pages)
        QTest::newRow(qPrintable(page)) << page;
}

// Every label or button of a page that shows one icon-font code point draws
// it in a font that has the glyph (no missing-glyph box).
void TestSettingsPagesFit::iconsHaveTheirGlyphs()
{
    QFETCH(QString, page);
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    const QStringList missing = ZorLookCheck::iconsWithoutGlyph(window);
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QStringLiteral(", "))));
}

void TestSettingsPagesFit::spinBoxShowsItsArrows_data()
{
    QTest::addColumn<int>("mode");
    for (int mode : {int(ZorStyleTheme::Light), int(ZorStyleTheme::Dark)})
        QTest::newRow(qPrintable(themeName(mode))) << mode;
}

// The up and down buttons of a page's spin box each show an arrow: pixels of
// the arrow's grey in the upper and the lower half of the button column.
void TestSettingsPagesFit::spinBoxShowsItsArrows()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Appearance"));
    QVERIFY(window);
    QCoreApplication::processEvents();
    QSpinBox *box = nullptr;
    for (QSpinBox *each : window->findChildren<QSpinBox *>()) {
        if (each->isVisibleTo(window)) {
            box = each;
            break;
        }
    }
    QVERIFY(box);
    const QImage image = box->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QVERIFY(image.scaled(image.size() * 6).save(
        artifactPath(QStringLiteral("settings-spinbox-%1.png").arg(themeName(mode)))));
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown | QStyle::SC_SpinBoxFrame;
    const QRect up = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, box);
    const QRect down = box->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxDown, box);
    const auto arrowPixels = [&image](const QRect &rect) {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                if (!image.rect().contains(x, y))
                    continue;
                const QColor c(image.pixel(x, y));
                count += qAbs(c.red() - 0x8c) + qAbs(c.green() - 0x8c) + qAbs(c.blue() - 0x8c) < 70;
            }
        }
        return count;
    };
    const int shownUp = arrowPixels(up);
    const int shownDown = arrowPixels(down);
    QVERIFY2(shownUp >= 6 && shownDown >= 6,
             qPrintable(QStringLiteral("arrow pixels: up %1 in %2x%3, down %4 in %5x%6")
                            .arg(shownUp)
                            .arg(up.width())
                            .arg(up.height())
                            .arg(shownDown)
                            .arg(down.width())
                            .arg(down.height())));
}

ZOR_SETTINGS_PAGES_TEST_MAIN_AT_DISPLAY_DPI(TestSettingsPagesFit)
#include "test_settingspages_fit.moc"
