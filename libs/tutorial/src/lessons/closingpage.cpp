#include "closingpage.h"
#include "lessonmetrics.h"

#include "scenegraphic.h"
#include "zorbelicon.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cmath>

namespace ZorTutorial {

namespace {

constexpr ushort kCaptureGlyph = 0xE617;
constexpr int kFadeMs = 180;
constexpr double kFadeStart = 0.65;
const char kBracketsPath[] = ":/ZorbelTutorial/Closing/capture-brackets.svg";

QColor blend(const QColor &from, const QColor &to, double t)
{
    return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * t,
                            from.greenF() + (to.greenF() - from.greenF()) * t,
                            from.blueF() + (to.blueF() - from.blueF()) * t, 1.0);
}

// The width of the text on one line, tabs expanded.
double singleLineWidth(const QString &text, const QFont &font)
{
    return QFontMetricsF(font).boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextExpandTabs | Qt::TextSingleLine, text).width();
}

} // namespace

ThankYouArtwork::ThankYouArtwork(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    onThemeChanged();
}

QFont ThankYouArtwork::labelFont() const
{
    return sizedFont(font(), 18, QFont::Bold);
}

double ThankYouArtwork::logicalWidth() const
{
    return std::max(QFontMetricsF(labelFont()).horizontalAdvance(tr("Thank you")) + 30, 150.0);
}

QSize ThankYouArtwork::sizeHint() const
{
    const double r = PixelRatio();
    const double width = logicalWidth();
    return QSize(int(std::ceil(r * (12 + width))), int(std::ceil(r * (0.07 * width + 145 + 2))));
}

void ThankYouArtwork::paintEvent(QPaintEvent *)
{
    const double r = PixelRatio();
    const double width = logicalWidth();
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    painter.translate(rect().center());
    painter.scale(r, r);
    painter.rotate(-4);
    painter.translate(-width / 2, -72.5);
    renderer.render(&painter, QRectF(-1, -1, width + 2, 147));

    QPainterPath icon = getZorbelIconFontPath(QChar(kCaptureGlyph), 54);
    icon.translate(QPointF(width / 2, 52) - icon.boundingRect().center());
    painter.fillPath(icon, theme.accent);
    painter.setPen(theme.accent);
    painter.setFont(labelFont());
    painter.drawText(QRectF(15, 99, width - 30, 27), Qt::AlignCenter, tr("Thank you"));
}

void ThankYouArtwork::onThemeChanged()
{
    renderer.load(TutorialArtwork::ThemedSvg(QString::fromLatin1(kBracketsPath), ColorTheme()));
    update();
}

ClosingActionButton::ClosingActionButton(Role role, QWidget *parent)
    : ZorWidget2::PushButton(parent)
    , buttonRole(role)
{
    setFixedHeight(sizeHint().height());
}

QFont ClosingActionButton::textFont() const
{
    const double r = PixelRatio();
    return buttonRole == Primary ? sizedFont(font(), scaled(16, r), QFont::Bold)
                                 : sizedFont(font(), scaled(13, r), QFont::Normal);
}

QSize ClosingActionButton::sizeHint() const
{
    const double r = PixelRatio();
    const double advance = QFontMetricsF(textFont()).horizontalAdvance(text());
    if (buttonRole == Primary)
        return QSize(int(std::ceil(std::max(48 * r + advance, 252 * r))), scaled(52, r));
    return QSize(int(std::ceil(24 * r + advance)), scaled(24, r));
}

void ClosingActionButton::paintEvent(QPaintEvent *)
{
    const double r = PixelRatio();
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    const double t = std::min(interactionProgress(), 1.0);
    const double p = std::max(interactionProgress() - 1, 0.0);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);

    const QFont font = textFont();
    const double advance = QFontMetricsF(font).horizontalAdvance(text());
    QColor textColour;
    bool underline = false;
    if (buttonRole == Primary) {
        const QPointF centre = QRectF(rect()).center();
        const double shrink = 1 - 0.02 * p;
        painter.translate(centre);
        painter.scale(shrink, shrink);
        painter.translate(-centre);
        painter.setPen(Qt::NoPen);
        textColour = theme.accentForeground;
        painter.setBrush(ZorWidget2::readableFill(blend(theme.accent, theme.accentHover, t), textColour));
        painter.drawRoundedRect(QRectF(0, 0, width(), 52 * r), 8 * r, 8 * r);
    } else {
        textColour = blend(theme.muted, theme.foreground, t);
        underline = isEnabled() && (t > 0 || hasFocus());
    }
    QFont drawn = font;
    drawn.setUnderline(underline);
    painter.setFont(drawn);
    painter.setPen(textColour);
    painter.drawText(QRectF((width() - advance) / 2, 0, advance, height()), Qt::AlignCenter, text());

    if (hasFocus() && isEnabled()) {
        QPen ring(theme.focus, 2 * r, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(r, r, width() - 2 * r, height() - 2 * r), 7 * r, 7 * r);
    }
}

