#include "actionitemwidget.h"
#include "btnactiongroupresources.h"
#include "btnactioninfo.h"
#include "confstorage.h"
#include "editbuttonsdialog.h"
#include "floatpanelbtnactiongroup.h"
#include "zordialoganswer.h"
#include "zorflatbutton.h"
#include "zorstyletheme.h"
#include "zortesttime.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// Records stored under "Test.Editor.<n>", declared with their words as defaults.
struct StoredRecords
{
    explicit StoredRecords(const QList<int> &words, const QString &prefix = QStringLiteral("Test.Editor"))
    {
        for (int i = 0; i < words.size(); ++i) {
            const int area = words.at(i) & BtnActionInfo::kAreaMask;
            auto record = std::make_unique<BtnActionInfoWithConf>(
                QStringLiteral("%1.%2.%3").arg(prefix).arg(words.size()).arg(i), QChar(0xE600 + i % 40), "Tool", i,
                BtnActionInfo::AreaFlag(area ? area : BtnActionInfo::FirstArea), words.at(i) & 0xff);
            record->flags = words.at(i);
            record->initConf();
            list.append(record.get());
            owned.push_back(std::move(record));
        }
    }
    QList<int> words() const
    {
        QList<int> result;
        for (BtnActionInfo *info : list)
            result << info->flags;
        return result;
    }
    QList<BtnActionInfo *> list;
    std::vector<std::unique_ptr<BtnActionInfoWithConf>> owned;
};

QList<int> modes(const EditButtonsDialog &dialog)
{
    QList<int> result;
    for (ActionItemWidget *item : dialog.itemWidgets())
        result << item->visibilityMode();
    return result;
}

QList<int> values(const EditButtonsDialog &dialog)
{
    QList<int> result;
    for (ActionItemWidget *item : dialog.itemWidgets())
        result << item->actionInfo()->value.toInt();
    return result;
}

} // namespace

// The feature area editor and the "Adjust" button of the "more" panel.
class TestEditButtonsDialog : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void areaModes_data();
    void areaModes();
    void rowsSortedBySection();
    void confirmNumbersFromZeroAndKeepsShadow();
    void restoreThenCancelLeavesTheStore();
    void restoreThenConfirmWritesDefaults();
    void moreThan256RowsRefused();
    void modeForIndex_data();
    void modeForIndex();
    void dropTakesTheSection_data();
    void dropTakesTheSection();
    void modeChangeMovesTheRow_data();
    void modeChangeMovesTheRow();
    void shortDragOrPressOutsideHandleIsNoDrag();
    void adjustOpensTheEditor_data();
    void adjustOpensTheEditor();
    void render_data();
    void render();
    void styleSheetSource_data();
    void styleSheetSource();
};

void TestEditButtonsDialog::areaModes_data()
{
    QTest::addColumn<int>("area");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("back");
    QTest::newRow("first") << 0x100 << 0 << 0x100;
    QTest::newRow("second") << 0x200 << 1 << 0x200;
    QTest::newRow("hide") << 0x300 << 2 << 0x300;
    QTest::newRow("unknown hides") << 0x500 << 2 << 0x300;
}

void TestEditButtonsDialog::areaModes()
{
    QFETCH(int, area);
    QFETCH(int, mode);
    QFETCH(int, back);
    QCOMPARE(int(ActionItemWidget::areaFlagToVisibilityMode(area)), mode);
    QCOMPARE(ActionItemWidget::visibilityModeToAreaFlag(ActionItemWidget::VisibilityMode(mode)), back);
}

void TestEditButtonsDialog::rowsSortedBySection()
{
    StoredRecords records({0x301, 0x200, 0x101, 0x100, 0x300});
    EditButtonsDialog dialog(&records.list);
    QCOMPARE(values(dialog), (QList<int>{3, 2, 1, 4, 0}));
    QCOMPARE(modes(dialog), (QList<int>{0, 0, 1, 2, 2}));
}

