#include "lessonfooter.h"
#include "lessonmetrics.h"

#include "zorbelicon.h"
#include "zw2divider.h"
#include "zw2pushbutton.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace ZorTutorial {

namespace {

// Shown on the tile when no lesson follows.
constexpr ushort kCheckGlyph = 0xE6C9;

void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::All, QPalette::WindowText, colour);
    widget->setPalette(palette);
}

} // namespace

LessonFooter::LessonFooter(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , positionLabel(new QLabel(this))
    , captionLabel(new QLabel(this))
    , nextTitleLabel(new QLabel(this))
    , nextBlock(new ZorWidget2::BaseWidget(this))
    , backButton(new ZorWidget2::PushButton(this))
    , continueButton(new ZorWidget2::PushButton(this))
    , positionRow(new QHBoxLayout)
    , buttonRow(new QHBoxLayout)
    , nextLayout(new QVBoxLayout(nextBlock))
    , mainLayout(new QVBoxLayout(this))
    , nextIcon(QChar(0))
{
    setObjectName(QStringLiteral("lessonFooter"));
    positionLabel->setObjectName(QStringLiteral("lessonPosition"));
    nextTitleLabel->setObjectName(QStringLiteral("nextLessonTitle"));
    backButton->setObjectName(QStringLiteral("lessonBack"));
    continueButton->setObjectName(QStringLiteral("lessonContinue"));
    for (QLabel *label : {positionLabel, captionLabel, nextTitleLabel})
        label->setTextFormat(Qt::PlainText);
    nextTitleLabel->setWordWrap(true);
    captionLabel->setParent(nextBlock);
    nextTitleLabel->setParent(nextBlock);
    nextLayout->addWidget(captionLabel);
    nextLayout->addWidget(nextTitleLabel);

    positionRow->addWidget(positionLabel);
    positionRow->addWidget(new ZorWidget2::Divider(Qt::Horizontal, this), 1);
    buttonRow->addWidget(continueButton);
    buttonRow->addStretch();
    buttonRow->addWidget(backButton);
    mainLayout->addLayout(positionRow);
    mainLayout->addWidget(nextBlock);
    mainLayout->addLayout(buttonRow);

    connect(continueButton, &ZorWidget2::PushButton::sigClicked, this, &LessonFooter::sigContinueRequested);
    connect(backButton, &ZorWidget2::PushButton::sigClicked, this, &LessonFooter::sigBackRequested);
    updateText();
    updateMetrics();
    onThemeChanged();
}

LessonFooter::~LessonFooter() = default;

void LessonFooter::setLesson(int index, int count, const FeatureInfo *next, bool showBack)
{
    lessonIndex = index;
    lessonCount = count;
    backVisible = showBack;
    nextTitle = next ? next->name : QString();
    nextIcon = next ? next->icon : QChar(kCheckGlyph);
    updateText();
    update();
}

void LessonFooter::setCompleted(bool done)
{
    completed = done;
    updateText();
}

void LessonFooter::updateText()
{
    const bool hasNext = !nextTitle.isEmpty();
    positionLabel->setText(tr("Lesson %1 of %2").arg(lessonIndex + 1).arg(lessonCount));
    captionLabel->setText(hasNext ? tr("Up next") : tr("Last lesson"));
    nextTitleLabel->setText(hasNext ? nextTitle : tr("Ready to use Zorbel"));

    backButton->setText(tr("Back to previous step"));
    backButton->setVisible(backVisible);
    backButton->setAppearance(ZorWidget2::PushButton::Link);
    backButton->setStatus(ZorWidget2::PushButton::Normal);
    backButton->setHorizontalPadding(0);

    if (completed) {
        continueButton->setText(hasNext ? tr("Enter next step") : tr("Finish"));
        continueButton->setStatus(ZorWidget2::PushButton::Recommended);
        continueButton->setAppearance(ZorWidget2::PushButton::Filled);
        continueButton->setHorizontalPadding(12);
    } else {
        continueButton->setText(hasNext ? tr("Skip this step") : tr("Skip and finish"));
        continueButton->setStatus(ZorWidget2::PushButton::Normal);
        continueButton->setAppearance(ZorWidget2::PushButton::Link);
        continueButton->setHorizontalPadding(0);
    }
    continueButton->setFixedHeight(scaled(32, PixelRatio()));
    updateGeometry();
}

void LessonFooter::updateMetrics()
{
    const double r = PixelRatio();
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(scaled(12, r));
    positionRow->setSpacing(scaled(12, r));
    buttonRow->setContentsMargins(0, 0, 0, 0);
    buttonRow->setSpacing(scaled(12, r));
    // Room on the left for the icon tile and its gap.
    nextLayout->setContentsMargins(scaled(52, r), 0, 0, 0);
    nextLayout->setSpacing(0);
    nextBlock->setMinimumHeight(scaled(40, r));
    backButton->setFixedHeight(scaled(32, r));
    continueButton->setFixedHeight(scaled(32, r));
    positionLabel->setFont(sizedFont(font(), 11 * r, QFont::Medium));
    captionLabel->setFont(sizedFont(font(), 11 * r, QFont::Normal));
    nextTitleLabel->setFont(sizedFont(font(), 14 * r, QFont::Medium));
    updateGeometry();
}

QRectF LessonFooter::iconTile() const
{
    const double side = 40 * PixelRatio();
    return QRectF(nextBlock->geometry().topLeft(), QSizeF(side, side));
}

void LessonFooter::paintEvent(QPaintEvent *)
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const double r = PixelRatio();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    const QRectF tile = iconTile();
    painter.setBrush(theme.accentSoft);
    painter.drawRoundedRect(tile, 8 * r, 8 * r);
    QPainterPath icon = getZorbelIconFontPath(nextIcon, 22 * r);
    icon.translate(tile.center() - icon.boundingRect().center());
    painter.fillPath(icon, theme.accent);
}

void LessonFooter::queueMetrics()
{
    QMetaObject::invokeMethod(this, &LessonFooter::updateMetrics, Qt::QueuedConnection);
}

void LessonFooter::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        updateText();
    else if (event->type() == QEvent::FontChange)
        queueMetrics();
}

void LessonFooter::onPixelRatioChanged()
{
    queueMetrics();
}

void LessonFooter::onThemeChanged()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    for (QWidget *widget : {static_cast<QWidget *>(this), static_cast<QWidget *>(positionLabel),
                            static_cast<QWidget *>(captionLabel)})
        setTextColour(widget, theme.muted);
    setTextColour(nextTitleLabel, theme.foreground);
    update();
}

} // namespace ZorTutorial
