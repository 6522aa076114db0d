#pragma once

// Finds avatars, the nicknames beside them and other bounded interface
// elements in a screenshot without a trained model: edges, contours, shape
// tests, grey-level histograms and a perceptual hash. Stateless; safe to
// call from any thread.

#include <QPointF>
#include <QString>
#include <QVector>

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace ZorMosaicObjDet {

struct Object
{
    enum Type : int {
        Text = 0,
        Number = 1,
        Phone = 2,
        Email = 3,
        IP = 4,
        URL = 5,
        Nickname = 6,
        Avatar = 7,
        Button = 8,
        QRCode = 9,
    };
    cv::Rect rect;
    int type = Button;
    int id = 0;
    std::array<unsigned char, 64> hash{};
};

struct DetectParams
{
    const cv::Mat *image = nullptr; // 8-bit BGR
    std::vector<cv::Rect> shieldedRects;
};

struct TextLine
{
    QVector<QPointF> box;
    QVector<double> centerPos;
    QVector<double> leftPos;
    QVector<double> rightPos;
    QString text;
};

struct TextBlock
{
    QVector<QPointF> box;
    QVector<TextLine> textLines;
};

using Contour = std::vector<cv::Point>;
using ContourList = std::vector<Contour>;
using ObjectList = std::vector<Object>;

ObjectList detect(const DetectParams &params);
cv::Mat preprocessImage(const cv::Mat &image, const DetectParams *params);
cv::Mat removeLongLines(const cv::Mat &edges, const cv::Mat &image);
ContourList processContours(const cv::Mat &edges, const cv::Mat &grey);
void AddContour(int index, const ContourList &contours, const cv::Mat &grey, bool &add, bool &descend);
bool isApproxRectangleNotCircle(const Contour &contour);
bool isSquareOrCircle(const cv::Rect &rect, const Contour &contour);
bool isMostlyWhite(const cv::Mat &image, int threshold, double ratio);
void getTwoPeakWindowCounts(const cv::Mat &grey, int halfWindow, int &firstCount, int &secondCount);
int horizontalDistance(const cv::Point &point, const cv::Rect &rect);
ObjectList classifyAvatarAndButton(const ContourList &contours, const cv::Mat &image);
void refineAvatarDetection(ObjectList *objects, const cv::Mat &image);
double calculateOverlapArea(const cv::Rect &a, const cv::Rect &b);
void removeOverlappingAvatars(ObjectList *objects);
void removeContainedSmallRects(ObjectList *objects);
void detectNicknames(ObjectList *objects);
void calculatePerceptualHash(const cv::Mat &image, const cv::Rect &rect, unsigned char *hash);
int calculateHammingDistance(const unsigned char *a, const unsigned char *b);
void assignObjectIDs(ObjectList *objects, const cv::Mat &image);

} // namespace ZorMosaicObjDet
