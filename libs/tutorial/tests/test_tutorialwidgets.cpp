// The lesson page widgets: the step progress (labels and counts, clamping,
// the glide between steps, clicks on the dots, extra width, dot colours), the
// lesson footer's states, and the key caps with their prompt bubble.

#include "lessonfooter.h"
#include "lessonpreferences.h"
#include "shortcutkeycap.h"
#include "stepprogress.h"
#include "tutorialtestsupport.h"
#include "tutorialviewport.h"
#include "zorlogcapture.h"
#include "zw2pushbutton.h"
#include "zortutorialhost.h"
#include "zw2scrollbar.h"
#include "zw2switchtoggle.h"
#include "zw2themecontrol.h"
#include "zortesttime.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <QSignalSpy>
#include <QtTest>

namespace {

// The expected in the order they came.
class ProgressLog : public QObject
{
public:
    QStringList names;
    explicit ProgressLog(StepProgress *progress)
    {
        connect(progress, &StepProgress::sigStepChanged, this, [this](int s) { names << QStringLiteral("step%1").arg(s); });
        connect(progress, &StepProgress::sigStepCountChanged, this,
                [this](int c) { names << QStringLiteral("count%1").arg(c); });
        connect(progress, &StepProgress::sigStepLabelsChanged, this, [this] { names << QStringLiteral("labels"); });
        connect(progress, &StepProgress::sigStepRequested, this,
                [this](int s) { names << QStringLiteral("request%1").arg(s); });
    }
};

void click(QWidget *widget, QPointF press, QPointF release)
{
    QMouseEvent down(QEvent::MouseButtonPress, press, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, release, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &up);
}

} // namespace

class TestTutorialWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        setTutorialTheme(false);
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(true);
    }
    void cleanup()
    {
        ZorTutorial::registerStartupCallbacks(nullptr, nullptr);
        ZorTutorial::registerFloatingBallCallbacks(nullptr, nullptr);
    }
    void progressDefaults();
    void progressCountAndLabels_data();
    void progressCountAndLabels();
    void progressClampsSteps_data();
    void progressClampsSteps();
    void progressRejections_data();
    void progressRejections();
    void progressShrinkMovesStepLast();
    void progressJumpsWhenItCannotGlide_data();
    void progressJumpsWhenItCannotGlide();
    void progressClicks_data();
    void progressClicks();
    void progressSingleStep();
    void progressSpreadsExtraWidth();
    void progressDotColours();
    void progressRenders_data();
    void progressRenders();
    void footerStates_data();
    void footerStates();
    void footerButtonsRequest();
    void footerDisabledTile();
    void footerRenders_data();
    void footerRenders();
    void keycapTexts_data();
    void keycapTexts();
    void keycapWidthAndHighlight();
    void promptLayout();
    void promptOpacity_data();
    void promptOpacity();
    void keycapRenders_data();
    void keycapRenders();
    void viewportBars_data();
    void viewportBars();
    void viewportSwapsPages();
    void viewportBarsScroll();
    void startupWrites_data();
    void startupWrites();
    void startupWithoutHost();
    void floatingBallWrites_data();
    void floatingBallWrites();
    void floatingBallLabelClick_data();
    void floatingBallLabelClick();
};

void TestTutorialWidgets::progressDefaults()
{
    StepProgress progress;
    QCOMPARE(progress.stepCount(), 4);
    QCOMPARE(progress.step(), 1);
    QCOMPARE(progress.stepLabels(), (QStringList{QStringLiteral("Start"), QStringLiteral("Action"),
                                                 QStringLiteral("Review"), QStringLiteral("Done")}));
    QCOMPARE(progress.stepWeights(), (QVector<double>{1, 0, 0, 0}));
    QCOMPARE(progress.accessibleName(), QStringLiteral("Tutorial progress"));
    QCOMPARE(progress.accessibleDescription(), QStringLiteral("Step 1 of 4: Start"));
    QCOMPARE(progress.size(), progress.sizeHint());
    QCOMPARE(progress.stepLabel(5), QString());
    QCOMPARE(progress.focusPolicy(), Qt::NoFocus);
}