void TestEditButtonsDialog::confirmNumbersFromZeroAndKeepsShadow()
{
    QList<int> words;
    for (int i = 0; i < 8; ++i)
        words << (0x100 | (20 + i));
    for (int i = 0; i < 4; ++i)
        words << (0x200 | (9 - i));
    words << (0x300 | 7) << (0x300 | 8);
    words[3] |= BtnActionInfo::ShadowFlag;
    StoredRecords records(words, QStringLiteral("Test.Confirm"));
    EditButtonsDialog dialog(&records.list);
    dialog.onApplyChanges();
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QList<int> expected;
    for (int i = 0; i < 8; ++i)
        expected << (0x100 | i);
    for (int i = 0; i < 4; ++i)
        expected << (0x200 | (3 - i));
    expected << 0x300 << 0x301;
    expected[3] |= BtnActionInfo::ShadowFlag;
    QCOMPARE(records.words(), expected);
    for (int i = 0; i < records.list.size(); ++i)
        QCOMPARE(ConfStorage::instance()->get<int>(records.owned.at(i)->confKey), expected.at(i));
}

void TestEditButtonsDialog::restoreThenCancelLeavesTheStore()
{
    StoredRecords records({0x100, 0x101, 0x200}, QStringLiteral("Test.Cancel"));
    records.list.at(0)->setAllFlag(0x300);
    records.list.at(2)->setAllFlag(0x100 | 2);
    const QList<int> stored = records.words();
    EditButtonsDialog dialog(&records.list);
    QCOMPARE(modes(dialog), (QList<int>{0, 0, 2}));
    dialog.onRestoreDefaults();
    QCOMPARE(values(dialog), (QList<int>{0, 1, 2}));
    QCOMPARE(modes(dialog), (QList<int>{0, 0, 1}));
    dialog.reject();
    QCOMPARE(records.words(), stored);
    QCOMPARE(ConfStorage::instance()->get<int>(records.owned.at(0)->confKey), 0x300);
}

void TestEditButtonsDialog::restoreThenConfirmWritesDefaults()
{
    StoredRecords records({0x100, 0x101, 0x200}, QStringLiteral("Test.Restore"));
    records.list.at(0)->setAllFlag(0x300);
    EditButtonsDialog dialog(&records.list);
    dialog.onRestoreDefaults();
    dialog.onApplyChanges();
    QCOMPARE(records.words(), (QList<int>{0x100, 0x101, 0x200}));
    QVERIFY(isEqualToDefault(&records.list));
}

void TestEditButtonsDialog::moreThan256RowsRefused()
{
    QList<int> words;
    for (int i = 0; i < 257; ++i)
        words << 0x100;
    StoredRecords records(words, QStringLiteral("Test.Many"));
    records.list.at(0)->setAllFlag(0x100 | 9);
    EditButtonsDialog dialog(&records.list);
    dialog.onApplyChanges();
    QVERIFY(dialog.result() != QDialog::Accepted);
    QCOMPARE(records.list.at(0)->flags, 0x100 | 9);
    QVERIFY(dialog.dragTipsLabel()->text().contains(QStringLiteral("256")));
}

void TestEditButtonsDialog::modeForIndex_data()
{
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("mode");
    // Without a drag the row at the index itself is the one placed.
    const QList<int> three{0x100, 0x101, 0x200, 0x201, 0x300, 0x301, 0x302};
    QTest::newRow("inside the third") << three << 5 << 2;
    QTest::newRow("between second and third, no drag") << three << 3 << 1;
    QTest::newRow("at the end keeps the default mode") << three << 7 << 0;
    QTest::newRow("at the top takes the next") << QList<int>{0x200, 0x201, 0x300} << 0 << 1;
    QTest::newRow("empty") << QList<int>{} << 0 << 0;
}

void TestEditButtonsDialog::modeForIndex()
{
    QFETCH(QList<int>, words);
    QFETCH(int, index);
    QFETCH(int, mode);
    StoredRecords records(words, QStringLiteral("Test.Index"));
    EditButtonsDialog dialog(&records.list);
    QCOMPARE(int(dialog.getVisibilityModeForIndex(index)), mode);
}

