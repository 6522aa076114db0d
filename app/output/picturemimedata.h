#pragma once
// Clipboard data of one picture offered under a fixed list of picture types,
// each encoded when a program first asks for it. Image data set the usual
// way makes Qt list (and so load) every image format plug-in it can write;
// this offers the types other programs take, through the writers at hand.
#include <QHash>
#include <QImage>
#include <QMimeData>
#include <QStringList>

class PictureMimeData : public QMimeData
{
    Q_OBJECT
public:
    explicit PictureMimeData(const QImage &picture);

    // The picture types, in the order offered.
    static QStringList pictureTypes();

    bool hasFormat(const QString &mimeType) const override;
    QStringList formats() const override;

protected:
    QVariant retrieveData(const QString &mimeType, QVariant::Type type) const override;

private:
    QImage m_picture;
    mutable QHash<QString, QByteArray> m_encoded;
};
