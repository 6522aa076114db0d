#include "zorfontfamilies.h"

#include <QFontDatabase>

namespace ZorStyle {
namespace Detail {

QStringList withoutOwnFonts(const QStringList &families)
{
    QStringList result;
    result.reserve(families.size());
    for (const QString &family : families) {
        if (!family.startsWith(QLatin1String("Zorbel")))
            result.append(family);
    }
    return result;
}

QString pickDefaultFamily(const QStringList &available, const QStringList &preferred)
{
    for (const QString &family : preferred) {
        if (available.contains(family))
            return family;
    }
    return available.isEmpty() ? QString() : available.first();
}

QStringList preferredFamilies()
{
    return {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans CJK SC")};
}

} // namespace Detail
} // namespace ZorStyle

QStringList GetAvailableFontFamilies()
{
    static QStringList families;
    if (families.isEmpty())
        families = ZorStyle::Detail::withoutOwnFonts(QFontDatabase().families(QFontDatabase::Any));
    return families;
}

QString GetDefaultFontFamily()
{
    static QString family;
    if (family.isEmpty())
        family = ZorStyle::Detail::pickDefaultFamily(GetAvailableFontFamilies(), ZorStyle::Detail::preferredFamilies());
    return family;
}