void TestTutorialWidgets::progressCountAndLabels_data()
{
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("expected");
    const QString null;
    QTest::newRow("three defaults") << QStringList{null, null, null}
                                    << QStringList{QStringLiteral("Step 1"), QStringLiteral("Step 2"),
                                                   QStringLiteral("Step 3")}
                                    << QStringList{QStringLiteral("count3"), QStringLiteral("labels")};
    QTest::newRow("same as shown") << QStringList{QStringLiteral("Start"), null, null, QStringLiteral("Done")}
                                   << QStringList{QStringLiteral("Start"), QStringLiteral("Action"),
                                                  QStringLiteral("Review"), QStringLiteral("Done")}
                                   << QStringList{};
    QTest::newRow("empty stays empty") << QStringList{null, QStringLiteral(""), null, null}
                                       << QStringList{QStringLiteral("Start"), QString(""), QStringLiteral("Review"),
                                                      QStringLiteral("Done")}
                                       << QStringList{QStringLiteral("labels")};
}

void TestTutorialWidgets::progressCountAndLabels()
{
    QFETCH(QStringList, labels);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, expected);
    StepProgress progress;
    ProgressLog log(&progress);
    const int widthBefore = progress.minimumWidth();
    progress.setStepLabels(labels);
    QCOMPARE(progress.stepLabels(), shown);
    QCOMPARE(log.names, expected);
    if (expected.isEmpty())
        QCOMPARE(progress.minimumWidth(), widthBefore);
    progress.setStepCount(progress.stepCount());
    QCOMPARE(log.names, expected);
}

void TestTutorialWidgets::progressClampsSteps_data()
{
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("changes");
    QTest::newRow("zero") << 0 << 1 << 0;
    QTest::newRow("negative") << -3 << 1 << 0;
    QTest::newRow("past the count") << 9 << 4 << 1;
    QTest::newRow("inside") << 3 << 3 << 1;
}

void TestTutorialWidgets::progressClampsSteps()
{
    QFETCH(int, target);
    QFETCH(int, step);
    QFETCH(int, changes);
    StepProgress progress;
    QSignalSpy changed(&progress, &StepProgress::sigStepChanged);
    progress.setStep(target);
    QCOMPARE(progress.step(), step);
    QCOMPARE(changed.count(), changes);
    progress.setStep(step);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(progress.accessibleDescription(),
             QStringLiteral("Step %1 of 4: %2").arg(step).arg(progress.stepLabel(step)));
}

void TestTutorialWidgets::progressRejections_data()
{
    QTest::addColumn<int>("call");
    QTest::addColumn<QString>("warning");
    QTest::newRow("count 0") << 0 << QStringLiteral("[StepProgress::setStepCount] Expected at least one step");
    QTest::newRow("no labels") << 1 << QStringLiteral("[StepProgress::setStepLabels] Expected at least one step label");
    QTest::newRow("label 5 of 4") << 2
                                  << QStringLiteral("[StepProgress::setStepLabel] Step is outside the current step range");
}

void TestTutorialWidgets::progressRejections()
{
    QFETCH(int, call);
    QFETCH(QString, warning);
    StepProgress progress;
    ProgressLog signalLog(&progress);
    ZorLogCapture log;
    if (call == 0)
        progress.setStepCount(0);
    else if (call == 1)
        progress.setStepLabels({});
    else
        progress.setStepLabel(5, QStringLiteral("x"));
    QCOMPARE(log.count(warning), 1);
    QCOMPARE(progress.stepCount(), 4);
    QVERIFY(signalLog.names.isEmpty());
}

void TestTutorialWidgets::progressShrinkMovesStepLast()
{
    StepProgress progress;
    progress.show();
    progress.setStep(4);
    ProgressLog log(&progress);
    progress.setStepCount(2);
    QCOMPARE(log.names, (QStringList{QStringLiteral("count2"), QStringLiteral("labels"), QStringLiteral("step2")}));
    QCOMPARE(progress.transitionProgress(), 1.0);
    QCOMPARE(progress.stepWeights(), (QVector<double>{0, 1}));
}

void TestTutorialWidgets::progressJumpsWhenItCannotGlide_data()
{
    QTest::addColumn<bool>("animations");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("progress");
    QTest::newRow("shown and enabled glides") << true << true << true << 0.0;
    QTest::newRow("animations off") << false << true << true << 1.0;
    QTest::newRow("hidden") << true << false << true << 1.0;
    QTest::newRow("disabled") << true << true << false << 1.0;
}

