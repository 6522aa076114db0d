#pragma once

// One entry of the update service's answer.

#include <QDebug>
#include <QJsonObject>
#include <QString>
#include <QStringList>

struct ZorUpgradeInfo {
    QString version;
    QString created_at;
    QString desc;      // release notes, Markdown
    QString desc_url;  // release-notes page
    QString direct_md5;
    QString down_website;
    int type = 0;      // 0 ordinary release, anything else beta
    QStringList direct_url;

    static ZorUpgradeInfo fromJson(const QJsonObject &object);
    // True when the entry names a version, an MD5 and at least one address,
    // and the version is 1 to 4 dot-separated numbers (it becomes a file name).
    bool isComplete() const;
    bool isBeta() const { return type != 0; }
};

QDebug operator<<(QDebug debug, const ZorUpgradeInfo &info);
