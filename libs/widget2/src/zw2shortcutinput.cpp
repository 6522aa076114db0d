#include "zw2shortcutinput.h"

namespace ZorWidget2 {

QString ShortcutInput::QKeySeqToStr(const QKeySequence &sequence)
{
    if (sequence.isEmpty())
        return QString();
    if (sequence.count() == 1) {
        switch (sequence[0]) {
        case Qt::Key_Control:
            return QStringLiteral("Ctrl");
        case Qt::Key_Shift:
            return QStringLiteral("Shift");
        case Qt::Key_Alt:
            return QStringLiteral("Alt");
        case Qt::Key_Meta:
            return QStringLiteral("Super");
        default:
            break;
        }
    }
    QString text = sequence.toString(QKeySequence::NativeText);
    text.replace(QLatin1String("Meta"), QLatin1String("Super"));
    text.replace(QLatin1String("Num+"), QLatin1String("Num "));
    return text;
}

} // namespace ZorWidget2
