// The colour editors over the real store: the format list manager and its
// edit dialog, the palette row and window, the highlight colours, the
// automatic-or-own colour rows and the corner radius slider.

#include "colorformatdialogs.h"
#include "confwidgetcolormode.h"
#include "confwidgetcolorpalette.h"
#include "confwidgethighlightcolors.h"
#include "confwidgetintslider.h"
#include "settingspagestestsupport.h"
#include "zorcolorbuttons.h"
#include "zorcolorpalette.h"
#include "zorcombobox.h"
#include "zorslider.h"
#include "zortesttime.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QRadioButton>

using namespace SettingsPagesTest;

namespace {

const QString kFormats = QStringLiteral("Screenshot.MagnifierColorFormat");
const QString kHighlight = QStringLiteral("Pin.Image.TextHighlightColors");
const QString kSerial = QStringLiteral("Mark.Serial.outlineColorMode");
const QString kBorder = QStringLiteral("Appearance.Screenshot.SelectionBorderColorMode");
const QString kRadius = QStringLiteral("Screenshot.Polygon screenshot.PolygonCornerRadius");
const QString kSameColor = QStringLiteral("Mark.UseTheSameColorForAllTools");
const QString kCommon = QStringLiteral("Mark.Palette.Common");
const QString kMark = QStringLiteral("Mark.Palette.Mark");
const QString kLayout = QStringLiteral("Mark.PaletteLayout");

ConfStorage *store() { return ConfStorage::instance(); }

// Picks the colour in the next colour dialog, or cancels it after moving
// through `colour` when `accept` is false.
void answerColorDialog(const QColor &colour, bool accept)
{
    zorAnswerNextDialog([colour, accept](QDialog *dialog) {
        auto *picker = qobject_cast<QColorDialog *>(dialog);
        if (!picker)
            return;
        picker->setCurrentColor(colour);
        if (accept)
            picker->accept();
        else
            picker->reject();
    });
}

// Answers the next standard message box with `button`; `text` gets its text.
void answerMessageBox(QMessageBox::StandardButton button, QString *text)
{
    zorAnswerNextDialog([button, text](QDialog *dialog) {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box)
            return;
        *text = box->windowTitle() + QLatin1Char('|') + box->text();
        box->button(button)->click();
    });
}

QStringList rowNames(const QListWidget *list)
{
    QStringList names;
    for (int row = 0; row < list->count(); ++row)
        names << list->item(row)->data(Qt::UserRole).value<ColorFormatItem>().name;
    return names;
}

} // namespace

class TestSettingsPagesColours : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void formatTextRoundTrip_data();
    void formatTextRoundTrip();
    void emptyFormatListShowsBuiltIns();
    void previewUsesTheSampleColour();
    void blankNameOrPatternRefused_data();
    void blankNameOrPatternRefused();
    void managerStoresOnOkOnly();
    void managerOpensOnce();
    void paletteLayoutAndEdits();
    void paletteRestoreStampsThreeKeys();
    void sameColourCheckBox();
    void highlightColours();
    void highlightCancelRestoresButton();
    void colourModeRows_data();
    void colourModeRows();
    void colourModeStoresOnChange();
    void sliderStoresEachValueOnce();

private:
    QTemporaryDir m_dir;
};

void TestSettingsPagesColours::initTestCase() { declareSettings(m_dir.filePath(QStringLiteral("LocalStorage.data"))); }

void TestSettingsPagesColours::init()
{
    storeClock() = storeClock().addSecs(60);
    for (const QString &key : {kFormats, kHighlight, kSerial, kSerial + ".color", kBorder, kBorder + ".color", kRadius,
                               kSameColor, kCommon, kMark, kLayout})
        store()->setToDefault(key, false);
}

void TestSettingsPagesColours::formatTextRoundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::newRow("colon") << "a:b" << "rgb(%Re:%Gr)";
    QTest::newRow("semicolon") << "a;b" << "%Re;%Gr;%Bl";
    QTest::newRow("backslash") << "a\\b" << "\\%Re\\";
    QTest::newRow("trailing backslash") << "name\\" << "%Re\\\\";
    QTest::newRow("all") << "\\:;" << ";:\\";
}

void TestSettingsPagesColours::formatTextRoundTrip()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    ColorFormatManageDialog manager(QString(), nullptr);
    ColorFormatItem item;
    item.name = name;
    item.pattern = pattern;
    item.enabled = false;
    manager.list()->insertItem(0, manager.createListItem(item));
    const QString text = manager.getFormatsString();
    ColorFormatManageDialog reopened(text, nullptr);
    QCOMPARE(reopened.list()->count(), 7);
    const ColorFormatItem back = reopened.list()->item(0)->data(Qt::UserRole).value<ColorFormatItem>();
    QCOMPARE(back.name, name);
    QCOMPARE(back.pattern, pattern);
    QVERIFY(!back.enabled);
    QCOMPARE(reopened.list()->item(0)->checkState(), Qt::Unchecked);
    QCOMPARE(reopened.getFormatsString(), text);
}

