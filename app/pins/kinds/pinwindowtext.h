#pragma once

// The text pin: plain text or HTML from the clipboard, a drop or a script,
// shown by one text item. It chooses what the item shows (the original or
// a translation, as HTML or plain text), how wide and on what background,
// and offers selection mode, ignoring the format and translation.

#include "pinwindow.h"
#include "pinwindowrouteentry.h"
#include "zortranslatespeech.h"

#include <QJsonObject>
#include <QPointer>

#include <functional>

class PinGraphicsTextItem;
class ZorTranslate;
class ZorTranslateDialog;

class PinWindowText : public PinWindow
{
    Q_OBJECT
public:
    enum TextDisplayMode { Original = 0, Translated = 1 };
    static constexpr const char *kIgnoreFormat = "IgnoreFormat";
    static constexpr const char *kTextSelectable = "TextSelectable";
    static constexpr const char *kTextDisplayMode = "TextDisplayMode";
    static constexpr const char *kTranslatedHtml = "TranslatedHtml";
    static constexpr const char *kTranslatedText = "TranslatedText";
    // Longer texts are pinned only after the user agreed.
    static constexpr int kLongText = 2048;

    PinWindowText(const QString &html, const QString &text);
    explicit PinWindowText(PinDataItem &row);
    ~PinWindowText() override;

    static PinWindowRouteEntry pinWindowRouteEntry();
    static PinWindowText *fromQMimeData(const QMimeData *mime);
    static PinWindowText *fromDataItem(PinDataItem &row);
    // The long-text question; true to pin. Tests answer it.
    using LongTextConfirm = std::function<bool(int length, bool *dontAskAgain)>;
    static void setLongTextConfirmForTests(LongTextConfirm confirm);

    Q_INVOKABLE QString pinType() const override { return QStringLiteral("Text"); }
    PinGraphicsTextItem *textItem() const { return m_item; }
    void refreshStyle();
    // 1 while translating in place, 2 with a stored translation, else 0.
    int getTranslateState() const;
    void setTextDisplayMode(TextDisplayMode mode);
    QAction *actionSelectMode();
    QAction *actionIgnoreFormat();
    QAction *actionTranslate();
    // The target of in-place translations: the "Language" setting with
    // "follow_software" read as the application's language.
    static QString translationTarget();

public Q_SLOTS:
    void EnterSelectMode();
    void ExitSelectMode();
    bool isSelectMode();
    void switchSelectMode(bool enable);
    bool isIgnoreFormat();
    void setIgnoreFormat(bool ignore);
    bool isTranslateState() override;
    void translate(bool checked) override;
    void translateTextToText();
    bool selectAllText();

    void addTypeSpMenu(QContextMenuEvent *event, QMenu *menu) override;

protected:
    QMimeData *getSpecificMimeData(QMouseEvent *event, QPixmap *pixmap) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void init();
    void onTranslateFinish();
    // Whether a pointer event over the view goes to the text item.
    bool itemTakesPointer(QEvent *event);

    QPointer<ZorTranslate> m_translator;
    QPointer<ZorTranslateDialog> m_dialog;
    QJsonObject m_lastDialogResult;
    StringListPair m_sourceSpeech;
    StringListPair m_translatedSpeech;
    PinGraphicsTextItem *m_item = nullptr;
    QPointer<QAction> m_selectMode;
    QPointer<QAction> m_ignoreFormat;
    QPointer<QAction> m_translate;
};
