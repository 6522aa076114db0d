#include "confdefwidgets.h"
#include "configitemwidget.h"
#include "keysequenceedit.h"
#include "kvconfmanage.h"

#include "conftestsupport.h"
#include "fakeglobalshortcut.h"
#include "zortesttime.h"

#include <zorcolorbuttons.h>
#include <zorcombobox.h>
#include <zorstyletheme.h>
#include <zordialoganswer.h>
#include <zormsgbox.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QtTest>

using namespace KvConf;

// Editor rows over a real settings store; every write is seen by the key's hook.
class TestConfEditors : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changedMark();
    void valueChangedHookOncePerRow();
    void multiSelect();
    void choosingStoredEntryWritesNothing();
    void positionsWithoutValues_data();
    void positionsWithoutValues();
    void stringComboFallsBackToFirst();
    void spinWidth_data();
    void spinWidth();
    void spinOutOfRangeIsNotWritten();
    void spinWheel();
    void boolRow();
    void fontRow();
    void colorPlaceholder_data();
    void colorPlaceholder();
    void colorRow();

    void tooSimple_data();
    void tooSimple();
    void displayText_data();
    void displayText();
    void recording();
    void singleModifier();
    void refusingFilter();
    void simpleKeyQuestion();
    void stateLooks();
    void retryRegistration();

private:
    int writesOf(const QString &key) const { return m_writes.value(key); }
    ConfItem *declareInt(const QString &name, qint32 *variable);
    std::unique_ptr<ConfDefWidgetQKeySequence> shortcutRow(FakeGlobalShortcut *hotKey);

    std::unique_ptr<ManualStore> m;
    std::unique_ptr<KvConfManage> m_registry;
    ConfStorage *m_previous = nullptr;
    QMap<QString, int> m_writes;
    QWidget m_page;
    qint32 m_int = 0;
    qint32 m_flags = 0;
    QString m_text;
    bool m_bool = false;
    QFont m_font;
    QKeySequence m_keys;
};

void TestConfEditors::init()
{
    m = std::make_unique<ManualStore>();
    m_previous = ConfStorage::mInstance;
    ConfStorage::mInstance = &m->store;
    m_registry = std::make_unique<KvConfManage>();
    m_writes.clear();
    m_int = 0;
    m_flags = 0;
    m_text.clear();
    m_bool = false;
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setPixelSize(14);
    m_keys = QKeySequence();
    ConfWidgetCombobox::isChangedLabelBoldEnabled = {};
}

void TestConfEditors::cleanup()
{
    ConfStorage::mInstance = m_previous;
    m_registry.reset();
    m.reset();
}

ConfItem *TestConfEditors::declareInt(const QString &name, qint32 *variable)
{
    ConfItem *item = m_registry->addConfInt32("Number", variable, "Page", name, QString());
    m->store.setChangeHook(item->key(), [this](const QString &key, const ConfValue *) { ++m_writes[key]; });
    return item;
}

// The parameter holds the hot key's own class, as the program's X11 hot keys will.
std::unique_ptr<ConfDefWidgetQKeySequence> TestConfEditors::shortcutRow(FakeGlobalShortcut *hotKey)
{
    ConfItem *item = m_registry->addConfQKeySequence("Capture", &m_keys, "Page", "Capture", QString());
    item->params["Shortcut"] = QVariant::fromValue(hotKey);
    return std::unique_ptr<ConfDefWidgetQKeySequence>(
        static_cast<ConfDefWidgetQKeySequence *>(item->widgetFactory(item, &m_page)));
}

void TestConfEditors::changedMark()
{
    ConfItem *item = declareInt("Size", &m_int);
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    QWidget *label = row->getLabelWidget();
    QCOMPARE(label->property("changed").toString(), QString("0"));
    m->store.set<qint32>(item->key(), 5);
    row->refreshLabelState();
    QCOMPARE(label->property("changed").toString(), QString("1"));
    ConfigItemWidget::isChangedLabelBoldEnabled = [] { return false; };
    row->refreshLabelState();
    QCOMPARE(label->property("changed").toString(), QString("0"));
    ConfigItemWidget::isChangedLabelBoldEnabled = {};
    // Restoring through the item refreshes the open row.
    item->restoreDefault();
    QCOMPARE(static_cast<ConfDefWidgetInt32 *>(row.get())->spinBox()->value(), 0);
    QCOMPARE(label->property("changed").toString(), QString("0"));
    delete label;
}

