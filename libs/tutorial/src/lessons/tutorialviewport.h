#pragma once

// The onboarding window's page area: one page at a time in a scroll area
// whose own bars stay off; the kit's thin bars appear beside it only when
// the page does not fit.

#include "zorbeltutorial_export.h"
#include "zw2basewidget.h"

class QScrollArea;
class QScrollBar;

namespace ZorWidget2 {
class ScrollBar;
}

namespace ZorTutorial {

class ZORBELTUTORIAL_TESTS_EXPORT TutorialViewport : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit TutorialViewport(QWidget *content, QWidget *parent = nullptr);
    ~TutorialViewport() override;

    QWidget *content() const;
    // The previous page is hidden and kept, not deleted.
    void setContent(QWidget *content);
    void updateScrollBarVisibility();
    QSize sizeHint() const override;

    QScrollArea *scrollArea() const { return area; }
    ZorWidget2::ScrollBar *horizontalBar() const { return horizontal; }
    ZorWidget2::ScrollBar *verticalBar() const { return vertical; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void onThemeChanged() override;

private:
    void wire(QScrollBar *areaBar, ZorWidget2::ScrollBar *kitBar);

    QScrollArea *area;
    ZorWidget2::ScrollBar *horizontal;
    ZorWidget2::ScrollBar *vertical;
};

} // namespace ZorTutorial
