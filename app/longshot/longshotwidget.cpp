#include "longshotwidget.h"

#include <QDebug>

namespace {

LongShotWidget::Factory &factory()
{
    static LongShotWidget::Factory current;
    return current;
}

} // namespace

void LongShotWidget::registerFactory(Factory newFactory)
{
    factory() = std::move(newFactory);
}

LongShotWidget *LongShotWidget::create(const QRect &deviceRect)
{
    if (!factory()) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            qWarning() << "[LongShotWidget::create] No long screenshot registered, no window created";
        }
        return nullptr;
    }
    return factory()(deviceRect);
}

LongShotWidget::~LongShotWidget() = default;