void TestTutorialWidgets::progressJumpsWhenItCannotGlide()
{
    QFETCH(bool, animations);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    QFETCH(double, progress);
    ZorWidget2::ThemeControl::instance()->setAnimationEnable(animations);
    StepProgress widget;
    widget.setVisible(visible);
    widget.setEnabled(enabled);
    widget.setStep(2);
    QCOMPARE(widget.transitionProgress(), progress);
    if (progress == 0) {
        ZOR_TRY_COMPARE(widget.transitionProgress(), 1.0);
        widget.setStep(3);
        widget.setTransitionProgress(0.5);
        // Halfway, the weight leaves step 2 for step 3.
        QCOMPARE(widget.stepWeights(), (QVector<double>{0, 0.5, 0.5, 0}));
        widget.hide();
        QCOMPARE(widget.transitionProgress(), 1.0);
    }
}

void TestTutorialWidgets::progressClicks_data()
{
    QTest::addColumn<int>("pressOn");
    QTest::addColumn<int>("releaseOn");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("same dot") << 3 << 3 << true << QStringList{QStringLiteral("request3")};
    QTest::newRow("current step too") << 1 << 1 << true << QStringList{QStringLiteral("request1")};
    QTest::newRow("press and release on different dots") << 2 << 3 << true << QStringList{};
    QTest::newRow("between dots") << 0 << 0 << true << QStringList{};
    QTest::newRow("disabled") << 3 << 3 << false << QStringList{};
}

void TestTutorialWidgets::progressClicks()
{
    QFETCH(int, pressOn);
    QFETCH(int, releaseOn);
    QFETCH(bool, enabled);
    QFETCH(QStringList, expected);
    StepProgress progress;
    progress.setEnabled(enabled);
    const QVector<QPointF> centres = progress.displayStepCenters();
    const auto at = [&](int step) {
        return step > 0 ? centres.at(step - 1) : (centres.at(0) + centres.at(1)) / 2;
    };
    ProgressLog log(&progress);
    click(&progress, at(pressOn), at(releaseOn));
    QCOMPARE(log.names, expected);
    QCOMPARE(progress.step(), 1);
}

void TestTutorialWidgets::progressSingleStep()
{
    StepProgress progress;
    progress.setStepCount(1);
    progress.resize(300, progress.height());
    const QVector<QPointF> centres = progress.displayStepCenters();
    QCOMPARE(centres.size(), 1);
    QCOMPARE(centres.first().x(), 150.0);
    QCOMPARE(progress.stepAt(centres.first()), 1);
}

void TestTutorialWidgets::progressSpreadsExtraWidth()
{
    StepProgress progress;
    const QVector<double> natural = progress.stepCenters();
    const int hint = progress.sizeHint().width();
    progress.resize(hint + 90, progress.height());
    const QVector<QPointF> centres = progress.displayStepCenters();
    QCOMPARE(centres.at(0).x(), natural.at(0));
    QCOMPARE(centres.at(1).x(), natural.at(1) + 30);
    QCOMPARE(centres.at(3).x(), natural.at(3) + 90);
    progress.updateMetrics();
    QCOMPARE(progress.width(), hint + 90);
}

void TestTutorialWidgets::progressDotColours()
{
    StepProgress progress;
    progress.show();
    progress.setStep(3);
    progress.finishTransition();
    progress.setStep(4);
    progress.setTransitionProgress(0.5);
    const ZorWidget2::SemanticTheme &theme = progress.ColorTheme();
    const QVector<QPointF> centres = progress.displayStepCenters();
    const double dpr = progress.devicePixelRatioF();
    // The dot's ring, left of the number: one pixel inside its outer edge.
    const QPointF ring(-(progress.dotDiameter() / 2 - ratio()), 0);
    QImage image = grabImage(&progress);
    const auto pixel = [&](int step) { return image.pixelColor(((centres.at(step - 1) + ring) * dpr).toPoint()); };
    // The dots take the shades of the accent and the success colour their
    // white numbers read on.
    const QColor accent = ZorWidget2::readableFill(theme.accent, theme.accentForeground);
    const QColor success = ZorWidget2::readableFill(theme.success, theme.successForeground);
    QVERIFY(ZorWidget2::contrastRatio(accent, theme.accentForeground) >= 4.5);
    QVERIFY(ZorWidget2::contrastRatio(success, theme.successForeground) >= 4.5);
    // The first step is done (solid success); the third, being left, is
    // halfway between its accent and the success of a done step.
    QCOMPARE(pixel(1), success);
    const QColor leaving = pixel(3);
    QVERIFY2(qAbs(leaving.red() - (accent.red() + success.red()) / 2) <= 2, qPrintable(leaving.name()));
    progress.finishTransition();
    image = grabImage(&progress);
    QCOMPARE(pixel(4), success);
    progress.setStepCount(5);
    progress.setStep(1);
    progress.finishTransition();
    image = grabImage(&progress);
    // Upcoming steps are a ring in the track's colour; the current one is accent.
    QCOMPARE(pixel(3), theme.surfaceQuaternary);
    QCOMPARE(pixel(1), accent);
}

