#include "pinmetabounds.h"

#include "pinwindowbase.h"
#include "pinwindowdata.h"
#include "pinwindowfile.h"
#include "pinwindowtransfer.h"
#include "zorimagedecode.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

class Bounds
{
public:
    Bounds(const PinWindowData &data, const QRect &desktop)
        : m_data(data)
        , m_side(std::max({desktop.width(), desktop.height(), 1}) * PinWindowTransfer::kMaxScale)
    {
    }

    bool length(double value) const { return std::isfinite(value) && std::abs(value) <= m_side; }
    bool size(double width, double height) const
    {
        return length(width) && length(height) && width >= 0 && height >= 0
            && width * height <= double(kZorMaxDecodedPixels);
    }
    bool rect(const QRectF &r) const { return length(r.x()) && length(r.y()) && size(r.width(), r.height()); }

    // A scale a pin can be zoomed to; absent is plausible.
    bool scale(const char *name) const
    {
        if (!m_data.contains(key(name)))
            return true;
        const double value = m_data.getDouble(key(name));
        return std::isfinite(value) && value >= 0 && value <= PinWindowTransfer::kMaxScale;
    }
    bool finite(const char *name) const
    {
        return !m_data.contains(key(name)) || std::isfinite(m_data.getDouble(key(name)));
    }
    bool lengthAt(const char *name) const
    {
        return !m_data.contains(key(name)) || length(m_data.getDouble(key(name)));
    }
    bool pointAt(const char *name) const
    {
        if (!m_data.contains(key(name)))
            return true;
        const QPointF point = m_data.getPointF(key(name));
        return length(point.x()) && length(point.y());
    }
    bool rectAt(const char *name) const { return !m_data.contains(key(name)) || rect(m_data.getRectF(key(name))); }
    bool sizeAt(const char *name) const
    {
        if (!m_data.contains(key(name)))
            return true;
        const QSizeF value = m_data.getSizeF(key(name), QSizeF());
        return size(value.width(), value.height());
    }

private:
    const PinWindowData &m_data;
    double m_side;
};

} // namespace

QString PinMetaBounds::firstImplausibleValue(const PinWindowData &data, const QRect &desktop)
{
    const Bounds bounds(data, desktop);
    const struct
    {
        const char *name;
        bool plausible;
    } checks[] = {
        {PinWindowBase::kSrcGeometry, bounds.rectAt(PinWindowBase::kSrcGeometry)},
        {PinWindowBase::kWinScaleVal, bounds.scale(PinWindowBase::kWinScaleVal)},
        {PinWindowTransfer::kNormalSavedScale, bounds.scale(PinWindowTransfer::kNormalSavedScale)},
        {PinWindowTransfer::kRoiSavedScale, bounds.scale(PinWindowTransfer::kRoiSavedScale)},
        {PinWindowBase::kWinBorderRadius, bounds.lengthAt(PinWindowBase::kWinBorderRadius)},
        {PinWindowTransfer::kWinOpacity, bounds.finite(PinWindowTransfer::kWinOpacity)},
        {PinWindowTransfer::kWinOpacityBeforePenetration, bounds.finite(PinWindowTransfer::kWinOpacityBeforePenetration)},
        {PinWindowTransfer::kCenterPos, bounds.pointAt(PinWindowTransfer::kCenterPos)},
        {PinWindowTransfer::kRoi, bounds.rectAt(PinWindowTransfer::kRoi)},
        {PinWindowTransfer::kRoiStandardImageSize, bounds.sizeAt(PinWindowTransfer::kRoiStandardImageSize)},
        {PinWindowFile::kFileListMaxSzie, bounds.sizeAt(PinWindowFile::kFileListMaxSzie)},
        {PinWindowFile::kFileItemPixelRatio, bounds.scale(PinWindowFile::kFileItemPixelRatio)},
    };
    for (const auto &check : checks) {
        if (!check.plausible)
            return key(check.name);
    }
    return QString();
}
