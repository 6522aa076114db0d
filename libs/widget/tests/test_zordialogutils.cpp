#include "zordialoganswer.h"
#include "zordialogutils.h"
#include "zorlogcapture.h"
#include "zorwidgettest.h"
#include "zortesttime.h"

#include <QColorDialog>
#include <QFontDialog>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace {

// Answers the next modal dialog when it is of type T.
template <class T>
void answerNext(const std::function<void(T *)> &answer)
{
    zorAnswerNextDialog([answer](QDialog *dialog) {
        if (auto *typed = qobject_cast<T *>(dialog))
            answer(typed);
    });
}

} // namespace

class TestZorDialogUtils : public QObject
{
    Q_OBJECT
private slots:
    void colorAcceptAndCancel_data();
    void colorAcceptAndCancel();
    void colorChangeCallbackSeesEveryColour();
    void colorProxyParentDropped();
    void colorParentDestroyedDuringRun();
    void fontCancelKeepsInitial();
    void fontAccept();
    void fileDialogParentDestroyed_data();
    void fileDialogParentDestroyed();
    void saveWithoutParentCentredOnScreen();
    void saveHiddenParentGetsAnchor();
    void saveDialogStandsOverItsShownWindow_data();
    void saveDialogStandsOverItsShownWindow();
    void closeGlobalDialogEndsModal();
};

void TestZorDialogUtils::colorAcceptAndCancel_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<QColor>("picked");
    QTest::addColumn<QColor>("expected");
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("accept changed") << true << QColor(Qt::blue) << QColor(Qt::blue) << false;
    QTest::newRow("accept unchanged") << true << QColor(Qt::red) << QColor(Qt::red) << false;
    QTest::newRow("cancel") << false << QColor(Qt::blue) << QColor(Qt::red) << true;
}

void TestZorDialogUtils::colorAcceptAndCancel()
{
    QFETCH(bool, accept);
    QFETCH(QColor, picked);
    QFETCH(QColor, expected);
    QFETCH(bool, cancelled);
    answerNext<QColorDialog>([&](QColorDialog *d) {
        d->setCurrentColor(picked);
        accept ? d->accept() : d->reject();
    });
    bool flag = !cancelled;
    const QColor result = getColorByDialog(Qt::red, nullptr, "Pick", {}, QColorDialog::DontUseNativeDialog, &flag);
    QCOMPARE(result, expected);
    QCOMPARE(flag, cancelled);
}

void TestZorDialogUtils::colorChangeCallbackSeesEveryColour()
{
    QList<QColor> seen;
    answerNext<QColorDialog>([](QColorDialog *d) {
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);
        d->setCurrentColor(Qt::green);
        d->setCurrentColor(Qt::blue);
        d->accept();
    });
    getColorByDialog(Qt::red, nullptr, "", [&](const QColor &c) { seen << c; }, QColorDialog::DontUseNativeDialog);
    QCOMPARE(seen, (QList<QColor>{Qt::green, Qt::blue}));
}

void TestZorDialogUtils::colorProxyParentDropped()
{
    QGraphicsScene scene;
    auto *host = new QWidget;
    auto *inner = new QWidget(host);
    QGraphicsProxyWidget *proxy = scene.addWidget(host);
    auto *other = scene.addRect(0, 0, 10, 10);
    other->setFlag(QGraphicsItem::ItemIsFocusable);
    QGraphicsView view(&scene);
    view.show();
    proxy->setFocus();
    auto *focused = scene.focusItem();
    QWidget *dialogParent = reinterpret_cast<QWidget *>(1);
    answerNext<QColorDialog>([&](QColorDialog *d) {
        dialogParent = d->parentWidget();
        QCOMPARE(d->windowModality(), Qt::ApplicationModal);
        scene.setFocusItem(other);
        d->setCurrentColor(Qt::blue);
        d->accept();
    });
    getColorByDialog(Qt::red, inner, "", [](const QColor &) {}, QColorDialog::DontUseNativeDialog);
    QCOMPARE(dialogParent, nullptr);
    QCOMPARE(scene.focusItem(), focused);
}