void TestConfEditors::valueChangedHookOncePerRow()
{
    ConfItem *item = declareInt("Hooked", &m_int);
    QList<QJsonValue> calls;
    item->valueChangedHook = [&calls](QJsonValue value, ConfItem *) { calls << value; };
    {
        std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
        m->store.set<qint32>(item->key(), 3);
        m->store.set<qint32>(item->key(), 0);
    }
    QVERIFY(calls.isEmpty());
    {
        std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
        m->store.set<qint32>(item->key(), 3);
        m->store.set<qint32>(item->key(), 4);
    }
    QCOMPARE(calls, QList<QJsonValue>{QJsonValue(0)});
    QCOMPARE(item->widget, nullptr);
}

void TestConfEditors::multiSelect()
{
    ConfParams params;
    params.className = "Page";
    params.name = "Flags";
    params.label = "Flags";
    params.params["MultiSelect"] = "Flags";
    params.params["ItemTextList"] = QVariant::fromValue(QList<const char *>{"One", "Two", "Four"});
    params.params["ItemValueList"] = QVariant::fromValue(QList<int>{1, 2, 4});
    m_flags = 5;
    ConfItem *item = m_registry->addConfInt32WithCombobox(&m_flags, params);
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    auto *box = static_cast<MultiSelectComboBox *>(static_cast<ConfWidgetCombobox *>(row.get())->comboBox());
    QList<bool> checked;
    for (int i = 0; i < box->count(); ++i) {
        bool on = false;
        QVariant data;
        box->getItemData(i, on, data);
        checked << on;
    }
    QCOMPARE(checked, (QList<bool>{true, false, true}));
    box->setItemChecked(2, false);
    QCOMPARE(m_flags, 1);
}

void TestConfEditors::choosingStoredEntryWritesNothing()
{
    ConfItem *item = m_registry->addConfInt32WithCombobox("Mode", {"Off", "On", "Auto"}, {10, 20, 30}, &m_int, "Page",
                                                          "Mode", QString());
    m->store.setChangeHook(item->key(), [this](const QString &key, const ConfValue *) { ++m_writes[key]; });
    m->store.set<qint32>(item->key(), 20);
    m_writes.clear();
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    auto *combo = static_cast<ConfWidgetCombobox *>(row.get());
    QCOMPARE(combo->comboBox()->currentIndex(), 1);
    combo->setValueInt32(1);
    QCOMPARE(writesOf(item->key()), 0);
    combo->comboBox()->setCurrentIndex(2);
    QCOMPARE(m_int, 30);
    QCOMPARE(writesOf(item->key()), 1);
}

void TestConfEditors::positionsWithoutValues_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<QList<int>>("stored");
    QTest::newRow("no values: positions") << QList<int>{} << QList<int>{0, 1, 2};
    QTest::newRow("short value list: position for the missing one") << QList<int>{7, 8} << QList<int>{7, 8, 2};
}

void TestConfEditors::positionsWithoutValues()
{
    QFETCH(QList<int>, values);
    QFETCH(QList<int>, stored);
    m_int = -1;
    ConfItem *item =
        m_registry->addConfInt32WithCombobox("Mode", {"A", "B", "C"}, values, &m_int, "Page", "Mode", QString());
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    auto *combo = static_cast<ConfWidgetCombobox *>(row.get());
    QCOMPARE(combo->comboBox()->currentIndex(), -1);
    QList<int> seen;
    for (int i = 0; i < 3; ++i) {
        combo->comboBox()->setCurrentIndex(i);
        seen << m_int;
    }
    QCOMPARE(seen, stored);
}