ClosingPage::ClosingPage(QWidget *parent)
    : ZorWidget2::BaseWidget(parent)
    , content(new ZorWidget2::BaseWidget(this))
    , header(new ZorWidget2::BaseWidget(content))
    , artwork(new ThankYouArtwork(header))
    , titleLabel(new QLabel(header))
    , descriptionLabel(new QLabel(header))
    , welcomeLabel(new QLabel(content))
    , startButton(new ClosingActionButton(ClosingActionButton::Primary, content))
    , learnMoreButton(new ClosingActionButton(ClosingActionButton::Secondary, content))
    , pageLayout(new QVBoxLayout(this))
    , contentLayout(new QVBoxLayout(content))
    , headerLayout(new QHBoxLayout(header))
    , textColumn(new QVBoxLayout)
    , fade(new QGraphicsOpacityEffect(content))
    , fadeIn(new QPropertyAnimation(fade, "opacity", this))
{
    setObjectName(QStringLiteral("closingPage"));
    setAutoFillBackground(true);
    titleLabel->setObjectName(QStringLiteral("closingTitle"));
    descriptionLabel->setObjectName(QStringLiteral("closingDescription"));
    welcomeLabel->setObjectName(QStringLiteral("closingWelcome"));
    welcomeLabel->setAlignment(Qt::AlignCenter);
    startButton->setObjectName(QStringLiteral("closingStart"));
    learnMoreButton->setObjectName(QStringLiteral("closingLearnMore"));
    for (QLabel *label : {titleLabel, descriptionLabel, welcomeLabel}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    }
    for (QSpacerItem *&spacer : spacers)
        spacer = new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);

    pageLayout->addStretch(1);
    pageLayout->addWidget(content);
    pageLayout->addStretch(1);
    contentLayout->addWidget(header, 0, Qt::AlignHCenter);
    contentLayout->addSpacerItem(spacers[0]);
    contentLayout->addWidget(welcomeLabel);
    contentLayout->addSpacerItem(spacers[1]);
    contentLayout->addWidget(startButton, 0, Qt::AlignHCenter);
    contentLayout->addSpacerItem(spacers[2]);
    contentLayout->addWidget(learnMoreButton, 0, Qt::AlignHCenter);
    headerLayout->addWidget(artwork, 0, Qt::AlignVCenter);
    headerLayout->addLayout(textColumn, 1);
    headerLayout->setAlignment(textColumn, Qt::AlignVCenter);
    textColumn->addWidget(titleLabel);
    textColumn->addWidget(descriptionLabel);

    fade->setOpacity(1);
    fade->setEnabled(false);
    content->setGraphicsEffect(fade);
    fadeIn->setDuration(kFadeMs);
    fadeIn->setStartValue(kFadeStart);
    fadeIn->setEndValue(1.0);
    fadeIn->setEasingCurve(QEasingCurve::OutCubic);
    connect(fadeIn, &QPropertyAnimation::finished, this, [this] { fade->setEnabled(false); });
    connect(startButton, &ZorWidget2::PushButton::sigClicked, this, &ClosingPage::sigStartRequested);
    connect(learnMoreButton, &ZorWidget2::PushButton::sigClicked, this, &ClosingPage::sigLearnMoreRequested);

    onThemeChanged();
    retranslate();
    updateMetrics();
}

ClosingPage::~ClosingPage() = default;

void ClosingPage::retranslate()
{
    titleLabel->setText(tr("Thank you for getting to know Zorbel."));
    descriptionLabel->setText(tr("We hope Zorbel helps you capture information and keep what matters."));
    welcomeLabel->setText(tr("Welcome to Zorbel."));
    startButton->setText(tr("Start using Zorbel"));
    learnMoreButton->setText(tr("Learn more Zorbel tips"));
    for (ClosingActionButton *button : {startButton, learnMoreButton})
        button->setFixedSize(button->sizeHint());
    artwork->updateGeometry();
    artwork->update();
    updateContentSize();
}

