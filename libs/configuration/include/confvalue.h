#pragma once

// One typed settings value: either an unbound copy or a binding to the
// program variable that owns the setting.

#include "zorconfiguration_export.h"

#include <QColor>
#include <QFont>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QKeySequence>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <type_traits>

// Type tags; the numbers are part of the registry's item records.
enum ConfValueType : qint32 {
    TypeNone = 0,
    TypeQColor = 1,
    TypeInt32 = 2,
    TypeQreal = 3,
    TypeBool = 4,
    TypeQString = 5,
    TypeQFont = 6,
    TypeQKeySequence = 7,
    TypeQJsonObject = 8,
    TypeQJsonArray = 9,
    TypeQStringList = 10,
};

typedef QColor *TyQColorPtr;
typedef qint32 *TyInt32Ptr;
typedef qreal *TyQrealPtr;
typedef bool *TyBoolPtr;
typedef QString *TyQStringPtr;
typedef QFont *TyQFontPtr;
typedef QKeySequence *TyQKeySequencePtr;
typedef QJsonObject *TyQJsonObjectPtr;
typedef QJsonArray *TyQJsonArrayPtr;
typedef QStringList *TyQStringListPtr;

Q_DECLARE_METATYPE(TyQColorPtr)
Q_DECLARE_METATYPE(TyInt32Ptr)
Q_DECLARE_METATYPE(TyQrealPtr)
Q_DECLARE_METATYPE(TyBoolPtr)
Q_DECLARE_METATYPE(TyQStringPtr)
Q_DECLARE_METATYPE(TyQFontPtr)
Q_DECLARE_METATYPE(TyQKeySequencePtr)
Q_DECLARE_METATYPE(TyQJsonObjectPtr)
Q_DECLARE_METATYPE(TyQJsonArrayPtr)
Q_DECLARE_METATYPE(TyQStringListPtr)

// The tag of each program type; other types do not compile.
template <typename T> struct ConfTypeOf;
template <> struct ConfTypeOf<QColor> : std::integral_constant<ConfValueType, TypeQColor> {};
template <> struct ConfTypeOf<qint32> : std::integral_constant<ConfValueType, TypeInt32> {};
template <> struct ConfTypeOf<qreal> : std::integral_constant<ConfValueType, TypeQreal> {};
template <> struct ConfTypeOf<bool> : std::integral_constant<ConfValueType, TypeBool> {};
template <> struct ConfTypeOf<QString> : std::integral_constant<ConfValueType, TypeQString> {};
template <> struct ConfTypeOf<QFont> : std::integral_constant<ConfValueType, TypeQFont> {};
template <> struct ConfTypeOf<QKeySequence> : std::integral_constant<ConfValueType, TypeQKeySequence> {};
template <> struct ConfTypeOf<QJsonObject> : std::integral_constant<ConfValueType, TypeQJsonObject> {};
template <> struct ConfTypeOf<QJsonArray> : std::integral_constant<ConfValueType, TypeQJsonArray> {};
template <> struct ConfTypeOf<QStringList> : std::integral_constant<ConfValueType, TypeQStringList> {};

class ZORCONFIGURATION_EXPORT ConfValue
{
public:
    QVariant variant;
    bool isPtr = false;
    ConfValueType type = TypeNone;

    // A value bound to a program variable, which must outlive it.
    template <typename T> static ConfValue bound(T *variable)
    {
        registerPointerTypes();
        ConfValue value;
        value.variant = QVariant::fromValue(variable);
        value.isPtr = true;
        value.type = ConfTypeOf<T>::value;
        return value;
    }

    // An unbound copy holding the value itself.
    template <typename T> static ConfValue unbound(const T &content)
    {
        ConfValue value;
        value.variant = QVariant::fromValue(content);
        value.type = ConfTypeOf<T>::value;
        return value;
    }

    template <typename T> T get() const
    {
        if (type != ConfTypeOf<T>::value) {
            warnTypeMismatch(false);
            return T();
        }
        if (isPtr)
            return *variant.value<T *>();
        return variant.value<T>();
    }

    template <typename T> void set(const T &content)
    {
        if (type != ConfTypeOf<T>::value) {
            warnTypeMismatch(true);
            return;
        }
        if (isPtr)
            *variant.value<T *>() = content;
        else
            variant = QVariant::fromValue(content);
    }

    void set(const ConfValue &other);
    bool equals(const ConfValue &other) const;
    // An unbound copy of the current value (a bound value is read through its variable).
    ConfValue detached() const;

    QJsonValue toJson() const;
    // A JSON null or undefined is ignored with a warning: the key stays bound.
    void fromJson(const QJsonValue &json);
    // Whether fromJson reads json as what it is: a text takes JSON strings
    // only (anything else would read as no text at all).
    bool acceptsJson(const QJsonValue &json) const;

    static void registerPointerTypes();

private:
    static void warnTypeMismatch(bool onSet);
};
