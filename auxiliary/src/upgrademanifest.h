#pragma once
// The manifest that makes an install folder recognisable and verifiable:
// share/zorbel/manifest.json lists every file with its SHA-256 (and every
// link with its target), names the identifier, the main executable, the
// version and the fingerprint of the signing key; share/zorbel/manifest.sig
// is an Ed25519 signature over the manifest's exact bytes.

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <string>

namespace ZorUpgradeManifest {

inline const char *const ManifestPath = "share/zorbel/manifest.json";
inline const char *const SignaturePath = "share/zorbel/manifest.sig";

struct Manifest {
    QByteArray raw;
    QString identifier;
    QString executable;
    QString version;
    QString signer;
    QJsonObject files;
};

// Reads the manifest of an install folder; false when it is missing or not a
// manifest (the folder then has no identity).
bool read(const QString &folder, Manifest *manifest);

// The update public key in force: ZORBEL_UPDATE_PUBLIC_KEY, else the key
// built into the program.
QByteArray configuredPublicKey();

// Lower-case hex SHA-256 of the key's DER SubjectPublicKeyInfo; empty when
// the PEM text holds no public key.
QString fingerprint(const QByteArray &publicKeyPem);

// True when the folder's manifest.sig is a valid Ed25519 signature of the
// manifest by the given key and the manifest names that key as its signer.
bool verifySignature(const QString &folder, const Manifest &manifest,
                     const QByteArray &publicKeyPem, QString *error);

// True when the archive's own manifest and signature (under its top folder
// top) pass verifySignature: checked before anything is unpacked.
bool verifyArchiveSignature(const std::string &archivePath, const std::string &top, const QByteArray &publicKeyPem,
                            QString *error);

// True when the folder holds exactly what the manifest lists: every file
// with its hash and executable flag, every link with its target, nothing
// else (folders aside).
bool verifyContents(const QString &folder, const Manifest &manifest, QString *error);

} // namespace ZorUpgradeManifest