// An empty stored list reads as the built-in formats, flags included.
void TestSettingsPagesColours::emptyFormatListShowsBuiltIns()
{
    ColorFormatManageDialog manager(QString(), nullptr);
    QCOMPARE(rowNames(manager.list()), (QStringList{"RGB", "BGR", "HEX", "#HEX", "HSV", "HSL"}));
    QCOMPARE(manager.list()->item(0)->checkState(), Qt::Checked);
    QCOMPARE(manager.list()->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(manager.list()->item(0)->text(), QStringLiteral("RGB\nrgb(%Re, %Gr, %Bl)"));
    QVERIFY(!(manager.list()->item(0)->flags() & Qt::ItemIsDropEnabled));
}

void TestSettingsPagesColours::previewUsesTheSampleColour()
{
    ColorFormatItem item;
    item.name = QStringLiteral("hex");
    item.pattern = QStringLiteral("%ReX%GrX%BlX");
    ColorFormatEditDialog editor(item, nullptr);
    QCOMPARE(editor.previewLabel()->text(), QStringLiteral("FF8040"));
    QCOMPARE(editor.windowTitle(), QStringLiteral("Edit Color Format"));
    editor.patternEdit()->setText(QString());
    QCOMPARE(editor.previewLabel()->text(), QStringLiteral("Please enter format string"));
    QVERIFY(ColorFormatEditDialog::helpText().contains(QStringLiteral("chromaticity A (CIE Lab)")));
}

void TestSettingsPagesColours::blankNameOrPatternRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("warning");
    QTest::newRow("blank name") << "   " << "%Re" << "Validation Error|Please enter format name";
    QTest::newRow("blank pattern") << "ok" << "  " << "Validation Error|Please enter format string";
    QTest::newRow("both fine, trimmed") << "  ok " << " %Re " << "";
}

void TestSettingsPagesColours::blankNameOrPatternRefused()
{
    QFETCH(QString, name);
    QFETCH(QString, pattern);
    QFETCH(QString, warning);
    ColorFormatItem item;
    item.name = QStringLiteral("start");
    ColorFormatEditDialog editor(item, nullptr);
    editor.show();
    editor.nameEdit()->setText(name);
    editor.patternEdit()->setText(pattern);
    QString shown;
    if (!warning.isEmpty())
        answerMessageBox(QMessageBox::Ok, &shown);
    editor.onSaveClicked();
    QCOMPARE(shown, warning);
    QCOMPARE(editor.result() == QDialog::Accepted, warning.isEmpty());
    if (warning.isEmpty()) {
        QCOMPARE(editor.getFormatItem().name, QStringLiteral("ok"));
        QCOMPARE(editor.getFormatItem().pattern, QStringLiteral("%Re"));
    }
}

// Unticking, deleting and reordering change the store only when OK is pressed.
void TestSettingsPagesColours::managerStoresOnOkOnly()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Screenshot"));
    QVERIFY(window);
    auto *row = rowFor<ColorFormatListWidget>(window, kFormats);
    QVERIFY(row);
    const QString before = store()->get<QString>(kFormats);
    QSignalSpy changed(row, &ColorFormatListWidget::formatsChanged);
    for (bool ok : {false, true}) {
        row->onManageButtonClicked();
        ColorFormatManageDialog *manager = row->findChild<ColorFormatManageDialog *>();
        QVERIFY(manager);
        manager->toggleFormat(0);
        QString asked;
        answerMessageBox(QMessageBox::Yes, &asked);
        manager->deleteFormat(1);
        QCOMPARE(asked, QStringLiteral("Confirm Delete|Are you sure you want to delete format \"BGR\"?"));
        if (ok)
            manager->accept();
        else
            manager->reject();
        ZOR_TRY_VERIFY(!row->findChild<ColorFormatManageDialog *>());
    }
    QCOMPARE(changed.count(), 1);
    const QList<ColorFormatItem> stored = ZorColorFormatManager::parseFromString(store()->get<QString>(kFormats));
    QVERIFY(store()->get<QString>(kFormats) != before);
    QCOMPARE(stored.size(), 5);
    QCOMPARE(stored.first().name, QStringLiteral("RGB"));
    QVERIFY(!stored.first().enabled);
    QCOMPARE(stored.at(1).name, QStringLiteral("HEX"));
}

