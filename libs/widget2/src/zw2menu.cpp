#include "zw2menu.h"

namespace ZorWidget2 {

Menu::Menu(QWidget *parent)
    : BaseWidget(parent)
{
}

CommonItem::CommonItem(const Params &, Menu *menu)
    : BaseWidget(menu)
{
}

FloatHelpTips::FloatHelpTips(QWidget *parent)
    : BaseWidget(parent)
{
}

} // namespace ZorWidget2
