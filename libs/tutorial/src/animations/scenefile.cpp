#include "scenefile.h"

#include <QCache>
#include <QFile>
#include <QJsonParseError>

#include <algorithm>

namespace {

// Bytes of scene text kept parsed: the window's lessons come to a third of it.
constexpr int kParsedBudget = 1 << 20;

} // namespace

SceneFileContent readSceneFile(const QString &path)
{
    static QCache<QString, QJsonDocument> parsed(kParsedBudget);
    const bool builtIn = path.startsWith(QLatin1String(":/"));
    if (builtIn) {
        if (const QJsonDocument *document = parsed.object(path))
            return {SceneFileContent::Read, *document, QString()};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {SceneFileContent::Unreadable, QJsonDocument(), QString()};
    const QByteArray data = file.readAll();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return {SceneFileContent::Invalid, QJsonDocument(), error.errorString()};
    if (builtIn)
        parsed.insert(path, new QJsonDocument(document), std::max(1, int(data.size())));
    return {SceneFileContent::Read, document, QString()};
}
