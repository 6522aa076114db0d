#include "imageeditstatusbar.h"

#include "zorshellutils.h"

#include <QHBoxLayout>
#include <QLabel>

#include <cmath>

ImageEditStatusBar::ImageEditStatusBar(double pixelRatio, QWidget *parent)
    : QWidget(parent)
    , mPixelRatio(pixelRatio)
{
    setObjectName(QStringLiteral("imageEditStatusBar"));
    setAttribute(Qt::WA_StyledBackground, true);
    initUI();
    updateDisplayText();
}

void ImageEditStatusBar::initUI()
{
    auto scaled = [this](double v) { return int(std::floor(v * mPixelRatio + 0.5)); };
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(scaled(8));
    auto block = [this](const QString &blockName, const QString &labelName, QLabel *&label) {
        auto *widget = new QWidget(this);
        widget->setObjectName(blockName);
        auto *inner = new QHBoxLayout(widget);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(0);
        label = new QLabel(widget);
        label->setObjectName(labelName);
        inner->addWidget(label);
        return widget;
    };
    mZoomBlock = block(QStringLiteral("zoomBlock"), QStringLiteral("zoomLabel"), mZoomLabel);
    mResolutionBlock = block(QStringLiteral("resolutionBlock"), QStringLiteral("resolutionLabel"), mResolutionLabel);
    layout->addWidget(mZoomBlock);
    layout->addSpacing(scaled(32));
    layout->addWidget(mResolutionBlock);
    layout->addStretch();
}

void ImageEditStatusBar::setZoomLevel(int percent)
{
    if (percent == mZoomLevel)
        return;
    mZoomLevel = percent;
    updateDisplayText();
}

void ImageEditStatusBar::setOriginalResolution(const QSize &size)
{
    if (size.width() == mImageWidth && size.height() == mImageHeight)
        return;
    mImageWidth = size.width();
    mImageHeight = size.height();
    updateDisplayText();
}

QString ImageEditStatusBar::zoomText() const
{
    return mZoomLabel->text();
}

QString ImageEditStatusBar::resolutionText() const
{
    return mResolutionLabel->text();
}

void ImageEditStatusBar::updateDisplayText()
{
    mZoomLabel->setText(tr("Zoom: %1%").arg(mZoomLevel));
    mResolutionLabel->setText(mImageWidth > 0 && mImageHeight > 0
                                  ? tr("Size: %1 x %2").arg(mImageWidth).arg(mImageHeight)
                                  : QString());
    mZoomLabel->updateGeometry();
    mResolutionLabel->updateGeometry();
    updateGeometry();
    // Wider text gets its room now, not at the next layout pass.
    for (QWidget *block : {mZoomBlock, mResolutionBlock})
        block->layout()->activate();
    layout()->activate();
    update();
    ForceWidgetRedisplay(this);
}
