#include "tutorialwindow.h"

#include "closingpage.h"
#include "lessonview.h"
#include "tutorialviewport.h"
#include "zormetadataclass.h"
#include "zormonitors.h"
#include "zorstartedprogram.h"
#include "zortutorialhost.h"
#include "zw2windowtitlebar.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace ZorTutorial {

namespace {

// The footer's icon for the further lessons.
constexpr ushort kMoreLessonsGlyph = 0xE664;

const FeatureInfo *findInfo(const QList<FeatureInfo> &catalogue, Feature feature)
{
    for (const FeatureInfo &info : catalogue) {
        if (info.feature == feature)
            return &info;
    }
    return nullptr;
}

// The real window is what the library offers the program.
const bool kRegistered = [] {
    OnboardingWindow::registerFactory([](QWidget *parent) { return new TutorialWindow(parent); });
    return true;
}();

} // namespace

QUrl quickStartUrl(const QString &website)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(website.trimmed(), QUrl::StrictMode);
    url.setPath(QStringLiteral("/docs/start/quick-start"));
    if (url.host().isEmpty() || !url.isValid())
        return QUrl();
    return url;
}

TutorialWindow::TutorialWindow(QWidget *parent)
    : OnboardingWindow(parent)
    , lessonView(new LessonView(this))
    , viewport(new TutorialViewport(lessonView, this))
{
    Q_UNUSED(kRegistered)
    // Receivers may queue the feature-carrying signals.
    registerFeatureMetaType();
    setObjectName(QStringLiteral("onboardingWindow"));
    auto *titleBar = new ZorWidget2::WindowTitleBar(this);
    titleBar->setTopmostButtonVisible(false);
    titleBar->setMinimizeButtonVisible(true);
    titleBar->setMaximizeButtonVisible(false);
    titleBar->setDividerVisible(false);
    setWindowTitleBar(titleBar);
    setMainWidget(viewport);

    connect(lessonView, &LessonView::sigContinueRequested, this, &TutorialWindow::onContinueRequested);
    connect(lessonView, &LessonView::sigBackRequested, this, &TutorialWindow::onBackRequested);
    connect(lessonView, &LessonView::sigSizeHintChanged, this, &TutorialWindow::scheduleFit);
    connect(lessonView, &LessonView::sigFloatingBallSettingChanged, this,
            &OnboardingWindow::sigFloatingBallSettingChanged);
    connect(this, &ZorWidget2::BaseWindow::sigPixelRatioChanged, this, &TutorialWindow::invalidatePreferredSize);
    connect(FeatureUsageTracker::instance(), &FeatureUsageTracker::sigFeatureUsed, this,
            &TutorialWindow::onFeatureUsed);

    FeatureUsageTracker::instance()->reload();
    updateLesson();
    fitToContent();
}

TutorialWindow::~TutorialWindow() = default;

QList<Feature> TutorialWindow::basicLessons()
{
    return {Screenshot, LongScreenshot, PinToScreen, Shapes, TextRecognition, FloatingBall};
}

QList<Feature> TutorialWindow::moreLessons()
{
    return {ImageTranslation, RecordKeysAndMouse, TableRecognition, TrimRecordings};
}

QList<Feature> TutorialWindow::currentLessons() const
{
    return moreLessonsVisible ? moreLessons() : basicLessons();
}

bool TutorialWindow::isLessonOnScreen() const
{
    return viewport->content() == lessonView;
}

Feature TutorialWindow::currentFeature() const
{
    const QList<Feature> list = currentLessons();
    if (!isLessonOnScreen() || lessonIndex < 0 || lessonIndex >= list.size())
        return NoFeature;
    return list.at(lessonIndex);
}

int TutorialWindow::currentLessonIndex() const
{
    return isLessonOnScreen() ? lessonIndex : -1;
}

bool TutorialWindow::isMoreLessonVisible() const
{
    return moreLessonsVisible && isLessonOnScreen();
}

bool TutorialWindow::isClosingPageVisible() const
{
    return closingPage && viewport->content() == closingPage;
}

void TutorialWindow::refreshShortcuts()
{
    lessonView->refreshShortcut();
}

void TutorialWindow::refreshPreferences()
{
    lessonView->refreshPreferences();
}

FeatureInfo TutorialWindow::nextListPlaceholder() const
{
    FeatureInfo info;
    info.feature = NoFeature;
    info.name = tr("More useful features");
    info.icon = QChar(kMoreLessonsGlyph);
    return info;
}

bool TutorialWindow::acceptsRequests() const
{
    return isEnabled() && !finished && !closed;
}