void TestConfEditors::stringComboFallsBackToFirst()
{
    m_text = "Gone";
    ConfItem *item = m_registry->addConfStrWithCombobox("Format", {"png", "jpg"}, &m_text, "Page", "Format", QString());
    std::unique_ptr<ConfigItemWidget> row(item->widgetFactory(item, &m_page));
    auto *combo = static_cast<ConfWidgetCombobox *>(row.get());
    QCOMPARE(combo->comboBox()->currentIndex(), 0);
    QCOMPARE(m_text, QString("Gone"));
    combo->comboBox()->setCurrentIndex(1);
    QCOMPARE(m_text, QString("jpg"));
}

void TestConfEditors::spinWidth_data()
{
    QTest::addColumn<QVariant>("maximum");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("minimum");
    QTest::newRow("9999") << QVariant(9999) << 108 << 0;
    QTest::newRow("100") << QVariant(100) << 96 << 0;
    QTest::newRow("default 99") << QVariant() << 84 << 0;
}

void TestConfEditors::spinWidth()
{
    QFETCH(QVariant, maximum);
    QFETCH(int, width);
    QFETCH(int, minimum);
    ConfItem *item = declareInt("Width", &m_int);
    if (maximum.isValid())
        item->params["MaxValue"] = maximum;
    std::unique_ptr<ConfDefWidgetInt32> row(static_cast<ConfDefWidgetInt32 *>(item->widgetFactory(item, nullptr)));
    QCOMPARE(row->spinBox()->width(), width);
    QCOMPARE(row->spinBox()->minimum(), minimum);
}

void TestConfEditors::spinOutOfRangeIsNotWritten()
{
    m_int = 500;
    ConfItem *item = declareInt("Quality", &m_int);
    item->params["MaxValue"] = 100;
    item->params["MinValue"] = 10;
    std::unique_ptr<ConfDefWidgetInt32> row(static_cast<ConfDefWidgetInt32 *>(item->widgetFactory(item, &m_page)));
    QCOMPARE(row->spinBox()->value(), 100);
    QCOMPARE(m_int, 500);
    QCOMPARE(writesOf(item->key()), 0);
    row->spinBox()->setValue(60);
    QCOMPARE(m_int, 60);
    QCOMPARE(writesOf(item->key()), 1);
}

void TestConfEditors::spinWheel()
{
    m_int = 5;
    ConfItem *item = declareInt("Wheel", &m_int);
    QWidget window;
    std::unique_ptr<ConfDefWidgetInt32> row(static_cast<ConfDefWidgetInt32 *>(item->widgetFactory(item, &window)));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSpinBox *spin = row->spinBox();
    auto wheel = [spin] {
        QWheelEvent event(QPointF(5, 5), spin->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(spin, &event);
    };
    spin->clearFocus();
    QVERIFY(!spin->hasFocus());
    wheel();
    QCOMPARE(spin->value(), 5);
    QCOMPARE(m_int, 5);
    spin->setFocus();
    ZOR_TRY_VERIFY(spin->hasFocus());
    wheel();
    QCOMPARE(m_int, 6);
    QCOMPARE(writesOf(item->key()), 1);
}

void TestConfEditors::boolRow()
{
    ConfItem *item = m_registry->addConfBool("Sound", &m_bool, "Page", "Sound", QString());
    m->store.setChangeHook(item->key(), [this](const QString &key, const ConfValue *) { ++m_writes[key]; });
    std::unique_ptr<ConfDefWidgetBool> row(static_cast<ConfDefWidgetBool *>(item->widgetFactory(item, &m_page)));
    QCOMPARE(row->getLabelWidget(), row->checkBox());
    row->checkBox()->click();
    QVERIFY(m_bool);
    QCOMPARE(writesOf(item->key()), 1);
    QCOMPARE(row->checkBox()->property("changed").toString(), QString("1"));
    m->store.set<bool>(item->key(), false);
    row->loadConf();
    QVERIFY(!row->checkBox()->isChecked());
    QCOMPARE(writesOf(item->key()), 2);
}

void TestConfEditors::fontRow()
{
    ConfItem *item = m_registry->addConfQFont("Font", &m_font, "Page", "Font", QString());
    m->store.setChangeHook(item->key(), [this](const QString &key, const ConfValue *) { ++m_writes[key]; });
    std::unique_ptr<ConfDefWidgetQFont> row(static_cast<ConfDefWidgetQFont *>(item->widgetFactory(item, &m_page)));
    QCOMPARE(row->fontButton()->text(), QString("DejaVu Sans, 14"));

    qreal shownPoints = 0;
    ConfDefWidgetQFont::fontDialog = [&shownPoints](const QFont &initial, QWidget *, QFont *chosen) {
        shownPoints = initial.pointSizeF();
        *chosen = initial;
        chosen->setPointSizeF(16);
        return true;
    };
    row->chooseFont();
    QCOMPARE(shownPoints, 14.0);
    QCOMPARE(m_font.pixelSize(), 16);
    QCOMPARE(row->fontButton()->text(), QString("DejaVu Sans, 16"));
    QCOMPARE(writesOf(item->key()), 1);

    ConfDefWidgetQFont::fontDialog = [](const QFont &, QWidget *, QFont *chosen) {
        *chosen = QFont();
        return false;
    };
    row->chooseFont();
    QCOMPARE(m_font.pixelSize(), 16);
    QCOMPARE(m_font.family(), QString("DejaVu Sans"));
    QCOMPARE(writesOf(item->key()), 1);
}

void TestConfEditors::colorPlaceholder_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QColor>("placeholder");
    QTest::newRow("text, dark") << "Color" << int(ZorStyleTheme::Dark) << QColor(Qt::white);
    QTest::newRow("text, light") << "Color" << int(ZorStyleTheme::Light) << QColor(Qt::black);
    QTest::newRow("background, dark") << "BackgroudColor" << int(ZorStyleTheme::Dark) << QColor(39, 39, 39);
    QTest::newRow("background, light") << "BackgroudColor" << int(ZorStyleTheme::Light) << QColor(Qt::white);
    QTest::newRow("other key") << "Other" << int(ZorStyleTheme::Dark) << QColor();
}