void TestTutorialWidgets::progressRenders_data()
{
    addThemeRows();
}

void TestTutorialWidgets::progressRenders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    StepProgress progress;
    progress.show();
    progress.setStep(2);
    progress.finishTransition();
    progress.setStep(3);
    progress.setTransitionProgress(0.5);
    QVERIFY(grabImage(&progress).save(
        tutorialArtifactPath(QStringLiteral("tutorial-widgets-progress-%1.png").arg(tutorialRenderSuffix()))));
}

void TestTutorialWidgets::footerStates_data()
{
    QTest::addColumn<QString>("nextName");
    QTest::addColumn<bool>("hasNext");
    QTest::addColumn<bool>("completed");
    QTest::addColumn<bool>("back");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("continueText");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("appearance");
    QTest::addColumn<double>("padding");
    const int normal = ZorWidget2::PushButton::Normal;
    const int recommended = ZorWidget2::PushButton::Recommended;
    const int link = ZorWidget2::PushButton::Link;
    const int filled = ZorWidget2::PushButton::Filled;
    const QString next = QStringLiteral("Long screenshot");
    QTest::newRow("next, open") << next << true << false << false << QStringLiteral("Up next") << next
                                << QStringLiteral("Skip this step") << normal << link << 0.0;
    QTest::newRow("next, done") << next << true << true << true << QStringLiteral("Up next") << next
                                << QStringLiteral("Enter next step") << recommended << filled << 12.0;
    QTest::newRow("last, open") << QString() << false << false << true << QStringLiteral("Last lesson")
                                << QStringLiteral("Ready to use Zorbel") << QStringLiteral("Skip and finish")
                                << normal << link << 0.0;
    QTest::newRow("last, done") << QString() << false << true << false << QStringLiteral("Last lesson")
                                << QStringLiteral("Ready to use Zorbel") << QStringLiteral("Finish") << recommended
                                << filled << 12.0;
    QTest::newRow("next without a name") << QString() << true << false << false << QStringLiteral("Last lesson")
                                         << QStringLiteral("Ready to use Zorbel")
                                         << QStringLiteral("Skip and finish") << normal << link << 0.0;
}

void TestTutorialWidgets::footerStates()
{
    QFETCH(QString, nextName);
    QFETCH(bool, hasNext);
    QFETCH(bool, completed);
    QFETCH(bool, back);
    QFETCH(QString, caption);
    QFETCH(QString, title);
    QFETCH(QString, continueText);
    QFETCH(int, status);
    QFETCH(int, appearance);
    QFETCH(double, padding);
    ZorTutorial::LessonFooter footer;
    footer.show();
    ZorTutorial::FeatureInfo next;
    next.name = nextName;
    next.icon = QChar(0xE61A);
    // Done first and then undone must look like never done.
    footer.setCompleted(true);
    footer.setLesson(0, 6, hasNext ? &next : nullptr, back);
    footer.setCompleted(completed);
    const auto *position = footer.findChild<QLabel *>(QStringLiteral("lessonPosition"));
    QCOMPARE(position->text(), QStringLiteral("Lesson 1 of 6"));
    QCOMPARE(footer.findChild<QLabel *>(QStringLiteral("nextLessonTitle"))->text(), title);
    bool captionShown = false;
    for (const QLabel *label : footer.findChildren<QLabel *>())
        captionShown |= label->text() == caption;
    QVERIFY(captionShown);
    const auto *continueButton = footer.findChild<ZorWidget2::PushButton *>(QStringLiteral("lessonContinue"));
    QCOMPARE(continueButton->text(), continueText);
    QCOMPARE(int(continueButton->status()), status);
    QCOMPARE(int(continueButton->appearance()), appearance);
    QCOMPARE(continueButton->horizontalPadding(), padding);
    QCOMPARE(continueButton->height(), qRound(32 * ratio()));
    const auto *backButton = footer.findChild<ZorWidget2::PushButton *>(QStringLiteral("lessonBack"));
    QCOMPARE(backButton->isVisible(), back);
    QCOMPARE(backButton->text(), QStringLiteral("Back to previous step"));
    QCOMPARE(int(backButton->appearance()), int(ZorWidget2::PushButton::Link));
}