void TestEditButtonsDialog::dropTakesTheSection_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("overRow");
    QTest::addColumn<QList<int>>("order");
    QTest::addColumn<int>("droppedMode");
    // Rows: 0 and 1 shown, 2 and 3 in "more", 4 and 5 hidden.
    QTest::newRow("first row between two hidden") << 0 << 5 << QList<int>{1, 2, 3, 4, 0, 5} << 2;
    QTest::newRow("first row between more and hidden") << 0 << 4 << QList<int>{1, 2, 3, 0, 4, 5} << 1;
    QTest::newRow("more row to the top") << 2 << 0 << QList<int>{2, 0, 1, 3, 4, 5} << 0;
    QTest::newRow("shown row to the end") << 1 << 6 << QList<int>{0, 2, 3, 4, 5, 1} << 0;
}

void TestEditButtonsDialog::dropTakesTheSection()
{
    QFETCH(int, from);
    QFETCH(int, overRow);
    QFETCH(QList<int>, order);
    QFETCH(int, droppedMode);
    StoredRecords records({0x100, 0x101, 0x200, 0x201, 0x300, 0x301}, QStringLiteral("Test.Drop"));
    EditButtonsDialog dialog(&records.list);
    dialog.resize(480, 420);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QList<ActionItemWidget *> rows = dialog.itemWidgets();
    // The pointer just above the vertical centre of the row it drops before.
    auto pointAt = [&](int row) {
        if (row >= rows.size())
            return rows.last()->mapToGlobal(QPoint(10, rows.last()->height() + 20));
        return rows.at(row)->mapToGlobal(QPoint(10, rows.at(row)->height() / 2 - 2));
    };
    ActionItemWidget *dragged = rows.at(from);
    dialog.onItemDragStarted(dragged);
    QCoreApplication::processEvents();
    dialog.onItemDragging(dragged, pointAt(overRow));
    QCoreApplication::processEvents();
    dialog.onItemDragFinished(dragged);
    QCOMPARE(values(dialog), order);
    QCOMPARE(int(dragged->visibilityMode()), droppedMode);
    QVERIFY(dragged->isVisible());
}

void TestEditButtonsDialog::modeChangeMovesTheRow_data()
{
    QTest::addColumn<QList<int>>("words");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("to more without more rows") << QList<int>{0x100, 0x101, 0x102, 0x300} << 0 << 1
                                               << QList<int>{1, 2, 0, 3};
    QTest::newRow("to shown without shown rows") << QList<int>{0x200, 0x201, 0x300} << 2 << 0
                                                 << QList<int>{2, 0, 1};
    QTest::newRow("to hidden") << QList<int>{0x100, 0x101, 0x200} << 0 << 2 << QList<int>{1, 2, 0};
}

void TestEditButtonsDialog::modeChangeMovesTheRow()
{
    QFETCH(QList<int>, words);
    QFETCH(int, row);
    QFETCH(int, mode);
    QFETCH(QList<int>, order);
    StoredRecords records(words, QStringLiteral("Test.Mode"));
    EditButtonsDialog dialog(&records.list);
    dialog.itemWidgets().at(row)->setVisibilityMode(ActionItemWidget::VisibilityMode(mode));
    QCOMPARE(values(dialog), order);
}

void TestEditButtonsDialog::shortDragOrPressOutsideHandleIsNoDrag()
{
    StoredRecords records({0x100, 0x101}, QStringLiteral("Test.Gesture"));
    EditButtonsDialog dialog(&records.list);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    ActionItemWidget *row = dialog.itemWidgets().at(0);
    QSignalSpy started(row, &ActionItemWidget::sigDragStarted);
    const QPoint handle = row->handle()->geometry().center();
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, handle);
    QMouseEvent shortMove(QEvent::MouseMove, handle + QPoint(0, 1), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &shortMove);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, handle);
    const QPoint name(row->width() / 2, row->height() / 2);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, name);
    QMouseEvent longMove(QEvent::MouseMove, name + QPoint(0, 40), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &longMove);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, name);
    QCOMPARE(started.size(), 0);

    QSignalSpy finished(row, &ActionItemWidget::sigDragFinished);
    QTest::mousePress(row, Qt::LeftButton, Qt::NoModifier, handle);
    QMouseEvent drag(QEvent::MouseMove, handle + QPoint(0, 30), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &drag);
    QCOMPARE(started.size(), 1);
    QTest::mouseRelease(row, Qt::LeftButton, Qt::NoModifier, handle + QPoint(0, 30));
    QCOMPARE(finished.size(), 1);
}