void TestSettingsPagesColours::managerOpensOnce()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Screenshot"));
    QVERIFY(window);
    auto *row = rowFor<ColorFormatListWidget>(window, kFormats);
    QVERIFY(row);
    row->onManageButtonClicked();
    ColorFormatManageDialog *manager = row->findChild<ColorFormatManageDialog *>();
    QVERIFY(manager);
    manager->showMinimized();
    row->onManageButtonClicked();
    QCOMPARE(row->findChildren<ColorFormatManageDialog *>().size(), 1);
    QVERIFY(!manager->isMinimized());
    manager->reject();
    ZOR_TRY_VERIFY(!row->findChild<ColorFormatManageDialog *>());
}

// The layout box relays both palettes; an added colour is stored at once.
void TestSettingsPagesColours::paletteLayoutAndEdits()
{
    store()->set<int>(kLayout, 2);
    auto *dialog = new EditPaletteDialog;
    QCOMPARE(dialog->layoutBox()->currentText(), QStringLiteral("Double Line"));
    dialog->layoutBox()->setCurrentIndex(0);
    QCOMPARE(store()->get<int>(kLayout), 0);
    answerColorDialog(Qt::cyan, true);
    dialog->commonPalette()->onAddColorButtonClicked();
    const QString common = store()->get<QString>(kCommon);
    QVERIFY2(common.endsWith(QLatin1Char(',')), qPrintable(common));
    QCOMPARE(common.count(QLatin1Char(',')), 7);
    QVERIFY2(common.contains(QStringLiteral("#00ffff,")), qPrintable(common));
    delete dialog;
}

void TestSettingsPagesColours::paletteRestoreStampsThreeKeys()
{
    store()->set<QString>(kCommon, QStringLiteral("#000000,"));
    store()->set<QString>(kMark, QStringLiteral("#111111,"));
    store()->set<int>(kLayout, 1);
    auto *dialog = new EditPaletteDialog;
    storeClock() = storeClock().addSecs(30);
    dialog->onRestoreDefault();
    for (const QString &key : {kCommon, kMark, kLayout}) {
        QVERIFY2(store()->isDefault(key), qPrintable(key));
        QCOMPARE(changeTime(key), storeClock());
    }
    QCOMPARE(dialog->layoutBox()->currentText(), QStringLiteral("Auto"));
    delete dialog;
}

void TestSettingsPagesColours::sameColourCheckBox()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Mark"));
    QVERIFY(window);
    auto *row = rowFor<KvConf::ConfWidgetColorPalette>(window, kSameColor);
    QVERIFY(row);
    QCOMPARE(row->getLabelWidget(), row->checkBox());
    QVERIFY(row->checkBox()->isChecked());
    row->checkBox()->click();
    QCOMPARE(store()->get<bool>(kSameColor), false);
    QCOMPARE(changeTime(kSameColor), storeClock());
    row->editButton()->click();
    EditPaletteDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<EditPaletteDialog *>(widget))
            dialog = found;
    QVERIFY(dialog);
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    row->editButton()->click();
    int open = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        open += qobject_cast<EditPaletteDialog *>(widget) && widget->isVisible();
    QCOMPARE(open, 1);
    dialog->close();
}

// Blanks, an empty entry and a word that is no colour are dropped; a new
// colour is stored in upper-case hex, without its alpha.
void TestSettingsPagesColours::highlightColours()
{
    store()->set<QString>(kHighlight, QStringLiteral(" red ,, x, green"));
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Pin"));
    QVERIFY(window);
    auto *row = rowFor<KvConf::ConfDefWidgetTextHighlightColors>(window, kHighlight);
    QVERIFY(row);
    QCOMPARE(row->colorButtons().size(), 2);
    answerColorDialog(Qt::blue, true);
    row->colorButtons().first()->click();
    // "green" is the web colour #008000.
    QCOMPARE(store()->get<QString>(kHighlight), QStringLiteral("#0000FF,#008000"));
    answerColorDialog(QColor(255, 0, 0, 128), true);
    row->colorButtons().last()->click();
    QCOMPARE(store()->get<QString>(kHighlight), QStringLiteral("#0000FF,#FF0000"));

    store()->set<QString>(kHighlight, QStringLiteral("none, at all"));
    row->loadConf();
    QCOMPARE(row->colors(), KvConf::ConfDefWidgetTextHighlightColors::fallbackColors());
    QCOMPARE(store()->get<QString>(kHighlight), QStringLiteral("none, at all"));
}

void TestSettingsPagesColours::highlightCancelRestoresButton()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Pin"));
    QVERIFY(window);
    auto *row = rowFor<KvConf::ConfDefWidgetTextHighlightColors>(window, kHighlight);
    QVERIFY(row);
    const QString stored = store()->get<QString>(kHighlight);
    QPushButton *first = row->colorButtons().first();
    const QColor before = first->property("color").value<QColor>();
    answerColorDialog(Qt::black, false);
    first->click();
    QCOMPARE(first->property("color").value<QColor>(), before);
    QVERIFY(first->styleSheet().contains(before.name()));
    QCOMPARE(store()->get<QString>(kHighlight), stored);
}