void TestTutorialWidgets::footerButtonsRequest()
{
    ZorTutorial::LessonFooter footer;
    footer.setLesson(1, 6, nullptr, true);
    QSignalSpy continued(&footer, &ZorTutorial::LessonFooter::sigContinueRequested);
    QSignalSpy back(&footer, &ZorTutorial::LessonFooter::sigBackRequested);
    footer.findChild<ZorWidget2::PushButton *>(QStringLiteral("lessonContinue"))->click();
    QCOMPARE(continued.count(), 1);
    QCOMPARE(back.count(), 0);
    footer.findChild<ZorWidget2::PushButton *>(QStringLiteral("lessonBack"))->click();
    QCOMPARE(back.count(), 1);
}

void TestTutorialWidgets::footerDisabledTile()
{
    ZorTutorial::LessonFooter footer;
    footer.setLesson(0, 6, nullptr, false);
    footer.resize(footer.sizeHint().expandedTo(QSize(400, 10)));
    footer.show();
    const QRectF tile = footer.iconTile();
    const QPointF corner = tile.topLeft() + QPointF(3, 3) * ratio();
    const double dpr = footer.devicePixelRatioF();
    const int enabledAlpha = qAlpha(grabImage(&footer).pixel((corner * dpr).toPoint()));
    footer.setEnabled(false);
    const int disabledAlpha = qAlpha(grabImage(&footer).pixel((corner * dpr).toPoint()));
    QCOMPARE(enabledAlpha, footer.ColorTheme().accentSoft.alpha());
    QVERIFY2(qAbs(disabledAlpha - qRound(enabledAlpha * 0.45)) <= 1, qPrintable(QString::number(disabledAlpha)));
}

void TestTutorialWidgets::footerRenders_data()
{
    addThemeRows();
}

void TestTutorialWidgets::footerRenders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    QWidget board;
    board.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, ZorWidget2::ThemeControl::instance()->currentColorTheme().surface);
    board.setPalette(palette);
    auto *layout = new QVBoxLayout(&board);
    ZorTutorial::FeatureInfo next;
    next.name = QStringLiteral("Long screenshot");
    next.icon = QChar(0xE61A);
    auto *open = new ZorTutorial::LessonFooter(&board);
    open->setLesson(0, 6, &next, false);
    auto *done = new ZorTutorial::LessonFooter(&board);
    done->setLesson(5, 6, nullptr, true);
    done->setCompleted(true);
    layout->addWidget(open);
    layout->addWidget(done);
    board.resize(qRound(480 * ratio()), board.sizeHint().height());
    board.show();
    QVERIFY(grabImage(&board, true).save(
        tutorialArtifactPath(QStringLiteral("tutorial-widgets-footer-%1.png").arg(tutorialRenderSuffix()))));
}

void TestTutorialWidgets::keycapTexts_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("nothing") << QKeySequence() << QString() << QStringLiteral("Not set");
    QTest::newRow("Ctrl+1") << QKeySequence(QStringLiteral("Ctrl+1")) << QString() << QStringLiteral("Ctrl+1");
    QTest::newRow("Super alone") << QKeySequence(Qt::Key_Meta) << QString() << QStringLiteral("Super");
    QTest::newRow("text wins") << QKeySequence(QStringLiteral("Ctrl+1")) << QStringLiteral("Drag")
                               << QStringLiteral("Drag");
}

void TestTutorialWidgets::keycapTexts()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    ShortcutKeycap keycap;
    QSignalSpy hint(&keycap, &ShortcutKeycap::sigSizeHintChanged);
    keycap.setKeySequence(keys);
    keycap.setText(text);
    QCOMPARE(keycap.displayText(), shown);
    QCOMPARE(keycap.accessibleName(), keys.isEmpty() && text.isEmpty() ? QString() : shown);
    QCOMPARE(keycap.size(), keycap.sizeHint());
    QVERIFY(keycap.width() >= qRound(78 * ratio()));
    QVERIFY(keycap.height() >= qRound(28 * ratio()));
    // The same sequence again clears a text and shows the keys.
    const int before = hint.count();
    keycap.setKeySequence(keys);
    QCOMPARE(hint.count(), before + (text.isEmpty() ? 0 : 1));
    QCOMPARE(keycap.text(), QString());
}