void TestEditButtonsDialog::adjustOpensTheEditor_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::newRow("cancel") << false;
    QTest::newRow("confirm") << true;
}

void TestEditButtonsDialog::adjustOpensTheEditor()
{
    QFETCH(bool, confirm);
    StoredRecords records({0x100, 0x200}, QStringLiteral("Test.Adjust"));
    QWidget dot;
    FloatPanelBtnActionGroup panel(&records.list, &dot);
    QSignalSpy refresh(&panel, &FloatPanelBtnActionGroup::sigRefreshActionBar);
    bool answered = false;
    zorAnswerNextDialog([&](QDialog *dialog) {
        answered = qobject_cast<EditButtonsDialog *>(dialog) != nullptr;
        // Over the capture windows, which bypass the window manager.
        QVERIFY(dialog->windowFlags() & Qt::WindowStaysOnTopHint);
        if (confirm)
            dialog->findChild<QPushButton *>(QStringLiteral("BtnConfirm"))->click();
        else
            dialog->findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
    });
    panel.editButton()->click();
    ZOR_TRY_VERIFY(answered);
    if (confirm) {
        ZOR_TRY_COMPARE(refresh.size(), 1);
    } else {
        // A pause: a cancelled dialog asks for no refresh.
        zorTestPause(20);
    }
    QCOMPARE(refresh.size(), confirm ? 1 : 0);
}

void TestEditButtonsDialog::render_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("light") << int(ZorStyleTheme::Light);
    QTest::newRow("dark") << int(ZorStyleTheme::Dark);
}

void TestEditButtonsDialog::render()
{
    QFETCH(int, mode);
    ZorStyleTheme::instance()->setThemeMode(ZorStyleTheme::ThemeMode(mode));
    StoredRecords records({0x100, 0x101, 0x102, 0x200, 0x201, 0x300}, QStringLiteral("Test.Render"));
    EditButtonsDialog dialog(&records.list);
    QCOMPARE(dialog.dialogWidth(), 480);
    dialog.resize(480, 480);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    const QImage image = dialog.grab().toImage();
    const QString dir = qEnvironmentVariable("ZORBEL_TEST_ARTIFACTS");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        const QString name = mode == ZorStyleTheme::Light ? QStringLiteral("light") : QStringLiteral("dark");
        QVERIFY(image.save(dir + QStringLiteral("/annotation-toolbar-feature-editor-%1.png").arg(name)));
    }
}

void TestEditButtonsDialog::styleSheetSource_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("feature area editor") << "EditButtonsDialog";
    QTest::newRow("more panel") << "FloatPanelBtnActionGroup";
    QTest::newRow("tool column editor") << "BtnEditItemGroupConfigWidget";
}

// Shipped builds read the sheets from the resources even though an edited
// copy could lie on disk; only Debug builds read the source tree's copy.
void TestEditButtonsDialog::styleSheetSource()
{
    QFETCH(QString, name);
    InitBtnActionGroupResources();
    QVERIFY(QFile::exists(QStringLiteral(":/qss/") + name));
    const QString source = BtnActionGroupStyleSheet(name);
#ifdef QT_NO_DEBUG
    QCOMPARE(source, QStringLiteral(":/qss/") + name);
#else
    QVERIFY(source.endsWith(QStringLiteral("/resources/ZorBtnActionGroup/qss/") + name + QStringLiteral(".qss")));
    QVERIFY(QFile::exists(source));
#endif
}

QTEST_MAIN(TestEditButtonsDialog)
#include "test_editbuttonsdialog.moc"
