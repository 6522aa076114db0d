#pragma once

// Reading a demonstration's scene file. The built-in scenes (Qt resources,
// which never change) are parsed once and kept within a small budget: the
// onboarding window builds every lesson's demonstration again for each
// measurement of its pages and for each page it shows.

#include <QJsonDocument>
#include <QString>

struct SceneFileContent
{
    enum Status { Read, Unreadable, Invalid };
    Status status = Unreadable;
    QJsonDocument document;
    // The parser's message when the file is no JSON.
    QString error;
};

// GUI thread only.
SceneFileContent readSceneFile(const QString &path);
