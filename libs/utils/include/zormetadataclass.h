#pragma once

// The operating region (mainland China or international) and the values that
// follow from it: decided once per process, changed by the account library.

#include "zorutils_export.h"

#include <QLocale>
#include <QString>

class ZORUTILS_EXPORT ZorMetaDataClass
{
public:
    enum RegionType { MainlandChina = 0, International = 1 };

    static ZorMetaDataClass *instance();

    // Applies the region and remembers it as the user's choice.
    void setRegion(const RegionType &type);
    // Remembers the current region (after a successful sign-in).
    void persistRegion() const;
    void persistRegion(const char *source) const;
    // Sets the fields and the application property "AppDistRegion", storing nothing.
    void applyRegion(const RegionType &type);

    QString region = QStringLiteral("intl");
    QString legalNotice;
    QString website;
    QString feedbackEmail;
    QString termsOfServiceUrl;
    QString privacyPolicyUrl;

    // Detection from the local store, the login files under the application
    // root, then the system locale's country. Public for tests; the program
    // uses instance().
    explicit ZorMetaDataClass(QLocale::Country systemCountry = QLocale::system().country());
};

// Which of two login-file base paths is the more recent sign-in.
struct ZorLoginDataRegion
{
    int winner = 0;        // 0 none, 1 the first path, 2 the second path
    QString extension;     // ".bin2", ".bin" or empty
};
ZORUTILS_EXPORT ZorLoginDataRegion DetectLoginDataRegion(const QString &first, const QString &second);