void TestTutorialWidgets::keycapWidthAndHighlight()
{
    ShortcutKeycap keycap;
    keycap.setKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
    keycap.setMinimumLogicalWidth(-5);
    QCOMPARE(keycap.minimumLogicalWidth(), 0.0);
    const QFontMetricsF metrics(keycap.textFont());
    QCOMPARE(keycap.width(), int(std::ceil(metrics.horizontalAdvance(QStringLiteral("Ctrl+1")) + 20 * ratio())));
    keycap.setHighlight(2);
    QCOMPARE(keycap.highlight(), 1.0);
    keycap.show();
    const QPoint inside = QPoint(qRound(4 * ratio()), keycap.height() / 2) * keycap.devicePixelRatioF();
    const QColor lit = grabImage(&keycap).pixelColor(inside);
    keycap.setHighlight(-1);
    QCOMPARE(keycap.highlight(), 0.0);
    const QColor plain = grabImage(&keycap).pixelColor(inside);
    QCOMPARE(plain, keycap.ColorTheme().surfaceSecondary);
    QVERIFY(lit != plain);
}

void TestTutorialWidgets::promptLayout()
{
    ShortcutPrompt prompt;
    prompt.setKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
    prompt.setText(QString(), QString());
    prompt.resize(prompt.sizeHint());
    prompt.show();
    const int m = prompt.shadowMargin();
    QCOMPARE(m, qRound(14 * ratio()));
    QCOMPARE(prompt.contentSizeHint(), prompt.sizeHint() - QSize(2 * m, 2 * m));
    // Only the key cap sits in the bubble.
    QCOMPARE(prompt.contentSizeHint().width(),
             prompt.keycap()->width() + 2 * qRound(14 * ratio()));
    QVERIFY(!prompt.gestureKeycap());
    prompt.setGestureText(QStringLiteral("Drag"));
    QCOMPARE(prompt.keycap()->minimumLogicalWidth(), 54.0);
    QVERIFY(prompt.gestureKeycap()->width() >= qRound(110 * ratio()));
    prompt.setKeyHighlight(0, 1);
    QCOMPARE(prompt.keycap()->highlight(), 0.0);
    QCOMPARE(prompt.gestureKeycap()->highlight(), 1.0);
    prompt.setGestureText(QString());
    QVERIFY(prompt.gestureKeycap()->isHidden());
}

void TestTutorialWidgets::promptOpacity_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("opacity");
    QTest::newRow("above one, disabled") << false << 1.5 << 0.45;
    QTest::newRow("half, enabled") << true << 0.5 << 0.5;
    QTest::newRow("below zero") << true << -1.0 << 0.0;
}

void TestTutorialWidgets::promptOpacity()
{
    QFETCH(bool, enabled);
    QFETCH(double, value);
    QFETCH(double, opacity);
    ShortcutPrompt prompt;
    prompt.setEnabled(enabled);
    prompt.setOpacity(value);
    QCOMPARE(prompt.effectOpacity(), opacity);
}

void TestTutorialWidgets::keycapRenders_data()
{
    addThemeRows();
}

void TestTutorialWidgets::keycapRenders()
{
    QFETCH(bool, dark);
    setTutorialTheme(dark);
    QWidget board;
    board.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, ZorWidget2::ThemeControl::instance()->currentColorTheme().surfaceTertiary);
    board.setPalette(palette);
    const double r = ratio();
    auto *unset = new ShortcutKeycap(&board);
    auto *keys = new ShortcutKeycap(&board);
    keys->setKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
    auto *lit = new ShortcutKeycap(&board);
    lit->setKeySequence(QKeySequence(Qt::Key_Meta));
    lit->setHighlight(1);
    auto *prompt = new ShortcutPrompt(&board);
    prompt->setText(QStringLiteral("Press"), QStringLiteral("to capture"));
    prompt->setKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
    prompt->setKeyHighlight(0.5, 0);
    auto *gesture = new ShortcutPrompt(&board);
    gesture->setText(QStringLiteral("Hold"), QStringLiteral("and"));
    gesture->setKeySequence(QKeySequence(Qt::Key_Shift));
    gesture->setGestureText(QStringLiteral("Drag"));
    gesture->setKeyHighlight(0, 1);
    // Each at its own size hint, one row under the other.
    int x = qRound(12 * r);
    for (ShortcutKeycap *keycap : {unset, keys, lit}) {
        keycap->move(x, qRound(12 * r));
        x += keycap->width() + qRound(8 * r);
    }
    int y = qRound(52 * r);
    for (ShortcutPrompt *bubble : {prompt, gesture}) {
        bubble->setGeometry(0, y, bubble->sizeHint().width(), bubble->sizeHint().height());
        y += bubble->height();
    }
    board.resize(qMax(x, gesture->width()) + qRound(12 * r), y);
    board.show();
    // Rendering a parent offsets children with a graphics effect twice, so
    // the bubbles are rendered on their own and placed by hand.
    prompt->hide();
    gesture->hide();
    QImage picture = grabImage(&board, true);
    QPainter painter(&picture);
    for (ShortcutPrompt *bubble : {prompt, gesture}) {
        bubble->show();
        painter.drawImage(bubble->pos(), grabImage(bubble));
    }
    painter.end();
    QVERIFY(picture.save(
        tutorialArtifactPath(QStringLiteral("tutorial-widgets-keycaps-%1.png").arg(tutorialRenderSuffix()))));
}

