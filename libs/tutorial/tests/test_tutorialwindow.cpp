// The onboarding window on the offscreen screen (800 x 600): the path through
// both lesson lists and the closing page as signal logs, its size and place,
// the learn-more address; the lesson page (demonstration kept per feature,
// switches, hint visibility, text column); the shortcut hint's states; the
// closing page's size and fade; and pictures of the pages.

#include "animationwidget.h"
#include "closingpage.h"
#include "lessonfooter.h"
#include "lessonpreferences.h"
#include "lessonview.h"
#include "shortcutkeycap.h"
#include "stepprogress.h"
#include "tutorialtestsupport.h"
#include "tutorialwindow.h"
#include "zorlocalstorage.h"
#include "zorstartedprogram.h"
#include "zorlogcapture.h"
#include "zormetadataclass.h"
#include "zortutorialhost.h"
#include "zw2pushbutton.h"
#include "zw2shortcutinput.h"
#include "zw2taskcompletion.h"
#include "zw2themecontrol.h"
#include "zortesttime.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZorTutorial;

namespace {

int scaled(double value)
{
    return int(std::lround(value * ratio()));
}

// Every window signal in the order it came, as "Name(arguments)".
class WindowLog : public QObject
{
public:
    QStringList entries;
    explicit WindowLog(OnboardingWindow *window)
    {
        connect(window, &OnboardingWindow::sigPageEntered, this, [this] { entries << QStringLiteral("PageEntered"); });
        connect(window, &OnboardingWindow::sigLessonContinued, this, [this](Feature feature, bool used) {
            entries << QStringLiteral("Continued(%1,%2)").arg(int(feature)).arg(used ? "true" : "false");
        });
        connect(window, &OnboardingWindow::sigLessonSkipped, this,
                [this](Feature feature) { entries << QStringLiteral("Skipped(%1)").arg(int(feature)); });
        connect(window, &OnboardingWindow::sigLessonChanged, this, [this](Feature feature, int index) {
            entries << QStringLiteral("Changed(%1,%2)").arg(int(feature)).arg(index);
        });
        connect(window, &OnboardingWindow::sigLearnMoreRequested, this,
                [this](bool opened) { entries << QStringLiteral("LearnMore(%1)").arg(opened ? "true" : "false"); });
        connect(window, &OnboardingWindow::sigFinished, this,
                [this](int count) { entries << QStringLiteral("Finished(%1)").arg(count); });
        connect(window, &OnboardingWindow::sigDismissed, this, [this] { entries << QStringLiteral("Dismissed"); });
    }
    QStringList take()
    {
        QStringList taken = entries;
        entries.clear();
        return taken;
    }
};

// A demonstration that counts how often it was made.
class CountedAnimation : public AnimationWidget
{
public:
    static int made;
    CountedAnimation()
    {
        ++made;
        setTimeline(1000, {0, 500}, {QStringLiteral("One"), QStringLiteral("Two")});
        setMinimumSize(200, 150);
    }

protected:
    void applyFrame(double) override {}
};
int CountedAnimation::made = 0;

ZorWidget2::PushButton *button(QWidget *window, const char *name)
{
    return window->findChild<ZorWidget2::PushButton *>(QLatin1String(name));
}

void pressContinue(TutorialWindow *window)
{
    button(window->lesson(), "lessonContinue")->click();
}

void pressBack(TutorialWindow *window)
{
    button(window->lesson(), "lessonBack")->click();
}

void useFeature(Feature feature)
{
    FeatureUsageTracker::instance()->onFeatureUsed(feature);
}

FeatureInfo infoFor(Feature feature)
{
    for (const FeatureInfo &info : GetAllFeatureInfo()) {
        if (info.feature == feature)
            return info;
    }
    return {};
}

// Receives the addresses the desktop would open.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls.append(url); }
};

} // namespace

