#include "tutorialviewport.h"

#include "zw2scrollbar.h"

#include <QGridLayout>
#include <QScrollArea>
#include <QScrollBar>

namespace ZorTutorial {

TutorialViewport::TutorialViewport(QWidget *content, QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , area(new QScrollArea(this))
    , horizontal(new ZorWidget2::ScrollBar(Qt::Horizontal, this))
    , vertical(new ZorWidget2::ScrollBar(Qt::Vertical, this))
{
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontal->hide();
    vertical->hide();
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->addWidget(area, 0, 0);
    grid->addWidget(horizontal, 1, 0);
    grid->addWidget(vertical, 0, 1);
    area->setWidget(content);
    wire(area->horizontalScrollBar(), horizontal);
    wire(area->verticalScrollBar(), vertical);
    onThemeChanged();
}

TutorialViewport::~TutorialViewport() = default;

void TutorialViewport::wire(QScrollBar *areaBar, ZorWidget2::ScrollBar *kitBar)
{
    connect(areaBar, &QScrollBar::rangeChanged, this, [this, areaBar, kitBar](int minimum, int maximum) {
        kitBar->setRange(minimum, maximum);
        kitBar->setPageStep(areaBar->pageStep());
        updateScrollBarVisibility();
    });
    connect(areaBar, &QScrollBar::valueChanged, kitBar, &ZorWidget2::ScrollBar::setValue);
    connect(kitBar, &ZorWidget2::ScrollBar::sigValueChanged, areaBar, &QScrollBar::setValue);
}

QWidget *TutorialViewport::content() const
{
    return area->widget();
}

void TutorialViewport::setContent(QWidget *page)
{
    if (!page || page == area->widget())
        return;
    if (QWidget *previous = area->takeWidget()) {
        previous->setParent(this);
        previous->hide();
    }
    area->setWidget(page);
    area->horizontalScrollBar()->setValue(0);
    area->verticalScrollBar()->setValue(0);
    page->show();
    updateScrollBarVisibility();
    updateGeometry();
}

QSize TutorialViewport::sizeHint() const
{
    const QWidget *page = content();
    return page ? page->sizeHint() : QSize();
}

void TutorialViewport::updateScrollBarVisibility()
{
    const QWidget *page = content();
    if (!page)
        return;
    const QSize need = page->minimumSize().expandedTo(page->minimumSizeHint());
    const QRect inside = contentsRect();
    const int thickH = horizontal->sizeHint().height();
    const int thickV = vertical->sizeHint().width();
    int h = need.width() > inside.width() ? thickH : 0;
    const int v = need.height() > inside.height() - h ? thickV : 0;
    horizontal->setVisible(need.width() > inside.width() - v);
    h = horizontal->isVisibleTo(this) ? thickH : 0;
    vertical->setVisible(need.height() > inside.height() - h);
}

void TutorialViewport::resizeEvent(QResizeEvent *event)
{
    ZorWidget2::BaseWidget::resizeEvent(event);
    updateScrollBarVisibility();
}

void TutorialViewport::onThemeChanged()
{
    QPalette colours = palette();
    colours.setColor(QPalette::All, QPalette::Window, ColorTheme().surface);
    colours.setColor(QPalette::All, QPalette::Base, ColorTheme().surface);
    setPalette(colours);
    setAutoFillBackground(true);
}

} // namespace ZorTutorial