void TestSettingsPagesColours::colourModeRows_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("autoText");
    QTest::addColumn<bool>("custom");
    QTest::newRow("numbering, auto") << "Mark" << kSerial << "auto" << "Default color" << false;
    QTest::newRow("numbering, Color") << "Mark" << kSerial << "Color" << "Default color" << false;
    QTest::newRow("numbering, color") << "Mark" << kSerial << "color" << "Default color" << true;
    QTest::newRow("border, unknown") << "Appearance" << kBorder << "theme" << "Follow theme" << false;
    QTest::newRow("border, color") << "Appearance" << kBorder << "color" << "Follow theme" << true;
}

void TestSettingsPagesColours::colourModeRows()
{
    QFETCH(QString, page);
    QFETCH(QString, key);
    QFETCH(QString, mode);
    QFETCH(QString, autoText);
    QFETCH(bool, custom);
    store()->set<QString>(key, mode);
    KvConf::ConfigurationWindow *window = openPage(page);
    QVERIFY(window);
    auto *row = rowFor<KvConf::ConfWidgetSerialOutlineColor>(window, key);
    QVERIFY(row);
    QCOMPARE(row->autoRadio()->text(), autoText);
    QCOMPARE(row->autoRadio()->isChecked(), !custom);
    QCOMPARE(row->colorRadio()->isChecked(), custom);
    QCOMPARE(row->colorButton()->isEnabled(), custom);
    QCOMPARE(row->colorButton()->color(), store()->get<QColor>(key + ".color"));
    QCOMPARE(store()->get<QString>(key), mode);
}

// A click on the checked radio stores nothing; the same colour stores
// nothing; restoring brings back "auto" and the default colour at once.
void TestSettingsPagesColours::colourModeStoresOnChange()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Appearance"));
    QVERIFY(window);
    auto *row = rowFor<KvConf::ConfWidgetSerialOutlineColor>(window, kBorder);
    QVERIFY(row);
    const QDateTime opened = changeTime(kBorder);
    storeClock() = storeClock().addSecs(5);
    row->autoRadio()->click();
    QCOMPARE(changeTime(kBorder), opened);
    row->colorRadio()->click();
    QCOMPARE(store()->get<QString>(kBorder), QStringLiteral("color"));
    QVERIFY(row->colorButton()->isEnabled());
    const QDateTime colourTime = changeTime(kBorder + ".color");
    row->onColorChanged(store()->get<QColor>(kBorder + ".color"));
    QCOMPARE(changeTime(kBorder + ".color"), colourTime);
    row->onColorChanged(Qt::red);
    QCOMPARE(store()->get<QColor>(kBorder + ".color"), QColor(Qt::red));
    row->restoreDefault();
    QCOMPARE(store()->get<QString>(kBorder), QStringLiteral("auto"));
    QCOMPARE(store()->get<QColor>(kBorder + ".color"), QColor(QStringLiteral("#3388FF")));
    QVERIFY(row->autoRadio()->isChecked());
    QCOMPARE(row->colorButton()->color(), QColor(QStringLiteral("#3388FF")));
}

void TestSettingsPagesColours::sliderStoresEachValueOnce()
{
    KvConf::ConfigurationWindow *window = openPage(QStringLiteral("Screenshot"));
    QVERIFY(window);
    auto *row = rowFor<ConfWidgetIntSlider>(window, kRadius);
    QVERIFY(row);
    QCOMPARE(row->slider()->minimum(), 0.0);
    QCOMPARE(row->slider()->maximum(), 10.0);
    int stores = 0;
    QDateTime last = changeTime(kRadius);
    const auto countStore = [&] {
        if (changeTime(kRadius) != last) {
            ++stores;
            last = changeTime(kRadius);
        }
    };
    for (double value : {6.6, 7.0, 7.2, 6.9}) {
        storeClock() = storeClock().addSecs(1);
        row->slider()->setValueFloat(value);
        countStore();
    }
    QCOMPARE(store()->get<int>(kRadius), 7);
    QCOMPARE(stores, 1);
    QCOMPARE(row->valueLabel()->text(), QStringLiteral("7"));
    storeClock() = storeClock().addSecs(1);
    row->slider()->setValueFloat(6.4);
    countStore();
    storeClock() = storeClock().addSecs(1);
    row->slider()->setValueFloat(7.5);
    countStore();
    QCOMPARE(store()->get<int>(kRadius), 8);
    QCOMPARE(stores, 3);
}

ZOR_SETTINGS_PAGES_TEST_MAIN(TestSettingsPagesColours)
#include "test_settingspages_colours.moc"