void TestConfEditors::colorPlaceholder()
{
    QFETCH(QString, name);
    QFETCH(int, mode);
    QFETCH(QColor, placeholder);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    QColor color;
    ConfItem *item = m_registry->addConfQColor("Colour", &color, "Pin", "Text", name);
    std::unique_ptr<ConfDefWidgetQColor> row(static_cast<ConfDefWidgetQColor *>(item->widgetFactory(item, &m_page)));
    QCOMPARE(row->colorButton()->defaultColor(), placeholder);
    QCOMPARE(row->colorButton()->text(), QString(placeholder.isValid() ? "Default Color" : "Change Color"));
    QVERIFY(row->restoreButton()->isHidden());
}

void TestConfEditors::colorRow()
{
    QColor color(Qt::red);
    ConfItem *item = m_registry->addConfQColor("Colour", &color, "Pin", "Border", QString());
    m->store.setChangeHook(item->key(), [this](const QString &key, const ConfValue *) { ++m_writes[key]; });
    std::unique_ptr<ConfDefWidgetQColor> row(static_cast<ConfDefWidgetQColor *>(item->widgetFactory(item, &m_page)));
    emit row->colorButton()->sigColorChanged(QColor(Qt::red));
    QCOMPARE(writesOf(item->key()), 0);
    row->colorButton()->setColor(Qt::blue);
    QCOMPARE(color, QColor(Qt::blue));
    QCOMPARE(writesOf(item->key()), 1);
    QVERIFY(!row->restoreButton()->isHidden());
    row->restoreButton()->click();
    QCOMPARE(color, QColor(Qt::red));
    QVERIFY(row->restoreButton()->isHidden());
}

void TestConfEditors::tooSimple_data()
{
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<bool>("simple");
    QTest::newRow("A") << QKeySequence(Qt::Key_A) << true;
    QTest::newRow("space") << QKeySequence(Qt::Key_Space) << true;
    QTest::newRow("keypad 1") << QKeySequence(Qt::KeypadModifier | Qt::Key_1) << true;
    QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape) << true;
    QTest::newRow("Delete") << QKeySequence(Qt::Key_Delete) << true;
    QTest::newRow("Left") << QKeySequence(Qt::Key_Left) << true;
    QTest::newRow("Scroll Lock") << QKeySequence(Qt::Key_ScrollLock) << true;
    QTest::newRow("Home") << QKeySequence(Qt::Key_Home) << false;
    QTest::newRow("F5") << QKeySequence(Qt::Key_F5) << false;
    QTest::newRow("Ctrl+A") << QKeySequence(Qt::CTRL | Qt::Key_A) << false;
    QTest::newRow("Shift+Left") << QKeySequence(Qt::SHIFT | Qt::Key_Left) << false;
    QTest::newRow("two chords") << QKeySequence(Qt::Key_A, Qt::Key_B) << false;
    QTest::newRow("empty") << QKeySequence() << false;
}

