#pragma once

#include "zorformularec_export.h"

#include <QImage>
#include <QObject>
#include <QStringList>

class ZorNetworkReply;

// A formula recogniser: one image in, the LaTeX of every formula found out.
class ZORFORMULAREC_EXPORT ZorFormulaRecInterface : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void recognize(const QImage &image) = 0;

Q_SIGNALS:
    void onRecognize(const QStringList &latexList);
    void onError(const QString &message);
};

// The maker's recognition service over the "FormulaRec" endpoint. A newer
// recognize() supersedes a pending one, which then reports nothing.
class ZORFORMULAREC_EXPORT FormulaRectApi : public ZorFormulaRecInterface
{
    Q_OBJECT
public:
    explicit FormulaRectApi(QObject *parent = nullptr);
    void recognize(const QImage &image) override;

private:
    void onReplyFinished(ZorNetworkReply *reply, const QByteArray &body);
    void onReplyError(ZorNetworkReply *reply, const QString &message);

    ZorNetworkReply *m_reply = nullptr;
};