class TestTutorialWindow : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    // A shown window on the closing page, every lesson skipped.
    TutorialWindow *windowOnClosingPage()
    {
        auto *window = new TutorialWindow;
        window->show();
        for (int i = 0; i < TutorialWindow::basicLessons().size() + TutorialWindow::moreLessons().size(); ++i)
            pressContinue(window);
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        qputenv("HOME", m_dir.path().toUtf8());
        LocalStorage.init(m_dir.filePath(QStringLiteral("LocalStorage.data")));
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(false);
    }
    void init()
    {
        setTutorialTheme(false);
        LocalStorage.remove(QStringLiteral("Tutorial"));
        FeatureUsageTracker::instance()->reload();
        ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::International);
    }
    void cleanup()
    {
        registerShortcutCheckfunc({});
        registerShortcutSetfunc({});
        registerStartupCallbacks({}, {});
        registerFloatingBallCallbacks({}, {});
        ZorStartedProgram::setUrlOpenerForTests({});
    }

    void libraryRegistersTheWindow()
    {
        QVERIFY(OnboardingWindow::isAvailable());
        std::unique_ptr<OnboardingWindow> window(OnboardingWindow::create());
        QVERIFY(qobject_cast<TutorialWindow *>(window.get()));
        QCOMPARE(window->objectName(), QStringLiteral("onboardingWindow"));
        QCOMPARE(window->lessons(), (QList<Feature>{Screenshot, LongScreenshot, PinToScreen, Shapes, TextRecognition,
                                                     FloatingBall}));
        QCOMPARE(TutorialWindow::moreLessons(),
                 (QList<Feature>{ImageTranslation, RecordKeysAndMouse, TableRecognition, TrimRecordings}));
        QCOMPARE(window->currentFeature(), Screenshot);
        QCOMPARE(window->currentLessonIndex(), 0);
        // The measuring pages are gone: one shortcut field is left.
        QCOMPARE(window->findChildren<ZorWidget2::ShortcutInput *>().size(), 1);
        QCOMPARE(window->findChildren<LessonView *>().size(), 1);
    }

    void walkThroughBothLists()
    {
        TutorialWindow window;
        WindowLog log(&window);
        window.show();
        QCOMPARE(log.take(), QStringList{"PageEntered"});
        QCOMPARE(window.windowTitle(), QStringLiteral("Welcome to Zorbel"));

        pressBack(&window);
        QCOMPARE(log.take(), QStringList());

        for (int i = 0; i < 5; ++i)
            pressContinue(&window);
        QCOMPARE(window.currentFeature(), FloatingBall);
        log.take();
        pressContinue(&window);
        QCOMPARE(log.take(), (QStringList{"Continued(27,false)", "Skipped(27)", "PageEntered", "Changed(5,0)"}));
        QVERIFY(window.isMoreLessonVisible());
        QCOMPARE(window.currentFeature(), ImageTranslation);
        QVERIFY(window.windowTitle() != QStringLiteral("Welcome to Zorbel"));

        pressBack(&window);
        QCOMPARE(log.take(), QStringList{"Changed(27,5)"});
        QVERIFY(!window.isMoreLessonVisible());
        pressContinue(&window);
        log.take();

        useFeature(ImageTranslation);
        pressContinue(&window);
        QCOMPARE(log.take(), (QStringList{"Continued(5,true)", "Changed(25,1)", "PageEntered"}));
        pressContinue(&window);
        pressContinue(&window);
        log.take();
        pressContinue(&window);
        QCOMPARE(log.take(), (QStringList{"Continued(26,false)", "Skipped(26)", "PageEntered"}));
        QVERIFY(window.isClosingPageVisible());
        QCOMPARE(window.currentFeature(), NoFeature);
        QCOMPARE(window.currentLessonIndex(), -1);
        QVERIFY(!window.isMoreLessonVisible());
    }

    void finishCountsUsedLessons_data()
    {
        QTest::addColumn<QList<int>>("used");
        QTest::addColumn<int>("count");
        QTest::newRow("none") << QList<int>{} << 0;
        QTest::newRow("outside the lists only") << QList<int>{2, 6, 12} << 0;
        QTest::newRow("all ten") << QList<int>{0, 1, 8, 13, 3, 27, 5, 25, 4, 26} << 10;
    }
    void finishCountsUsedLessons()
    {
        QFETCH(QList<int>, used);
        QFETCH(int, count);
        for (int feature : used)
            useFeature(Feature(feature));
        QPointer<TutorialWindow> window = windowOnClosingPage();
        WindowLog log(window);
        button(window->closing(), "closingStart")->click();
        QCOMPARE(log.take(), QStringList{QStringLiteral("Finished(%1)").arg(count)});
        QVERIFY(!window->isVisible());
        // Closing a finished window dismisses nothing.
        window->close();
        QCOMPARE(log.take(), QStringList());
        // Shown again, it starts over.
        window->show();
        QCOMPARE(window->currentFeature(), Screenshot);
        QCOMPARE(window->currentLessonIndex(), 0);
        QCOMPARE(log.take(), QStringList{"PageEntered"});
        delete window;
    }

    void receiverMayDeleteTheWindow()
    {
        QPointer<TutorialWindow> window = windowOnClosingPage();
        connect(window, &OnboardingWindow::sigFinished, window, [&window] { delete window; });
        button(window->closing(), "closingStart")->click();
        QVERIFY(window.isNull());
    }

    void closingTwiceDismissesOnce()
    {
        TutorialWindow window;
        WindowLog log(&window);
        window.show();
        log.take();
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(!window.isVisible());
        window.close();
        QCOMPARE(log.take(), QStringList{"Dismissed"});
        // Shown again after a close, it goes on where it was.
        window.show();
        QCOMPARE(log.take(), QStringList{"PageEntered"});
        QCOMPARE(window.currentFeature(), Screenshot);
    }

    void requestsIgnoredWhileDisabled()
    {
        TutorialWindow window;
        WindowLog log(&window);
        window.show();
        log.take();
        window.setEnabled(false);
        emit window.lesson()->sigContinueRequested();
        QCOMPARE(log.take(), QStringList());
        QCOMPARE(window.currentLessonIndex(), 0);
    }

    void featureUsedInBackground()
    {
        TutorialWindow window;
        window.show();
        QVERIFY(!window.isActiveWindow());
        useFeature(Screenshot);
        ZorWidget2::TaskCompletion *task = window.lesson()->task();
        QCOMPARE(task->state(), ZorWidget2::TaskCompletion::State::Completed);
        QCOMPARE(button(&window, "lessonContinue")->text(), QStringLiteral("Enter next step"));
        // Another feature completes nothing.
        useFeature(Shapes);
        QCOMPARE(window.currentFeature(), Screenshot);
        // Completion never moves on by itself.
        QCOMPARE(window.currentLessonIndex(), 0);
    }

    void featureUsedPausesTransitionWhileInactive()
    {
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(true);
        TutorialWindow window;
        window.show();
        QVERIFY(!window.isActiveWindow());
        useFeature(Screenshot);
        QPropertyAnimation *transition = window.lesson()->task()->transition();
        const QAbstractAnimation::State state = transition->state();
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(false);
        // The celebration waits until the window is active.
        QCOMPARE(state, QAbstractAnimation::Paused);
    }

    void fitsTheAvailableArea()
    {
        TutorialWindow window;
        const QSize preferred = window.measurePreferredSize();
        QVERIFY(preferred.width() >= scaled(924));
        QVERIFY(preferred.width() >= scaled(864) && preferred.height() >= scaled(614));
        const QRect avail = window.screen()->availableGeometry();
        QCOMPARE(avail.size(), QSize(800, 600));
        window.move(120, 90);
        window.show();
        window.setFont(QFont(window.font().family(), 11));
        ZOR_TRY_COMPARE(window.pos(), avail.topLeft());
        QCOMPARE(window.size(), avail.size());
    }

    void maximisedIsNotResized()
    {
        TutorialWindow window;
        window.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&window, zorTestCeiling(kZorTestWaitMs)));
        const QSize size = window.size();
        window.setFont(QFont(window.font().family(), 11));
        // A pause: the new font resizes no maximised window.
        zorTestPause(20);
        QCOMPARE(window.size(), size);
    }

    void learnMoreAddress_data()
    {
        QTest::addColumn<int>("region");
        QTest::addColumn<QString>("website");
        QTest::addColumn<QString>("url");
        QTest::newRow("international") << int(ZorMetaDataClass::International) << QString() << "https://www.zorbel.com/docs/start/quick-start";
        QTest::newRow("cn") << int(ZorMetaDataClass::MainlandChina) << QString() << "https://www.zorbel.cn/docs/start/quick-start";
        QTest::newRow("empty website") << int(ZorMetaDataClass::International) << "" << "";
        QTest::newRow("path pasted into the website") << int(ZorMetaDataClass::International) << "evil.example/x?y#z" << "";
        QTest::newRow("user info pasted into the website") << int(ZorMetaDataClass::International) << "a@evil.example" << "";
    }
    void learnMoreAddress()
    {
        QFETCH(int, region);
        QFETCH(QString, website);
        QFETCH(QString, url);
        ZorMetaDataClass::instance()->applyRegion(ZorMetaDataClass::RegionType(region));
        if (!website.isNull())
            ZorMetaDataClass::instance()->website = website;
        UrlCatcher catcher;
        ZorStartedProgram::setUrlOpenerForTests([&catcher](const QUrl &url) {
            catcher.open(url);
            return true;
        });
        std::unique_ptr<TutorialWindow> window(windowOnClosingPage());
        WindowLog log(window.get());
        ZorLogCapture logs;
        button(window->closing(), "closingLearnMore")->click();
        if (url.isEmpty()) {
            QCOMPARE(log.take(), QStringList{"LearnMore(false)"});
            QVERIFY(catcher.urls.isEmpty());
            QCOMPARE(logs.count(QStringLiteral("[OnboardingWindow::onLearnMoreRequested] Cannot open Zorbel tips")), 1);
        } else {
            QCOMPARE(log.take(), QStringList{"LearnMore(true)"});
            QCOMPARE(catcher.urls, QList<QUrl>{QUrl(url)});
        }
        QVERIFY(window->isClosingPageVisible());
    }

    // The lesson page.
    void sameFeatureKeepsDemonstrationAndTask()
    {
        LessonView view;
        FeatureInfo info = infoFor(Screenshot);
        info.createAnimation = [] { return new CountedAnimation; };
        CountedAnimation::made = 0;
        view.setLesson(info, 0, 6, nullptr, false);
        AnimationWidget *first = view.currentAnimation();
        QVERIFY(first);
        QVERIFY(!view.progress()->isHidden());
        QCOMPARE(view.progress()->stepCount(), 2);
        QCOMPARE(first->playbackState(), AnimationWidget::Playing);
        view.setCompleted(true, false);
        view.setLesson(info, 0, 6, nullptr, false);
        QCOMPARE(view.currentAnimation(), first);
        QCOMPARE(CountedAnimation::made, 1);
        QCOMPARE(view.task()->state(), ZorWidget2::TaskCompletion::State::Completed);

        // Another feature: a new demonstration, or none, and the task to do.
        view.setLesson(infoFor(WindowPin), 1, 6, nullptr, true);
        QVERIFY(!view.currentAnimation());
        QVERIFY(view.progress()->isHidden());
        QCOMPARE(view.task()->state(), ZorWidget2::TaskCompletion::State::Incomplete);
    }

    void switchesAndHintPerLesson_data()
    {
        QTest::addColumn<int>("feature");
        QTest::addColumn<bool>("ballShown");
        QTest::addColumn<bool>("hintShown");
        QTest::newRow("screenshot") << int(Screenshot) << false << true;
        QTest::newRow("shapes") << int(Shapes) << false << true;
        QTest::newRow("floating ball: prompt 0") << int(FloatingBall) << true << false;
    }
    void switchesAndHintPerLesson()
    {
        QFETCH(int, feature);
        QFETCH(bool, ballShown);
        QFETCH(bool, hintShown);
        registerShortcutCheckfunc([](Feature) { return QKeySequence(QStringLiteral("Ctrl+1")); });
        LessonView view;
        view.setLesson(infoFor(Feature(feature)), 0, 6, nullptr, false);
        QCOMPARE(!view.floatingBall()->isHidden(), ballShown);
        QCOMPARE(!view.hint()->isHidden(), hintShown);
        if (hintShown)
            QCOMPARE(view.hint()->keySequence(), QKeySequence(QStringLiteral("Ctrl+1")));
        QVERIFY(view.textColumn()->minimumWidth() >= scaled(360));
    }

    void hintWithoutReaderStaysHidden()
    {
        LessonView view;
        view.setLesson(infoFor(Screenshot), 0, 6, nullptr, false);
        QVERIFY(view.hint()->isHidden());
    }

    void hintFollowsTheHostShortcut()
    {
        QKeySequence current(QStringLiteral("Ctrl+1"));
        registerShortcutCheckfunc([&current](Feature) { return current; });
        TutorialWindow window;
        LessonView *view = window.lesson();
        QCOMPARE(view->hint()->keySequence(), current);
        current = QKeySequence(QStringLiteral("Ctrl+Shift+2"));
        window.refreshShortcuts();
        QCOMPARE(view->hint()->keySequence(), current);
        QCOMPARE(window.findChild<ZorWidget2::ShortcutInput *>()->keySequence(), current);
    }

    // The shortcut hint.
    void hintSequences()
    {
        ShortcutHint hint;
        QSignalSpy states(&hint, &ShortcutHint::sigStateChanged);
        hint.setKeySequences({QKeySequence(), QKeySequence(QStringLiteral("Ctrl+1")), QKeySequence(),
                              QKeySequence(QStringLiteral("Ctrl+2"))});
        QCOMPARE(hint.keySequences(),
                 (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl+1")), QKeySequence(QStringLiteral("Ctrl+2"))}));
        QCOMPARE(hint.findChild<ZorWidget2::ShortcutInput *>()->keySequence(), QKeySequence(QStringLiteral("Ctrl+1")));
        const QList<ShortcutKeycap *> caps = hint.findChildren<ShortcutKeycap *>();
        QCOMPARE(caps.size(), 1);
        QCOMPARE(caps.first()->objectName(), QStringLiteral("shortcutKeycap1"));
        QCOMPARE(caps.first()->keySequence(), QKeySequence(QStringLiteral("Ctrl+2")));
        QCOMPARE(states.count(), 0);
        hint.setKeySequences({});
        QVERIFY(hint.findChildren<ShortcutKeycap *>().isEmpty());
        QVERIFY(hint.keySequence().isEmpty());
        QCOMPARE(hint.label(), QStringLiteral("SCREENSHOT SHORTCUT"));
    }

    void hintRequestsAndAnswers()
    {
        ShortcutHint hint;
        hint.setKeySequence(QKeySequence(QStringLiteral("Ctrl+1")));
        QList<unsigned long long> ids;
        connect(&hint, &ShortcutHint::sigShortcutRequested, this,
                [&ids](const QKeySequence &, unsigned long long id) { ids.append(id); });
        auto *input = hint.findChild<ZorWidget2::ShortcutInput *>();
        emit input->sigKeySequenceEdited(QKeySequence(QStringLiteral("Ctrl+3")));
        QCOMPARE(hint.state(), ShortcutHint::State::Pending);
        emit input->sigKeySequenceEdited(QKeySequence(QStringLiteral("Ctrl+4")));
        QCOMPARE(ids, (QList<unsigned long long>{1, 2}));
        // The stale answer is ignored, the current one applied.
        hint.setSettingResult(1, ShortcutHint::SettingResult::Saved, QString());
        QCOMPARE(hint.state(), ShortcutHint::State::Pending);
        hint.setSettingResult(2, ShortcutHint::SettingResult::Saved, QString());
        QCOMPARE(hint.state(), ShortcutHint::State::Saved);
        QCOMPARE(hint.keySequence(), QKeySequence(QStringLiteral("Ctrl+4")));
        QCOMPARE(hint.findChild<QLabel *>(QStringLiteral("shortcutStatus"))->text(), QStringLiteral("Shortcut updated"));

        emit input->sigKeySequenceEdited(QKeySequence(QStringLiteral("Ctrl+5")));
        hint.setSettingResult(3, ShortcutHint::SettingResult::Conflict, QString());
        QCOMPARE(hint.state(), ShortcutHint::State::Conflict);
        QVERIFY(input->hasConflict());
        QCOMPARE(hint.keySequence(), QKeySequence(QStringLiteral("Ctrl+4")));
        QCOMPARE(input->keySequence(), QKeySequence(QStringLiteral("Ctrl+4")));
        QCOMPARE(hint.findChild<QLabel *>(QStringLiteral("shortcutStatus"))->text(),
                 QStringLiteral("Shortcut already in use"));
        // A duplicate answer changes nothing.
        hint.setSettingResult(3, ShortcutHint::SettingResult::Saved, QString());
        QCOMPARE(hint.state(), ShortcutHint::State::Conflict);
    }

    void hintHiddenWhilePending()
    {
        QWidget page;
        auto *hint = new ShortcutHint(&page);
        page.show();
        emit hint->findChild<ZorWidget2::ShortcutInput *>()->sigKeySequenceEdited(QKeySequence(QStringLiteral("Ctrl+3")));
        QCOMPARE(hint->state(), ShortcutHint::State::Pending);
        page.hide();
        QCOMPARE(hint->state(), ShortcutHint::State::Idle);
        hint->setSettingResult(1, ShortcutHint::SettingResult::Saved, QString());
        QCOMPARE(hint->state(), ShortcutHint::State::Idle);
        QVERIFY(hint->keySequence().isEmpty());
    }

    void hintEscape_data()
    {
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("state");
        QTest::newRow("plain") << int(Qt::NoModifier) << int(ShortcutHint::State::Idle);
        // The field records Shift+Escape like any other combination.
        QTest::newRow("shift") << int(Qt::ShiftModifier) << int(ShortcutHint::State::Pending);
    }
    void hintEscape()
    {
        QFETCH(int, modifiers);
        QFETCH(int, state);
        ShortcutHint hint;
        hint.setEditingEnabled(true);
        hint.show();
        auto *input = hint.findChild<ZorWidget2::ShortcutInput *>();
        hint.beginListening();
        QCOMPARE(hint.state(), ShortcutHint::State::Listening);
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::KeyboardModifiers(modifiers));
        QCoreApplication::sendEvent(input, &escape);
        QCOMPARE(int(hint.state()), state);
    }

    void hintEditingOff()
    {
        ShortcutHint hint;
        hint.setEditingEnabled(false);
        hint.beginListening();
        QCOMPARE(hint.state(), ShortcutHint::State::Idle);
        QVERIFY(hint.findChild<ZorWidget2::PushButton *>(QStringLiteral("shortcutAction"))->isHidden());
    }

    // The closing page.
    void closingPageSize()
    {
        ClosingPage page;
        QVERIFY(page.minimumSize().width() >= scaled(864));
        QVERIFY(page.minimumSize().height() >= scaled(614));
        QSignalSpy sizes(&page, &ClosingPage::sigSizeHintChanged);
        QEvent language(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&page, &language);
        QCOMPARE(sizes.count(), 1);
        auto *description = page.findChild<QLabel *>(QStringLiteral("closingDescription"));
        QVERIFY(description->minimumHeight() >= scaled(52));
    }

    void closingPageFade_data()
    {
        QTest::addColumn<bool>("animations");
        QTest::newRow("animations off") << false;
        QTest::newRow("hidden mid-fade") << true;
    }
    void closingPageFade()
    {
        QFETCH(bool, animations);
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(animations);
        ClosingPage page;
        page.show();
        QCOMPARE(page.fadeEffect()->isEnabled(), animations);
        page.hide();
        ZorWidget2::ThemeControl::instance()->setAnimationEnable(false);
        QVERIFY(!page.fadeEffect()->isEnabled());
        QCOMPARE(page.fadeEffect()->opacity(), 1.0);
    }

    // Pictures of the window's pages.
    void renders_data()
    {
        addThemeRows();
    }
    void renders()
    {
        QFETCH(bool, dark);
        setTutorialTheme(dark);
        registerShortcutCheckfunc([](Feature) { return QKeySequence(QStringLiteral("Ctrl+1")); });
        // The last lesson done: its Continue reads "Finish".
        useFeature(TrimRecordings);
        TutorialWindow window;
        window.show();
        // The whole page, larger than the offscreen screen.
        const QSize full = window.measurePreferredSize();
        const auto save = [&window, full](const QString &page) {
            QCoreApplication::processEvents();
            window.resize(full);
            QCoreApplication::processEvents();
            const QImage image = grabImage(&window, true);
            QVERIFY(!isBlank(image));
            QVERIFY(image.save(tutorialArtifactPath(
                QStringLiteral("tutorial-window-%1-%2.png").arg(page, tutorialRenderSuffix()))));
        };
        save(QStringLiteral("lesson0"));
        for (int i = 0; i < 5; ++i)
            pressContinue(&window);
        save(QStringLiteral("lesson27"));
        for (int i = 0; i < 4; ++i)
            pressContinue(&window);
        QCOMPARE(window.currentFeature(), TrimRecordings);
        save(QStringLiteral("lesson26"));
        pressContinue(&window);
        QVERIFY(window.isClosingPageVisible());
        save(QStringLiteral("closing"));
    }

    void hintRenders_data()
    {
        addThemeRows();
    }
    void hintRenders()
    {
        QFETCH(bool, dark);
        setTutorialTheme(dark);
        for (auto result : {ShortcutHint::SettingResult::Saved, ShortcutHint::SettingResult::Conflict}) {
            ShortcutHint hint;
            hint.setEditingEnabled(true);
            hint.setKeySequences({QKeySequence(QStringLiteral("Ctrl+1")), QKeySequence(QStringLiteral("Ctrl+Shift+1"))});
            emit hint.findChild<ZorWidget2::ShortcutInput *>()->sigKeySequenceEdited(QKeySequence(QStringLiteral("Alt+2")));
            hint.setSettingResult(1, result, QString());
            hint.resize(hint.sizeHint().expandedTo(QSize(scaled(360), 0)));
            hint.setAutoFillBackground(true);
            QPalette palette = hint.palette();
            palette.setColor(QPalette::Window, hint.ColorTheme().surface);
            hint.setPalette(palette);
            const QImage image = grabImage(&hint, true);
            QVERIFY(!isBlank(image));
            const QString name = result == ShortcutHint::SettingResult::Saved ? QStringLiteral("saved")
                                                                              : QStringLiteral("conflict");
            QVERIFY(image.save(
                tutorialArtifactPath(QStringLiteral("tutorial-widgets-hint-%1-%2.png").arg(name, tutorialRenderSuffix()))));
        }
    }
};

QTEST_MAIN(TestTutorialWindow)
#include "test_tutorialwindow.moc"