void ClosingPage::updateMetrics()
{
    const double r = PixelRatio();
    pageLayout->setContentsMargins(scaled(80, r), scaled(163, r), scaled(80, r), scaled(121, r));
    pageLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    headerLayout->setContentsMargins(0, 0, 0, 0);
    headerLayout->setSpacing(scaled(33, r));
    textColumn->setContentsMargins(0, 0, 0, 0);
    textColumn->setSpacing(scaled(14, r));
    const int heights[3] = {scaled(41, r), scaled(19, r), scaled(12, r)};
    for (int i = 0; i < 3; ++i)
        spacers[i]->changeSize(0, heights[i], QSizePolicy::Minimum, QSizePolicy::Fixed);

    titleLabel->setFont(sizedFont(font(), scaled(30, r), QFont::Bold));
    titleLabel->setMinimumHeight(scaled(42, r));
    descriptionLabel->setFont(sizedFont(font(), scaled(16, r), QFont::Normal));
    descriptionLabel->setMinimumHeight(scaled(52, r));
    welcomeLabel->setFont(sizedFont(font(), scaled(17, r), QFont::Medium));
    welcomeLabel->setMinimumHeight(scaled(24, r));
    for (ClosingActionButton *button : {startButton, learnMoreButton})
        button->setFixedSize(button->sizeHint());
    updateContentSize();
}

void ClosingPage::updateContentSize()
{
    const double r = PixelRatio();
    const auto invalidateLayouts = [this] {
        textColumn->invalidate();
        headerLayout->invalidate();
        contentLayout->invalidate();
        pageLayout->invalidate();
    };
    header->setMinimumWidth(0);
    header->setMaximumWidth(QWIDGETSIZE_MAX);
    invalidateLayouts();

    const int pageWidth = std::max(scaled(864, r), pageLayout->minimumSize().width());
    const double textWidth = std::max(singleLineWidth(titleLabel->text(), titleLabel->font()),
                                      singleLineWidth(descriptionLabel->text(), descriptionLabel->font()));
    const QMargins margins = pageLayout->contentsMargins();
    const int artworkWidth = artwork->sizeHint().width();
    const int column = std::min(int(std::ceil(textWidth)),
                                pageWidth - margins.left() - margins.right() - headerLayout->spacing() - artworkWidth);
    header->setFixedWidth(artworkWidth + headerLayout->spacing() + column);
    titleLabel->setMinimumHeight(std::max(scaled(42, r), titleLabel->heightForWidth(column)));
    descriptionLabel->setMinimumHeight(std::max(scaled(52, r), descriptionLabel->heightForWidth(column)));
    invalidateLayouts();
    setMinimumSize(pageWidth, std::max({scaled(614, r), pageLayout->minimumSize().height(),
                                        pageLayout->totalHeightForWidth(pageWidth)}));
    updateGeometry();
    emit sigSizeHintChanged();
}

void ClosingPage::showEvent(QShowEvent *event)
{
    ZorWidget2::BaseWidget::showEvent(event);
    if (!AnimationEnable())
        return;
    fade->setEnabled(true);
    fadeIn->stop();
    fadeIn->start();
}

void ClosingPage::hideEvent(QHideEvent *event)
{
    fadeIn->stop();
    fade->setOpacity(1);
    fade->setEnabled(false);
    ZorWidget2::BaseWidget::hideEvent(event);
}

void ClosingPage::changeEvent(QEvent *event)
{
    ZorWidget2::BaseWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        QMetaObject::invokeMethod(this, &ClosingPage::updateMetrics, Qt::QueuedConnection);
    else if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void ClosingPage::onPixelRatioChanged()
{
    updateMetrics();
}

void ClosingPage::onThemeChanged()
{
    const ZorWidget2::SemanticTheme &theme = ColorTheme();
    QPalette palette = this->palette();
    palette.setColor(QPalette::All, QPalette::Window, theme.surface);
    palette.setColor(QPalette::All, QPalette::WindowText, theme.foreground);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, theme.muted);
    setPalette(palette);
    titleLabel->setPalette(palette);
    welcomeLabel->setPalette(palette);
    palette.setColor(QPalette::All, QPalette::WindowText, theme.muted);
    descriptionLabel->setPalette(palette);
}

} // namespace ZorTutorial