void TutorialWindow::updateLesson()
{
    const bool closingShown = isClosingPageVisible();
    setWindowTitle(moreLessonsVisible && !closingShown ? tr("More useful features") : tr("Welcome to Zorbel"));
    if (windowTitleBar())
        windowTitleBar()->setTitle(windowTitle());
    if (closingShown) {
        scheduleFit();
        return;
    }
    const QList<FeatureInfo> catalogue = GetAllFeatureInfo();
    const QList<Feature> list = currentLessons();
    const FeatureInfo *current = findInfo(catalogue, currentFeature());
    if (!current)
        return;
    const FeatureInfo *next = lessonIndex + 1 < list.size() ? findInfo(catalogue, list.at(lessonIndex + 1)) : nullptr;
    const FeatureInfo placeholder = nextListPlaceholder();
    if (!next && !moreLessonsVisible)
        next = &placeholder;
    lessonView->setLesson(*current, lessonIndex, list.size(), next, lessonIndex > 0 || moreLessonsVisible);
    lessonView->setCompleted(HasFeatureBeenUsed(current->feature), false);
    scheduleFit();
}

void TutorialWindow::onContinueRequested()
{
    if (!acceptsRequests() || !isLessonOnScreen())
        return;
    lessonView->finishLesson();
    const Feature feature = currentFeature();
    const bool used = HasFeatureBeenUsed(feature);
    emit sigLessonContinued(feature, used);
    if (!used)
        emit sigLessonSkipped(feature);
    if (lessonIndex + 1 < currentLessons().size()) {
        ++lessonIndex;
        updateLesson();
        emit sigLessonChanged(currentFeature(), lessonIndex);
        if (pageEntered)
            emit sigPageEntered();
    } else if (moreLessonsVisible) {
        showClosingPage();
    } else {
        showMoreLessons();
    }
}

void TutorialWindow::showMoreLessons()
{
    if (!acceptsRequests() || moreLessonsVisible || isClosingPageVisible())
        return;
    moreLessonsVisible = true;
    lessonIndex = 0;
    showPage(lessonView);
    emit sigLessonChanged(currentFeature(), 0);
}

void TutorialWindow::onBackRequested()
{
    if (!acceptsRequests() || !isLessonOnScreen() || (lessonIndex == 0 && !moreLessonsVisible))
        return;
    lessonView->finishLesson();
    if (lessonIndex > 0) {
        --lessonIndex;
    } else {
        moreLessonsVisible = false;
        lessonIndex = basicLessons().size() - 1;
    }
    updateLesson();
    emit sigLessonChanged(currentFeature(), lessonIndex);
}

void TutorialWindow::showClosingPage()
{
    if (!acceptsRequests())
        return;
    if (closingPage) {
        if (!isClosingPageVisible())
            showPage(closingPage);
        return;
    }
    closingPage = new ClosingPage(this);
    connect(closingPage, &ClosingPage::sigStartRequested, this, &TutorialWindow::finish);
    connect(closingPage, &ClosingPage::sigLearnMoreRequested, this, &TutorialWindow::onLearnMoreRequested);
    connect(closingPage, &ClosingPage::sigSizeHintChanged, this, &TutorialWindow::scheduleFit);
    showPage(closingPage);
}

void TutorialWindow::showPage(QWidget *page)
{
    if (isLessonOnScreen() && page != lessonView)
        lessonView->saveStartupPreference();
    const bool updatesWereEnabled = updatesEnabled();
    setUpdatesEnabled(false);
    page->ensurePolished();
    viewport->setContent(page);
    updateLesson();
    fitToContent();
    if (layout())
        layout()->activate();
    if (viewport->layout()) {
        viewport->layout()->invalidate();
        viewport->layout()->activate();
    }
    setUpdatesEnabled(updatesWereEnabled);
    if (updatesWereEnabled)
        repaint();
    if (pageEntered && !closed)
        emit sigPageEntered();
}

void TutorialWindow::finish()
{
    if (finished || !isEnabled() || closed || !isClosingPageVisible())
        return;
    finished = true;
    int completed = 0;
    for (const QList<Feature> &list : {basicLessons(), moreLessons()}) {
        for (Feature feature : list)
            completed += HasFeatureBeenUsed(feature) ? 1 : 0;
    }
    // A receiver may delete the window.
    QPointer<TutorialWindow> self(this);
    emit sigFinished(completed);
    if (self)
        close();
}

