#pragma once

// The font a widget last laid its text out with. Qt sends FontChange on
// every reparenting, mostly with a font that measures exactly as before (its
// family list may only repeat a name); laying a whole scene out again for
// it is wasted work.

#include <QFont>
#include <QString>
#include <QStringList>

class MeasuredFont
{
public:
    explicit MeasuredFont(const QFont &font)
        : key(keyOf(font))
    {
    }

    // Whether the font measures differently from the one seen last; it
    // becomes the one seen last.
    bool changedTo(const QFont &font)
    {
        QString next = keyOf(font);
        if (next == key)
            return false;
        key = std::move(next);
        return true;
    }

private:
    static QString keyOf(const QFont &font)
    {
        QStringList families = font.families();
        families.removeDuplicates();
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
            .arg(font.toString(), families.join(QLatin1Char(',')))
            .arg(font.stretch())
            .arg(font.letterSpacingType())
            .arg(font.letterSpacing())
            .arg(font.wordSpacing())
            .arg(int(font.capitalization()))
            .arg(int(font.styleStrategy()))
            .arg(int(font.hintingPreference()) * 2 + (font.kerning() ? 1 : 0));
    }

    QString key;
};