void TestZorDialogUtils::colorParentDestroyedDuringRun()
{
    auto *parent = new QWidget;
    parent->show();
    answerNext<QColorDialog>([parent](QColorDialog *) { delete parent; });
    ZorLogCapture log;
    bool cancelled = false;
    const QColor result =
        getColorByDialog(Qt::red, parent, "", {}, QColorDialog::DontUseNativeDialog, &cancelled);
    QCOMPARE(result, QColor(Qt::red));
    QVERIFY(cancelled);
    QCOMPARE(log.count("[DialogUtils::getColorByDialog] Color dialog was destroyed with its parent"), 1);
}

void TestZorDialogUtils::fontCancelKeepsInitial()
{
    QFont initial("DejaVu Sans", 17);
    initial.setBold(true);
    answerNext<QFontDialog>([](QFontDialog *d) {
        d->setCurrentFont(QFont("DejaVu Serif", 9));
        d->reject();
    });
    bool ok = true;
    const QFont result = getFontrByDialog(initial, nullptr, "Font", &ok);
    QCOMPARE(result, initial);
    QVERIFY(!ok);
}

void TestZorDialogUtils::fontAccept()
{
    answerNext<QFontDialog>([](QFontDialog *d) {
        d->setCurrentFont(QFont("DejaVu Serif", 9));
        d->accept();
    });
    bool ok = false;
    const QFont result = getFontrByDialog(QFont("DejaVu Sans", 17), nullptr, "Font", &ok);
    QVERIFY(ok);
    QCOMPARE(result.pointSize(), 9);
}

void TestZorDialogUtils::fileDialogParentDestroyed_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("warning");
    QTest::newRow("save") << 0 << "[DialogUtils::GetSaveFileNameByDialog] File dialog was destroyed with its parent";
    QTest::newRow("open") << 1 << "[DialogUtils::GetOpenFileNameByDialog] File dialog was destroyed with its parent";
    QTest::newRow("folder") << 2
                            << "[DialogUtils::GetExistingDirectoryByDialog] File dialog was destroyed with its parent";
}

void TestZorDialogUtils::fileDialogParentDestroyed()
{
    QFETCH(int, kind);
    QFETCH(QString, warning);
    auto *parent = new QWidget;
    parent->show();
    answerNext<QFileDialog>([parent](QFileDialog *) { delete parent; });
    ZorLogCapture log;
    const auto options = QFileDialog::DontUseNativeDialog;
    QString path = "x";
    if (kind == 0)
        path = GetSaveFileNameByDialog(parent, "", QDir::tempPath(), "", nullptr, options);
    else if (kind == 1)
        path = GetOpenFileNameByDialog(parent, "", QDir::tempPath(), "", nullptr, options);
    else
        path = GetExistingDirectoryByDialog(parent, "", QDir::tempPath(), "", nullptr, options);
    QVERIFY(path.isEmpty());
    QCOMPARE(log.count(warning), 1);
}

void TestZorDialogUtils::saveWithoutParentCentredOnScreen()
{
    QRect frame;
    Qt::WindowModality modality = Qt::NonModal;
    QString filter;
    answerNext<QFileDialog>([&](QFileDialog *d) {
        frame = d->frameGeometry();
        modality = d->windowModality();
        d->selectFile(QDir::temp().filePath("out.png"));
        static_cast<QDialog *>(d)->accept();
    });
    QString selected = "Text (*.txt)";
    const QString path = GetSaveFileNameByDialog(nullptr, "Save", QDir::tempPath(), "Images (*.png);;Text (*.txt)",
                                                 &selected, QFileDialog::DontUseNativeDialog);
    QCOMPARE(path, QDir::temp().filePath("out.png"));
    QCOMPARE(selected, QString("Text (*.txt)"));
    QCOMPARE(modality, Qt::ApplicationModal);
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    QVERIFY2((frame.center() - screenCentre).manhattanLength() <= 4,
             qPrintable(QString("%1,%2").arg(frame.center().x()).arg(frame.center().y())));
}