void TestTutorialWidgets::viewportBars_data()
{
    QTest::addColumn<QSize>("need");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<bool>("vertical");
    // The viewport is 300 x 200; the bars' thickness decides the middle rows.
    QTest::newRow("fits") << QSize(300, 200) << false << false;
    QTest::newRow("slightly too wide") << QSize(301, 100) << true << false;
    QTest::newRow("wide bar pushes the height") << QSize(301, 199) << true << true;
    QTest::newRow("too tall") << QSize(100, 201) << false << true;
    QTest::newRow("both") << QSize(400, 400) << true << true;
}

void TestTutorialWidgets::viewportBars()
{
    QFETCH(QSize, need);
    QFETCH(bool, horizontal);
    QFETCH(bool, vertical);
    auto *page = new QWidget;
    page->setMinimumSize(need);
    ZorTutorial::TutorialViewport viewport(page);
    viewport.resize(300, 200);
    viewport.show();
    viewport.updateScrollBarVisibility();
    QCOMPARE(viewport.horizontalBar()->isVisible(), horizontal);
    QCOMPARE(viewport.verticalBar()->isVisible(), vertical);
    QCOMPARE(viewport.sizeHint(), page->sizeHint());
}

void TestTutorialWidgets::viewportSwapsPages()
{
    auto *first = new QWidget;
    first->setMinimumSize(200, 600);
    auto *second = new QWidget;
    ZorTutorial::TutorialViewport viewport(first);
    viewport.resize(300, 200);
    viewport.show();
    viewport.scrollArea()->verticalScrollBar()->setValue(150);
    viewport.setContent(second);
    QCOMPARE(viewport.content(), second);
    QVERIFY(first->isHidden());
    QCOMPARE(first->parentWidget(), &viewport);
    viewport.setContent(first);
    QCOMPARE(viewport.scrollArea()->verticalScrollBar()->value(), 0);
    QVERIFY(first->isVisible());
    QVERIFY(second->isHidden());
    QSignalSpy scrolled(viewport.scrollArea()->verticalScrollBar(), &QScrollBar::valueChanged);
    viewport.setContent(first);
    QCOMPARE(scrolled.count(), 0);
    QCOMPARE(viewport.autoFillBackground(), true);
    QCOMPARE(viewport.palette().color(QPalette::Window), viewport.ColorTheme().surface);
}

void TestTutorialWidgets::viewportBarsScroll()
{
    auto *page = new QWidget;
    page->setMinimumSize(200, 600);
    ZorTutorial::TutorialViewport viewport(page);
    viewport.resize(300, 200);
    viewport.show();
    QVERIFY(viewport.verticalBar()->isVisible());
    QScrollBar *areaBar = viewport.scrollArea()->verticalScrollBar();
    Q_EMIT viewport.verticalBar()->sigValueChanged(120);
    QCOMPARE(areaBar->value(), 120);
    areaBar->setValue(40);
    QCOMPARE(viewport.verticalBar()->value(), 40);
}

namespace {

// The host's side of one boolean setting: its value, whether it accepts
// writes, and every value it was asked to write.
struct HostSetting
{
    bool value = false;
    bool accepts = true;
    QList<bool> writes;
    ZorTutorial::BoolGetter getter()
    {
        return [this] { return value; };
    }
    ZorTutorial::BoolSetter setter()
    {
        return [this](bool wanted) {
            writes << wanted;
            if (accepts)
                value = wanted;
            return accepts;
        };
    }
};

} // namespace