void TutorialWindow::onLearnMoreRequested()
{
    if (!isEnabled() || closed || !isClosingPageVisible())
        return;
    const QUrl url = quickStartUrl(ZorMetaDataClass::instance()->website);
    const bool opened = url.isValid() && ZorStartedProgram::openUrl(url);
    emit sigLearnMoreRequested(opened);
    if (!opened)
        qWarning("[OnboardingWindow::onLearnMoreRequested] Cannot open Zorbel tips");
}

void TutorialWindow::onFeatureUsed(Feature feature)
{
    if (feature != currentFeature())
        return;
    lessonView->setCompletionAnimationPaused(!isActiveWindow());
    lessonView->setCompleted(true, true);
}

void TutorialWindow::scheduleFit()
{
    if (fitScheduled)
        return;
    fitScheduled = true;
    QTimer::singleShot(0, this, [this] {
        fitScheduled = false;
        fitToContent();
    });
}

void TutorialWindow::invalidatePreferredSize()
{
    preferredSizeDirty = true;
    scheduleFit();
}

void TutorialWindow::fitToContent()
{
    if (isMaximized() || !preferredSizeDirty)
        return;
    preferredSizeDirty = false;
    const QSize size = measurePreferredSize();
    if (layout())
        layout()->activate();
    QRect avail = ZorMonitors::holdingMost(frameGeometry()).available;
    if (avail.isEmpty())
        avail = QRect(QPoint(), size);
    resize(std::min(size.width(), avail.width()), std::min(size.height(), avail.height()));
    if (!isVisible())
        return;
    const int x = std::max(avail.left(), std::min(this->x(), std::max(avail.left(), avail.left() + avail.width() - width())));
    const int y = std::max(avail.top(), std::min(this->y(), std::max(avail.top(), avail.top() + avail.height() - height())));
    move(x, y);
}

QSize TutorialWindow::measurePreferredSize()
{
    int width = int(std::lround(924 * PixelRatio()));
    int height = 0;
    const int titleHeight = windowTitleBar() ? windowTitleBar()->sizeHint().height() : 0;
    const QList<FeatureInfo> catalogue = GetAllFeatureInfo();
    const FeatureInfo placeholder = nextListPlaceholder();
    {
        LessonView measuring(this);
        measuring.hide();
        for (const QList<Feature> &list : {basicLessons(), moreLessons()}) {
            const bool second = list == moreLessons();
            for (int i = 0; i < list.size(); ++i) {
                const FeatureInfo *info = findInfo(catalogue, list.at(i));
                if (!info)
                    continue;
                const FeatureInfo *next = i + 1 < list.size() ? findInfo(catalogue, list.at(i + 1))
                                                              : (second ? nullptr : &placeholder);
                measuring.setLesson(*info, i, list.size(), next, i > 0 || second);
                for (bool completed : {false, true}) {
                    measuring.setCompleted(completed, false);
                    const QSize minimum = measuring.minimumSize();
                    width = std::max(width, minimum.width());
                    height = std::max(height, titleHeight + minimum.height());
                }
            }
        }
    }
    ClosingPage closingMeasure(this);
    closingMeasure.hide();
    const QSize closingMinimum = closingMeasure.minimumSize();
    return QSize(std::max(width, closingMinimum.width()), std::max(height, titleHeight + closingMinimum.height()));
}

void TutorialWindow::showEvent(QShowEvent *event)
{
    OnboardingWindow::showEvent(event);
    closed = false;
    if (finished) {
        finished = false;
        lessonIndex = 0;
        moreLessonsVisible = false;
        lessonView->resetStartupPreference();
        viewport->setContent(lessonView);
    }
    updateLesson();
    scheduleActivation();
    if (!pageEntered) {
        pageEntered = true;
        emit sigPageEntered();
    }
}

void TutorialWindow::closeEvent(QCloseEvent *event)
{
    if (!closed) {
        lessonView->saveStartupPreference();
        if (!finished)
            emit sigDismissed();
    }
    closed = true;
    pageEntered = false;
    OnboardingWindow::closeEvent(event);
}

void TutorialWindow::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    OnboardingWindow::keyPressEvent(event);
}

void TutorialWindow::changeEvent(QEvent *event)
{
    OnboardingWindow::changeEvent(event);
    switch (event->type()) {
    case QEvent::ActivationChange:
        lessonView->setCompletionAnimationPaused(!isActiveWindow());
        if (isActiveWindow()) {
            lessonView->refreshShortcut();
            lessonView->refreshPreferences();
        }
        break;
    case QEvent::LanguageChange:
        updateLesson();
        invalidatePreferredSize();
        break;
    case QEvent::FontChange:
        invalidatePreferredSize();
        break;
    default:
        break;
    }
}

} // namespace ZorTutorial
