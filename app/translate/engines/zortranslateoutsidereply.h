#pragma once

// Reading the JSON replies of the outside translation services, which share
// their error and region conventions.

#include "zortranslateblock.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <utility>

namespace TranslateOutsideReply {

// The service's code for a program code, exact match; unknown codes pass.
template <size_t N>
QString mapLanguage(const std::pair<const char *, const char *> (&table)[N], const QString &code)
{
    for (const auto &row : table) {
        if (code == QLatin1String(row.first))
            return QString::fromLatin1(row.second);
    }
    return code;
}

// The reply's object, or false with the error to report. A non-empty
// logPrefix logs an unreadable body (its size and fingerprint only).
bool readObject(const QByteArray &body, const QString &logPrefix, QJsonObject *object, QString *error);
// The code as the service wrote it when it is a non-zero number in a JSON
// string; empty otherwise (a code of another JSON type counts as success).
QString failedCode(const QJsonObject &object, const QString &key);
// The strings of an array joined by line feeds; non-strings add empty lines.
QString joinLines(const QJsonArray &lines);
// A block from "x<sep>y<sep>w<sep>h"; false unless exactly four parts.
bool blockFromRect(const QString &rect, QChar separator, TranslateBlock *block);

} // namespace TranslateOutsideReply