void TestTutorialWidgets::startupWrites_data()
{
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<QList<bool>>("writes");
    QTest::addColumn<bool>("visible");
    QTest::addColumn<int>("warnings");
    // Each row finishes the page twice, then applies once more.
    QTest::newRow("on: written once") << true << true << QList<bool>{true} << false << 0;
    QTest::newRow("off: finishing writes nothing") << false << true << QList<bool>{false} << true << 0;
    QTest::newRow("refused: every attempt warns") << true << false << QList<bool>{true, true, true} << true << 3;
}

void TestTutorialWidgets::startupWrites()
{
    QFETCH(bool, switchOn);
    QFETCH(bool, accepts);
    QFETCH(QList<bool>, writes);
    QFETCH(bool, visible);
    QFETCH(int, warnings);
    HostSetting host;
    host.accepts = accepts;
    ZorTutorial::registerStartupCallbacks(host.getter(), host.setter());
    ZorTutorial::StartupPreference row;
    row.show();
    QVERIFY(row.toggle()->isChecked());
    QVERIFY(row.isEnabled());
    row.toggle()->setChecked(switchOn);
    QVERIFY(host.writes.isEmpty());
    ZorLogCapture log;
    row.finishPage();
    row.finishPage();
    QCOMPARE(row.apply(), accepts);
    QCOMPARE(host.writes, writes);
    QCOMPARE(row.isVisible(), visible);
    QCOMPARE(log.count(QStringLiteral("[StartupPreference::apply] Cannot save startup setting")), warnings);
    // Reset shows the row again, switched on; a saved true is not written again.
    row.reset();
    QVERIFY(row.isVisible());
    QVERIFY(row.toggle()->isChecked());
    const int before = host.writes.size();
    row.apply();
    QCOMPARE(host.writes.size(), before + (accepts && switchOn ? 0 : 1));
}

void TestTutorialWidgets::startupWithoutHost()
{
    ZorTutorial::StartupPreference row;
    QVERIFY(!row.isEnabled());
    ZorLogCapture log;
    QVERIFY(!row.apply());
    QVERIFY(log.lines().isEmpty());
}

void TestTutorialWidgets::floatingBallWrites_data()
{
    QTest::addColumn<bool>("accepts");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("errorVisible");
    QTest::newRow("saved") << true << true << false;
    QTest::newRow("refused: back to the host's value") << false << false << true;
}

void TestTutorialWidgets::floatingBallWrites()
{
    QFETCH(bool, accepts);
    QFETCH(bool, shown);
    QFETCH(bool, errorVisible);
    HostSetting host;
    host.accepts = accepts;
    ZorTutorial::registerFloatingBallCallbacks(host.getter(), host.setter());
    ZorTutorial::FloatingBallPreference block;
    block.show();
    QSignalSpy changed(&block, &ZorTutorial::FloatingBallPreference::sigChanged);
    block.refresh();
    QVERIFY(host.writes.isEmpty());
    QCOMPARE(changed.count(), 0);
    block.toggle()->setChecked(true);
    QCOMPARE(host.writes, QList<bool>{true});
    QCOMPARE(block.toggle()->isChecked(), shown);
    auto *error = block.findChild<QLabel *>(QStringLiteral("floatingBallSettingError"));
    QCOMPARE(error->isVisible(), errorVisible);
    QCOMPARE(error->text(), QStringLiteral("Couldn't save this setting. Please try again."));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.first(), (QVariantList{true, accepts}));
    // The next write that the host takes hides the error line.
    host.accepts = true;
    block.toggle()->setChecked(!block.toggle()->isChecked());
    QVERIFY(!error->isVisible());
}

void TestTutorialWidgets::floatingBallLabelClick_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("writes");
    QTest::newRow("writable: flips and writes") << true << 1;
    QTest::newRow("switch disabled: nothing") << false << 0;
}

void TestTutorialWidgets::floatingBallLabelClick()
{
    QFETCH(bool, writable);
    QFETCH(int, writes);
    HostSetting host;
    if (writable)
        ZorTutorial::registerFloatingBallCallbacks(host.getter(), host.setter());
    ZorTutorial::FloatingBallPreference block;
    block.show();
    QLabel *title = nullptr;
    for (QLabel *label : block.findChildren<QLabel *>()) {
        if (label->text() == QStringLiteral("Show the desktop floating ball"))
            title = label;
    }
    QVERIFY(title);
    QTest::mouseClick(title, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    QCOMPARE(host.writes.size(), writes);
    QCOMPARE(title->cursor().shape(), writable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QTEST_MAIN(TestTutorialWidgets)
#include "test_tutorialwidgets.moc"
