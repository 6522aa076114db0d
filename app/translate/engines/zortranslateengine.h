#pragma once

// One translation service as the front object sees it: a text, HTML or
// image request answered by exactly one signal, the result or an error.
// The base also carries the POST plumbing the outside services share.

#include <QByteArray>
#include <QJsonDocument>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>
#include <QVector>

#include <utility>

class QHttpMultiPart;
class QNetworkRequest;
class ZorNetworkReply;

class TranslateEngine : public QObject
{
    Q_OBJECT
public:
    explicit TranslateEngine(QObject *parent = nullptr);
    ~TranslateEngine() override;
    TranslateEngine(const TranslateEngine &) = delete;
    TranslateEngine &operator=(const TranslateEngine &) = delete;

    // Language codes are the program's own; "auto" asks the service to detect the source.
    virtual void translateText(const QString &text, const QString &targetLanguage, const QString &sourceLanguage) = 0;
    virtual void translateImage(const QPixmap &image, const QString &targetLanguage,
                                const QString &sourceLanguage) = 0;
    virtual void translateHTML(const QString &html, const QString &targetLanguage, const QString &sourceLanguage);
    // The body of a finished reply of postRequest or postMultipartRequest.
    virtual void handleReply(const QByteArray &replyData);

    bool htmlSupported = false;

Q_SIGNALS:
    void sigTranslateTextFinished(QString translatedText);
    void sigTranslateHTMLFinished(QString translatedHTML);
    // Encoded image bytes and a block list in pixels of the image sent, not logical.
    void sigTranslateImageFinished(QByteArray renderImage, QJsonDocument translateBlocks);
    void sigTranslateError(QString errorString);

protected:
    using FormFields = QVector<std::pair<QString, QString>>;
    // "name=value&..." with every byte but A-Z a-z 0-9 - . _ ~ percent-encoded.
    static QByteArray formEncode(const FormFields &fields);
    // The address of an outside service's path; the origin is a service setting.
    static QString serviceUrl(const char *setting, const QString &path);

    // To an absolute address, without identity; contentType may be empty.
    // Plain http is refused unless it stays on this machine.
    void postRequest(const QString &url, const QByteArray &body, const QString &contentType);
    // Only the request's URL is used; multiPart is taken over in every case.
    void postMultipartRequest(const QNetworkRequest &request, QHttpMultiPart *multiPart);

    QPointer<ZorNetworkReply> currentReply;

private:
    void post(const QString &url, const QByteArray &body, const QString &contentType, QHttpMultiPart *multiPart);
};

TranslateEngine *createTranslateEngineZor(QObject *parent);
TranslateEngine *createTranslateEngineBaidu(const QString &appId, const QString &appSecret, QObject *parent);
TranslateEngine *createTranslateEngineYouDao(const QString &appId, const QString &appSecret, QObject *parent);