void TestConfEditors::tooSimple()
{
    QFETCH(QKeySequence, sequence);
    QFETCH(bool, simple);
    QCOMPARE(KeySequenceEdit::isTooSimple(sequence), simple);
}

void TestConfEditors::displayText_data()
{
    QTest::addColumn<QKeySequence>("sequence");
    QTest::addColumn<QString>("text");
    QTest::newRow("lone Ctrl") << QKeySequence(Qt::Key_Control) << "Ctrl";
    QTest::newRow("lone Alt") << QKeySequence(Qt::Key_Alt) << "Alt";
    QTest::newRow("lone Shift") << QKeySequence(Qt::Key_Shift) << "Shift";
    QTest::newRow("lone Super") << QKeySequence(Qt::Key_Meta) << "Super";
    QTest::newRow("chord") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A) << "Ctrl+Shift+A";
    QTest::newRow("Super chord") << QKeySequence(Qt::META | Qt::Key_1) << "Super+1";
    QTest::newRow("keypad") << QKeySequence(Qt::KeypadModifier | Qt::Key_1) << "Num 1";
    QTest::newRow("empty") << QKeySequence() << "";
}

void TestConfEditors::displayText()
{
    QFETCH(QKeySequence, sequence);
    QFETCH(QString, text);
    QCOMPARE(KeySequenceEdit::QKeySeqToStr(sequence), text);
}

