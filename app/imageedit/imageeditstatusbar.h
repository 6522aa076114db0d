#pragma once

// The line under the image editing window's canvas: zoom and image size.

#include <QSize>
#include <QWidget>

class QLabel;

class ImageEditStatusBar : public QWidget
{
    Q_OBJECT
public:
    ImageEditStatusBar(double pixelRatio, QWidget *parent);

    void setZoomLevel(int percent);
    void setOriginalResolution(const QSize &size);
    void updateDisplayText();

    int zoomLevel() const { return mZoomLevel; }
    QString zoomText() const;
    QString resolutionText() const;

private:
    void initUI();

    QWidget *mZoomBlock = nullptr;
    QLabel *mZoomLabel = nullptr;
    QWidget *mResolutionBlock = nullptr;
    QLabel *mResolutionLabel = nullptr;
    int mZoomLevel = 100;
    int mImageWidth = -1;
    int mImageHeight = -1;
    double mPixelRatio = 1.0;
};
