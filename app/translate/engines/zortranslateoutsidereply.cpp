#include "zortranslateoutsidereply.h"

#include <zorlogsanitizer.h>

#include <QDebug>
#include <QJsonDocument>

namespace TranslateOutsideReply {

bool readObject(const QByteArray &body, const QString &logPrefix, QJsonObject *object, QString *error)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isNull()) {
        if (!logPrefix.isEmpty())
            qWarning().noquote() << logPrefix << ZorLogSanitizer::SafeDataForLog(body);
        *error = QStringLiteral("Parse json failed.");
        return false;
    }
    if (!document.isObject()) {
        *error = QStringLiteral("Json is not object.");
        return false;
    }
    *object = document.object();
    return true;
}

QString failedCode(const QJsonObject &object, const QString &key)
{
    if (!object.contains(key))
        return QString();
    const QString code = object.value(key).toString();
    return code.toInt(nullptr, 10) != 0 ? code : QString();
}

QString joinLines(const QJsonArray &lines)
{
    QStringList texts;
    for (const QJsonValue &line : lines)
        texts << line.toString();
    return texts.join(QLatin1Char('\n'));
}

bool blockFromRect(const QString &rect, QChar separator, TranslateBlock *block)
{
    const QStringList parts = rect.split(separator);
    if (parts.size() != 4)
        return false;
    const int x = parts.at(0).toInt(nullptr, 10);
    const int y = parts.at(1).toInt(nullptr, 10);
    const int w = parts.at(2).toInt(nullptr, 10);
    const int h = parts.at(3).toInt(nullptr, 10);
    block->points = {QPoint(x, y), QPoint(x + w - 1, y), QPoint(x + w - 1, y + h - 1), QPoint(x, y + h - 1)};
    return true;
}

} // namespace TranslateOutsideReply
