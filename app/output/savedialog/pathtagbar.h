#pragma once

// Named favourite folders of the save dialog: chips in flowing rows with an
// add button, hover buttons to edit and remove, a context menu, and a mark
// on the tags of the folder chosen now.

#include <QMap>
#include <QPointer>
#include <QWidget>

class QLabel;
class ZorIconButton;

class ZorPathTag : public QWidget
{
    Q_OBJECT
public:
    ZorPathTag(const QString &name, const QString &path, QWidget *parent = nullptr);
    QString name() const { return m_name; }
    QString path() const { return m_path; }
    void setName(const QString &name);
    void setPath(const QString &path);
    void setCurrentPathSelected(bool selected);

Q_SIGNALS:
    void sigPathChanged();
    void clicked(const QString &path);
    void hoverChanged(ZorPathTag *tag, bool hovered);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    QString m_path;
    QLabel *m_text = nullptr;
    bool m_pressed = false;
    bool m_moved = false;
    QPoint m_pressPos;
};

class ZorPathTagBar : public QWidget
{
    Q_OBJECT
public:
    explicit ZorPathTagBar(QWidget *parent = nullptr);

    void addPathTag(const QString &name, const QString &path);
    ZorPathTag *findPathTagByName(const QString &name) const;
    ZorPathTag *findPathTagByPath(const QString &path) const;
    const QList<ZorPathTag *> &pathTags() const { return m_tags; }
    void removePathTag(ZorPathTag *tag);
    void moveTag(int from, int to);
    void setCurrentPath(const QString &path);
    QString currentPath() const { return m_currentPath; }
    bool isCurrentPathTag(const ZorPathTag *tag) const;
    void updateLayout();
    // Where a tag dropped at point p goes: the number of other tags before it.
    int calculateInsertIndex(const QPoint &p, const ZorPathTag *dragged) const;

Q_SIGNALS:
    void pathTagClicked(const QString &path);
    void pathTagClosed(ZorPathTag *tag);
    void sigAddButtonClicked(const QString &currentPath);
    void nameConflictRetry(const QString &path);
    void sigEditButtonClicked(ZorPathTag *tag);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void onTagHoverChanged(ZorPathTag *tag, bool hovered);
    void placeHoverButtons(ZorPathTag *tag);
    void updateCurrentPathTags();
    bool confirm(const QString &title, const QString &message, bool withCancel);

    QList<ZorPathTag *> m_tags;
    ZorIconButton *m_addButton = nullptr;
    ZorIconButton *m_closeButton = nullptr;
    ZorIconButton *m_editButton = nullptr;
    QPointer<ZorPathTag> m_hovered;
    QString m_currentPath;
    QPointer<ZorPathTag> m_dragTag;
    QPoint m_grabOffset;
    bool m_dragging = false;
};

// Path tags as stored: "name|path", split at the first "|" (names never hold one).
QStringList EncodePathTags(const QList<QPair<QString, QString>> &tags);
QList<QPair<QString, QString>> DecodePathTags(const QStringList &entries);
