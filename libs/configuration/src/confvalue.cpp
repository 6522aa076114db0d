#include "confvalue.h"

#include "conftypes_p.h"

#include <QDebug>

namespace {

QJsonValue jsonOf(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("None");
    return QString::number(color.rgba(), 16);
}

QJsonValue jsonOf(qint32 number) { return number; }
QJsonValue jsonOf(qreal number) { return number; }
QJsonValue jsonOf(bool flag) { return flag; }
QJsonValue jsonOf(const QString &text) { return text; }
QJsonValue jsonOf(const QFont &font) { return font.toString(); }
QJsonValue jsonOf(const QJsonObject &object) { return object; }
QJsonValue jsonOf(const QJsonArray &array) { return array; }
QJsonValue jsonOf(const QStringList &list) { return QJsonArray::fromStringList(list); }

// Lone modifier keys have no portable text of their own.
struct ModifierWord {
    Qt::Key key;
    const char *word;
};
constexpr ModifierWord kModifierWords[] = {
    {Qt::Key_Alt, "Alt"},
    {Qt::Key_Control, "Control"},
    {Qt::Key_Shift, "Shift"},
    {Qt::Key_Meta, "Meta"},
};

QJsonValue jsonOf(const QKeySequence &sequence)
{
    if (sequence.count() == 1) {
        for (const ModifierWord &modifier : kModifierWords) {
            if (sequence[0] == int(modifier.key))
                return QString::fromLatin1(modifier.word);
        }
    }
    return sequence.toString(QKeySequence::PortableText);
}

void readJson(const QJsonValue &json, QColor *color)
{
    const QString text = json.toString();
    if (text == QLatin1String("None")) {
        *color = QColor();
        return;
    }
    *color = QColor::fromRgba(text.toUInt(nullptr, 16));
}

void readJson(const QJsonValue &json, qint32 *number) { *number = json.toInt(0); }
void readJson(const QJsonValue &json, qreal *number) { *number = json.toDouble(0); }
void readJson(const QJsonValue &json, bool *flag) { *flag = json.toBool(false); }
void readJson(const QJsonValue &json, QString *text) { *text = json.toString(); }
void readJson(const QJsonValue &json, QJsonObject *object) { *object = json.toObject(); }
void readJson(const QJsonValue &json, QJsonArray *array) { *array = json.toArray(); }

void readJson(const QJsonValue &json, QFont *font)
{
    QFont read;
    read.fromString(json.toString());
    *font = read;
}

void readJson(const QJsonValue &json, QKeySequence *sequence)
{
    const QString text = json.toString();
    for (const ModifierWord &modifier : kModifierWords) {
        if (text == QLatin1String(modifier.word)) {
            *sequence = QKeySequence(modifier.key);
            return;
        }
    }
    *sequence = QKeySequence::fromString(text, QKeySequence::PortableText);
}

// Only an array replaces a list; anything else keeps the list as it is.
bool readJsonList(const QJsonValue &json, QStringList *list)
{
    if (!json.isArray())
        return false;
    QStringList read;
    for (const QJsonValue &element : json.toArray())
        read << element.toString();
    *list = read;
    return true;
}

void logUnknownType(ConfValueType type)
{
    qCritical() << "restoreDefault: unknow type: " << int(type);
}

} // namespace

void ConfValue::registerPointerTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<TyQColorPtr>("TyQColorPtr");
        qRegisterMetaType<TyInt32Ptr>("TyInt32Ptr");
        qRegisterMetaType<TyQrealPtr>("TyQrealPtr");
        qRegisterMetaType<TyBoolPtr>("TyBoolPtr");
        qRegisterMetaType<TyQStringPtr>("TyQStringPtr");
        qRegisterMetaType<TyQFontPtr>("TyQFontPtr");
        qRegisterMetaType<TyQKeySequencePtr>("TyQKeySequencePtr");
        qRegisterMetaType<TyQJsonObjectPtr>("TyQJsonObjectPtr");
        qRegisterMetaType<TyQJsonArrayPtr>("TyQJsonArrayPtr");
        qRegisterMetaType<TyQStringListPtr>("TyQStringListPtr");
        return true;
    }();
    Q_UNUSED(registered)
}

void ConfValue::warnTypeMismatch(bool onSet)
{
    if (onSet)
        qWarning("ConfValue::set() type mismatch");
    else
        qWarning("ConfValue::get() type mismatch");
}

void ConfValue::set(const ConfValue &other)
{
    if (other.type != type) {
        if (isKnownConfType(type) && isKnownConfType(other.type))
            warnTypeMismatch(true);
        else
            logUnknownType(isKnownConfType(type) ? other.type : type);
        return;
    }
    if (!visitConfType(type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            set<T>(other.get<T>());
        }))
        logUnknownType(type);
}

bool ConfValue::equals(const ConfValue &other) const
{
    if (other.type != type)
        return false;
    bool same = false;
    if (!visitConfType(type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            same = get<T>() == other.get<T>();
        }))
        logUnknownType(type);
    return same;
}

ConfValue ConfValue::detached() const
{
    ConfValue copy;
    visitConfType(type, [&](auto tag) {
        using T = typename decltype(tag)::type;
        copy = unbound<T>(get<T>());
    });
    return copy;
}

QJsonValue ConfValue::toJson() const
{
    // A null QString is still a text (an empty one): only a value with
    // nothing in it has no JSON form.
    if (type == TypeNone || !variant.isValid())
        return QJsonValue();
    QJsonValue json;
    if (!visitConfType(type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            json = jsonOf(get<T>());
        }))
        logUnknownType(type);
    return json;
}

bool ConfValue::acceptsJson(const QJsonValue &json) const
{
    return type != TypeQString || json.isString();
}

void ConfValue::fromJson(const QJsonValue &json)
{
    if (json.isNull() || json.isUndefined()) {
        // Emptying the value would cut the key off its variable for the rest of the run.
        qWarning("[ConfValue::fromJson] null value ignored, binding kept");
        return;
    }
    if (!visitConfType(type, [&](auto tag) {
            using T = typename decltype(tag)::type;
            T content = get<T>();
            if constexpr (std::is_same<T, QStringList>::value) {
                if (!readJsonList(json, &content))
                    return;
            } else {
                readJson(json, &content);
            }
            set<T>(content);
        }))
        logUnknownType(type);
}
