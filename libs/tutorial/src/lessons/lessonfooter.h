#pragma once

// The bottom block of a lesson page: the lesson's position, what comes
// next, and the Continue and Back buttons.

#include "zorbeltutorial_export.h"
#include "zortutorialfeatureinfo.h"
#include "zw2basewidget.h"

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace ZorWidget2 {
class PushButton;
}

namespace ZorTutorial {

class ZORBELTUTORIAL_TESTS_EXPORT LessonFooter : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit LessonFooter(QWidget *parent = nullptr);
    ~LessonFooter() override;

    // next: the record of the following lesson, or null after the last one.
    void setLesson(int index, int count, const FeatureInfo *next, bool backVisible);
    void setCompleted(bool completed);
    void updateText();
    void updateMetrics();
    // The tile the next lesson's icon sits on, in footer coordinates.
    QRectF iconTile() const;

Q_SIGNALS:
    void sigContinueRequested();
    void sigBackRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void onPixelRatioChanged() override;
    void onThemeChanged() override;

private:
    void queueMetrics();

    QLabel *positionLabel;
    QLabel *captionLabel;
    QLabel *nextTitleLabel;
    ZorWidget2::BaseWidget *nextBlock;
    ZorWidget2::PushButton *backButton;
    ZorWidget2::PushButton *continueButton;
    QHBoxLayout *positionRow;
    QHBoxLayout *buttonRow;
    QVBoxLayout *nextLayout;
    QVBoxLayout *mainLayout;
    QString nextTitle;
    QChar nextIcon;
    int lessonIndex = 0;
    int lessonCount = 1;
    bool completed = false;
    bool backVisible = false;
};

} // namespace ZorTutorial