void TestConfEditors::recording()
{
    KeySequenceEdit edit{QKeySequence()};
    QSignalSpy changed(&edit, &KeySequenceEdit::sigKeySequenceChanged);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(edit.text(), QString("Ctrl+Shift+A"));
    QVERIFY(edit.clearAction()->isVisible());

    QTest::keyClick(&edit, Qt::Key_Tab);
    QCOMPARE(edit.keySequence(), QKeySequence(Qt::Key_Tab));
    QTest::keyClick(&edit, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(edit.keySequence().count(), 1);
    QCOMPARE(changed.count(), 3);

    edit.clearAction()->trigger();
    QVERIFY(edit.keySequence().isEmpty());
    QVERIFY(!edit.clearAction()->isVisible());
    QCOMPARE(changed.last().first().value<QKeySequence>(), QKeySequence());
}

// As the X server reports a lone Shift: pressed without, released with the Shift state.
static void sendShift(QWidget *widget, QEvent::Type type)
{
    QKeyEvent event(type, Qt::Key_Shift, type == QEvent::KeyPress ? Qt::NoModifier : Qt::ShiftModifier);
    QApplication::sendEvent(widget, &event);
}

void TestConfEditors::singleModifier()
{
    KeySequenceEdit edit{QKeySequence()};
    sendShift(&edit, QEvent::KeyPress);
    sendShift(&edit, QEvent::KeyRelease);
    QVERIFY(edit.keySequence().isEmpty());
    edit.mAllowSingleModifier = true;
    sendShift(&edit, QEvent::KeyPress);
    sendShift(&edit, QEvent::KeyRelease);
    QCOMPARE(edit.text(), QString("Shift"));
    sendShift(&edit, QEvent::KeyPress);
    QTest::keyClick(&edit, Qt::Key_B, Qt::ShiftModifier);
    sendShift(&edit, QEvent::KeyRelease);
    QCOMPARE(edit.text(), QString("Shift+B"));
}

void TestConfEditors::refusingFilter()
{
    KeySequenceEdit edit{QKeySequence()};
    edit.mSequenceFilter = [](KeySequenceEdit *, const QKeySequence &) { return false; };
    QSignalSpy changed(&edit, &KeySequenceEdit::sigKeySequenceChanged);
    QTest::keyClick(&edit, Qt::Key_F2, Qt::ControlModifier);
    QCOMPARE(changed.count(), 0);
    QVERIFY(edit.keySequence().isEmpty());
}

void TestConfEditors::simpleKeyQuestion()
{
    KeySequenceEdit edit{QKeySequence(Qt::Key_F1)};
    edit.mSkipSimpleKeyWarning = false;
    int asked = 0;
    auto answer = [&asked](ZorMsgBox::ButtonType button) {
        zorAnswerNextDialog([&asked, button](QDialog *dialog) {
            ++asked;
            static_cast<ZorMsgBox *>(dialog)->button(button)->click();
        });
    };
    answer(ZorMsgBox::Cancel);
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(asked, 1);
    QCOMPARE(edit.keySequence(), QKeySequence(Qt::Key_F1));
    QTest::keyClick(&edit, Qt::Key_F5);
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(asked, 1);
    QCOMPARE(edit.keySequence(), QKeySequence(Qt::CTRL | Qt::Key_A));
    answer(ZorMsgBox::Confirm);
    QTest::keyClick(&edit, Qt::Key_A);
    QCOMPARE(asked, 2);
    QCOMPARE(edit.keySequence(), QKeySequence(Qt::Key_A));
    // Showing a stored sequence again asks nothing.
    edit.setKeySequence(QKeySequence(Qt::Key_B));
    QCOMPARE(edit.keySequence(), QKeySequence(Qt::Key_B));
    QCOMPARE(asked, 2);
}

void TestConfEditors::stateLooks()
{
    FakeGlobalShortcut hotKey;
    hotKey.refused << "Ctrl+Alt+X";
    std::unique_ptr<ConfDefWidgetQKeySequence> row = shortcutRow(&hotKey);
    QPushButton *state = row->stateButton();
    auto look = [state] {
        return QStringList{QString::number(state->text().at(0).unicode(), 16),
                           state->styleSheet().contains("245, 108, 108")   ? "red"
                           : state->styleSheet().contains("103, 194, 58") ? "green"
                                                                           : "grey",
                           state->toolTip(), state->isEnabled() ? "enabled" : "disabled"};
    };
    QCOMPARE(look(), (QStringList{"e71b", "red", "Not set", "disabled"}));

    row->edit()->setKeySequence(QKeySequence("Ctrl+Alt+S"));
    QCOMPARE(m_keys, QKeySequence("Ctrl+Alt+S"));
    QCOMPARE(hotKey.shortcut(), QKeySequence("Ctrl+Alt+S"));
    QCOMPARE(look(), (QStringList{"e725", "green", "Setup success.", "disabled"}));

    row->edit()->setKeySequence(QKeySequence("Ctrl+Alt+X"));
    QCOMPARE(m_keys, QKeySequence("Ctrl+Alt+X"));
    QCOMPARE(look(), (QStringList{"e71b", "red",
                                  "Setup failed, the hotkey may be occupied. Click to try setup again.", "enabled"}));

    hotKey.setEnabled(false);
    QCOMPARE(look(), (QStringList{"e63a", "grey", "Disabled.", "disabled"}));
}

void TestConfEditors::retryRegistration()
{
    FakeGlobalShortcut hotKey;
    hotKey.refused << "Ctrl+Alt+X";
    std::unique_ptr<ConfDefWidgetQKeySequence> row = shortcutRow(&hotKey);
    row->edit()->setKeySequence(QKeySequence("Ctrl+Alt+X"));
    QVERIFY(row->stateButton()->isEnabled());
    const int calls = hotKey.setCalls;
    hotKey.refused.clear();
    row->stateButton()->click();
    QCOMPARE(hotKey.setCalls, calls + 1);
    QVERIFY(hotKey.isValid());
    QVERIFY(!row->stateButton()->isEnabled());
    // A registered hot key is left alone.
    row->setHotKeyAgain();
    QCOMPARE(hotKey.setCalls, calls + 1);
}

int main(int argc, char **argv)
{
    // Sizes follow the logical DPI; the offscreen platform reports 100.
    qputenv("QT_FONT_DPI", "96");
    QApplication app(argc, argv);
    TestConfEditors test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_confeditors.moc"
