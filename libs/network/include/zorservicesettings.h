#pragma once

// Addresses, client ids and keys of the maker's web services. Each has a
// built-in default; the program may set another value from its settings,
// and an environment variable wins over both so tests can point every
// service at a local server:
//   addresses ("..._URL" names aside):  ZORBEL_<NAME>_URL
//   ids and keys:                       ZORBEL_<NAME>

#include "zornetwork_export.h"

#include <QString>

namespace ZorServiceSettings {

// Names of the settings this library knows the defaults of.
inline const char *const StatisticsHostCn = "STAT_CN";
inline const char *const StatisticsHostIntl = "STAT_INTL";
inline const char *const StatisticsClientIdCn = "STAT_CLIENT_ID_CN";
inline const char *const StatisticsClientIdIntl = "STAT_CLIENT_ID_INTL";
inline const char *const ApiCn = "API_CN";
inline const char *const ApiIntl = "API_INTL";
inline const char *const WebOriginCn = "WEB_ORIGIN_CN";
inline const char *const WebOriginIntl = "WEB_ORIGIN_INTL";
inline const char *const RequestHashSeed = "XHASH_SEED";
// Origin of the update check service.
inline const char *const UpdateService = "UPDATE";
// Origins of the OCR language-pack mirrors, tried in this order.
inline const char *const OcrMirrorCn = "OCR_MIRROR_CN";
inline const char *const OcrMirrorCdn = "OCR_MIRROR_CDN";
inline const char *const OcrMirrorIntl = "OCR_MIRROR_INTL";
// Origins of the outside translation services used with the user's own keys.
inline const char *const BaiduTranslate = "BAIDU_TRANSLATE";
inline const char *const YouDaoTranslate = "YOUDAO_TRANSLATE";
// PEM text of the Ed25519 key that update manifests must be signed with.
inline const char *const UpdatePublicKey = "UPDATE_PUBLIC_KEY";

// The value of a setting: environment, then a value set by the program,
// then the built-in default; empty for an unknown name.
ZORNETWORK_EXPORT QString value(const QString &name);
ZORNETWORK_EXPORT void setValue(const QString &name, const QString &value);
// The environment variable that overrides a setting.
ZORNETWORK_EXPORT QString environmentName(const QString &name);

} // namespace ZorServiceSettings