void TestZorDialogUtils::saveHiddenParentGetsAnchor()
{
    QWidget parent;
    parent.setGeometry(100, 120, 300, 200);
    parent.show();
    parent.hide();
    QWidget *anchor = nullptr;
    Qt::WindowModality modality = Qt::NonModal;
    answerNext<QFileDialog>([&](QFileDialog *d) {
        anchor = d->parentWidget();
        modality = d->windowModality();
        QVERIFY(anchor && anchor != &parent);
        QCOMPARE(anchor->geometry(), parent.frameGeometry());
        // No compositor in these tests: the anchor never maps.
        QVERIFY(!anchor->isVisible());
        d->reject();
    });
    ZorSetCompositorOverride(0);
    const QString path = GetSaveFileNameByDialog(&parent, "", QDir::tempPath(), "", nullptr,
                                                 QFileDialog::DontUseNativeDialog);
    ZorSetCompositorOverride(1);
    QVERIFY(path.isEmpty());
    QCOMPARE(modality, Qt::ApplicationModal);
    QPointer<QWidget> guard(anchor);
    ZOR_TRY_VERIFY(!guard);
}

void TestZorDialogUtils::saveDialogStandsOverItsShownWindow_data()
{
    QTest::addColumn<QString>("parentState");
    QTest::addColumn<bool>("centred");
    QTest::addColumn<bool>("compositor");
    for (const char *parentState : {"none", "shown", "hidden"}) {
        for (const bool centred : {false, true}) {
            for (const bool compositor : {false, true})
                QTest::addRow("parent %s, %s, %s", parentState, centred ? "centred on the screen" : "placed by the parent",
                              compositor ? "compositor" : "no compositor")
                    << QString::fromLatin1(parentState) << centred << compositor;
        }
    }
}

// The window manager keeps a dialog above the window that owns it only when
// it saw that window: one opened from a shown window is owned by a shown
// one, wherever it is placed.
void TestZorDialogUtils::saveDialogStandsOverItsShownWindow()
{
    QFETCH(QString, parentState);
    QFETCH(bool, centred);
    QFETCH(bool, compositor);
    QWidget parent;
    parent.setGeometry(100, 120, 300, 200);
    if (parentState != QLatin1String("none"))
        parent.show();
    if (parentState == QLatin1String("hidden"))
        parent.hide();
    QWidget *owner = nullptr;
    bool ownerShown = false;
    Qt::WindowModality modality = Qt::NonModal;
    QRect frame;
    answerNext<QFileDialog>([&](QFileDialog *d) {
        owner = d->parentWidget();
        ownerShown = owner && owner->window()->isVisible();
        modality = d->windowModality();
        frame = d->frameGeometry();
        d->reject();
    });
    ZorSetCompositorOverride(compositor ? 1 : 0);
    const auto restore = qScopeGuard([] { ZorSetCompositorOverride(1); });
    QWidget *caller = parentState == QLatin1String("none") ? nullptr : &parent;
    QVERIFY(GetSaveFileNameByDialog(caller, "Save", QDir::tempPath(), "", nullptr, QFileDialog::DontUseNativeDialog,
                                    centred)
                .isEmpty());
    if (parentState == QLatin1String("shown"))
        QVERIFY2(ownerShown, owner ? "owned by a window that is not shown" : "owned by no window");
    if (parentState == QLatin1String("hidden"))
        QVERIFY(owner && owner != &parent);
    const bool wholeProgram = !caller || centred || parentState == QLatin1String("hidden");
    QCOMPARE(modality, wholeProgram ? Qt::ApplicationModal : Qt::WindowModal);
    if (!caller || centred) {
        const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
        QVERIFY2((frame.center() - screenCentre).manhattanLength() <= 4,
                 qPrintable(QString("%1,%2").arg(frame.center().x()).arg(frame.center().y())));
    }
}

void TestZorDialogUtils::closeGlobalDialogEndsModal()
{
    int result = -1;
    QTimer::singleShot(0, [] { closeGlobalDialog(); });
    QDialog dialog;
    dialog.setWindowModality(Qt::ApplicationModal);
    result = dialog.exec();
    QCOMPARE(result, int(QDialog::Rejected));
    closeGlobalDialog(); // nothing open: nothing happens
}

ZOR_WIDGET_TEST_MAIN(TestZorDialogUtils)
#include "test_zordialogutils.moc"
