#pragma once

// One button of a configurable action bar: glyph, name, action value, and a
// flags word packing the button's area of the bar and its order there. The
// configurable kind keeps that word in the settings store so that the user's
// arrangement survives a restart. Records live for the whole run; groups,
// panels and editors only point at them.

#include <QChar>
#include <QKeySequence>
#include <QList>
#include <QString>
#include <QVariant>

class BtnActionInfo
{
public:
    // Bits 8 to 15 of the flags word, so area and order combine with a bitwise or.
    enum AreaFlag {
        FirstArea = 0x100,
        SecondArea = 0x200,
        HideArea = 0x300,
    };
    // The button the shadow button of its group stands for.
    static constexpr int ShadowFlag = 0x10000;
    static constexpr int kOrderMask = 0xff;
    static constexpr int kAreaMask = 0xff00;
    static constexpr int kUpperMask = int(0xffff0000u);

    BtnActionInfo(QChar iconChar, const char *text, const QVariant &value, AreaFlag area, unsigned char order,
                  int shortcutId = -1, const QString &shortcutClsName = QString());
    virtual ~BtnActionInfo();

    virtual void setAllFlag(int flags);
    // The word the record falls back to on "Restore Defaults".
    virtual int defaultFlags() const { return flags; }
    // Goes through setAllFlag so that a stored kind sees every change.
    virtual void setFlag(int bits, bool on);

    // The area the button is placed in; unknown area codes count as the first.
    static AreaFlag effectiveArea(int flags);
    AreaFlag area() const { return effectiveArea(flags); }
    int order() const { return flags & kOrderMask; }
    // The key of the built-in shortcut, read at each call; empty without one.
    QKeySequence getKeySequence() const;

    QChar iconChar;
    QVariant value;
    int flags = 0;
    // Static storage: the pointer is kept, shown translated in the context "QObject".
    const char *text = "";
    int shortcutId = -1;
    QString shortcutClsName;
};

class BtnActionInfoWithConf : public BtnActionInfo
{
public:
    BtnActionInfoWithConf(const QString &confKey, QChar iconChar, const char *text, const QVariant &value,
                          AreaFlag area, unsigned char order, int shortcutId = -1,
                          const QString &shortcutClsName = QString());

    // Writes the word through the settings store, which updates the field.
    void setAllFlag(int flags) override;
    // Declares the key bound to the flags word, the current word its default.
    void initConf();
    // The same with another default area and order; bits 16 to 31 are kept.
    void initConf(AreaFlag area, unsigned char order);
    bool isEqualToDefault() const;
    int defaultFlags() const override { return mDefaultFlags; }

    QString confKey;

private:
    int mDefaultFlags = 0;
};

// Puts every stored record of the list back to its default.
void restoreBtnActionInfoList(QList<BtnActionInfo *> *list);
// True when every stored record of the list is at its default.
bool isEqualToDefault(QList<BtnActionInfo *> *list);
// The records placed in `area`, by their order byte.
QList<BtnActionInfo *> getBtnActionInfoRangeList(QList<BtnActionInfo *> *list, BtnActionInfo::AreaFlag area);
