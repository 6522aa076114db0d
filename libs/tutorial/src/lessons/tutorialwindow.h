#pragma once

// The onboarding window itself: two fixed lists of lessons shown one page at
// a time in a scrolling viewport, then a closing page. The window sizes
// itself to its largest page, stays on screen, and reports through the face's
// signals what the user did.

#include "zorbeltutorial_export.h"
#include "zoronboardingwindow.h"
#include "zortutorialfeatureinfo.h"

namespace ZorTutorial {

class ClosingPage;
class LessonView;
class TutorialViewport;

class ZORBELTUTORIAL_TESTS_EXPORT TutorialWindow : public OnboardingWindow
{
    Q_OBJECT
public:
    explicit TutorialWindow(QWidget *parent = nullptr);
    ~TutorialWindow() override;

    // The basic lessons, then the further ones the first list leads into.
    static QList<Feature> basicLessons();
    static QList<Feature> moreLessons();
    QList<Feature> currentLessons() const;

    QList<Feature> lessons() const override { return basicLessons(); }
    Feature currentFeature() const override;
    int currentLessonIndex() const override;
    bool isClosingPageVisible() const override;
    bool isMoreLessonVisible() const;

    void refreshShortcuts() override;
    void refreshPreferences() override;

    // The size of the largest page of both lists in both completion states
    // and of the closing page, title bar included.
    QSize measurePreferredSize();
    void fitToContent();
    LessonView *lesson() const { return lessonView; }
    ClosingPage *closing() const { return closingPage; }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void scheduleFit();
    void invalidatePreferredSize();
    void updateLesson();
    void showPage(QWidget *page);
    void showClosingPage();
    void showMoreLessons();
    void finish();
    void onContinueRequested();
    void onBackRequested();
    void onFeatureUsed(ZorTutorial::Feature feature);
    void onLearnMoreRequested();
    bool acceptsRequests() const;
    bool isLessonOnScreen() const;
    FeatureInfo nextListPlaceholder() const;

    LessonView *lessonView;
    TutorialViewport *viewport;
    ClosingPage *closingPage = nullptr;
    int lessonIndex = 0;
    bool finished = false;
    bool closed = false;
    bool pageEntered = false;
    bool fitScheduled = false;
    bool moreLessonsVisible = false;
    bool preferredSizeDirty = true;
};

// The address of the quick-start guide on the region's website; invalid when
// the website is not a usable host name.
ZORBELTUTORIAL_TESTS_EXPORT QUrl quickStartUrl(const QString &website);

} // namespace ZorTutorial
