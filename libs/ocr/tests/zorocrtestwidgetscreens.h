#pragma once

// Pictures of real Qt widgets as the program's windows show them (Fusion,
// light and dark, several fonts and sizes): message boxes of word-wrapped
// labels, settings pages with a list beside wrapped descriptions, and text
// views of several paragraphs. Each paragraph is known by the area its lines
// take on the picture: a label's, a list item's or a text block's rectangle.

#include "zorocrparagraphpages.h"
#include "zorocrtestwidgetstyle.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTextBlock>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

namespace ZorOcrTestWidgetScreens {

inline const QStringList &sentences()
{
    static const QStringList texts{
        QStringLiteral("The picture could not be saved because the folder is read-only. Choose another folder in "
                       "the settings, or free some space on the disk and try again."),
        QStringLiteral("Pinned pictures stay above every other window until you close them. Double-click a pin to "
                       "hide it, or press Escape while the pointer is over it."),
        QStringLiteral("Recognised text never leaves this computer: the models run on your own processor, so "
                       "private documents stay private."),
        QStringLiteral("A capture starts when you press the shortcut. Drag a rectangle over the part of the screen "
                       "you want, then copy, save or pin it."),
        QStringLiteral("Recordings are kept in the videos folder under names that give the date and time they "
                       "were made."),
        QStringLiteral("When the translation service does not answer, the text you sent is kept and nothing is "
                       "sent twice; press Retry when the network is back."),
    };
    return texts;
}

struct Builder
{
    Builder(QWidget *w, ZorOcrParagraphPages::Page *p) : window(w), page(p) {}
    QWidget *window;
    ZorOcrParagraphPages::Page *page;
    int paragraph = 0;
    QVector<QPair<QWidget *, int>> widgets;          // a widget's whole text is one paragraph
    QVector<QPair<QListWidget *, int>> lists;        // each item one paragraph
    QVector<QTextBrowser *> views;                   // each block one paragraph

    QLabel *label(const QString &text, int width = 0)
    {
        auto *l = new QLabel(text);
        l->setWordWrap(width > 0);
        if (width > 0)
            l->setFixedWidth(width);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return add(l);
    }
    template <class W> W *add(W *w)
    {
        widgets.append({ w, paragraph++ });
        return w;
    }
    QListWidget *list(const QStringList &items)
    {
        auto *l = new QListWidget;
        l->addItems(items);
        lists.append({ l, paragraph });
        paragraph += items.size();
        return l;
    }

    // The areas of the paragraphs once the window is laid out.
    void collect()
    {
        for (const auto &w : widgets)
            page->lines.append({ QRect(w.first->mapTo(window, QPoint(0, 0)), w.first->size()), w.second });
        for (const auto &l : lists) {
            for (int i = 0; i < l.first->count(); ++i) {
                const QRect r = l.first->visualItemRect(l.first->item(i));
                page->lines.append({ QRect(l.first->viewport()->mapTo(window, r.topLeft()), r.size()), l.second + i });
            }
        }
        for (QTextBrowser *view : views) {
            const QPoint origin = view->viewport()->mapTo(window, QPoint(0, 0));
            for (QTextBlock b = view->document()->begin(); b.isValid(); b = b.next()) {
                const QRect r = view->document()->documentLayout()->blockBoundingRect(b).toRect();
                page->lines.append({ r.translated(origin), paragraph++ });
            }
        }
    }
};

inline QHBoxLayout *buttonRow(Builder &b, const QStringList &labels)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (const QString &text : labels)
        row->addWidget(b.add(new QPushButton(text)));
    return row;
}

// Screen `index`: the layout, font, size and theme all vary with it.
inline ZorOcrParagraphPages::Page screen(int index)
{
    static const QStringList families{ "DejaVu Sans", "Noto Sans", "DejaVu Serif" };
    const int pixelSize = 12 + (index * 5) % 9;
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    ZorOcrTestWidgetStyle::styleAsFusion(window, index % 2 == 1);
    QFont font(families.at(index % families.size()));
    font.setPixelSize(pixelSize);
    window.setFont(font);
    ZorOcrParagraphPages::Page page;
    Builder b(&window, &page);
    const QStringList &texts = sentences();
    const int width = pixelSize * (24 + index % 4 * 4);
    auto *layout = new QVBoxLayout(&window);
    layout->setSpacing(pixelSize);
    switch (index % 3) {
    case 0: { // a message box
        QFont bold = font;
        bold.setBold(true);
        bold.setPixelSize(pixelSize * 5 / 4);
        b.label(QStringLiteral("Saving failed"))->setFont(bold);
        layout->addWidget(b.widgets.last().first);
        layout->addWidget(b.label(texts.at(index % texts.size()), width));
        layout->addWidget(b.label(texts.at((index + 1) % texts.size()), width));
        layout->addWidget(b.add(new QCheckBox(QStringLiteral("Do not ask again"))));
        layout->addLayout(buttonRow(b, { QStringLiteral("Cancel"), QStringLiteral("Retry") }));
        break;
    }
    case 1: { // a settings page: a list of pages beside wrapped descriptions
        auto *row = new QHBoxLayout;
        QListWidget *pages = b.list({ QStringLiteral("General"), QStringLiteral("Capture"), QStringLiteral("Pins"),
                                      QStringLiteral("Recognition"), QStringLiteral("Shortcuts") });
        pages->setFixedWidth(pixelSize * 10);
        row->addWidget(pages);
        auto *column = new QVBoxLayout;
        column->addWidget(b.add(new QCheckBox(QStringLiteral("Start with the system"))));
        column->addWidget(b.label(texts.at(index % texts.size()), width));
        column->addWidget(b.add(new QCheckBox(QStringLiteral("Keep pins after a restart"))));
        column->addWidget(b.label(texts.at((index + 2) % texts.size()), width));
        column->addStretch();
        row->addLayout(column);
        layout->addLayout(row);
        layout->addLayout(buttonRow(b, { QStringLiteral("Close") }));
        break;
    }
    default: { // a text view of paragraphs, as an about or help page
        auto *view = new QTextBrowser;
        view->setFrameShape(QFrame::NoFrame);
        QStringList html;
        for (int k = 0; k < 3; ++k)
            html << QStringLiteral("<p>%1</p>").arg(texts.at((index + k) % texts.size()).toHtmlEscaped());
        view->setHtml(html.join(QString()));
        view->document()->setTextWidth(width);
        view->setFixedSize(width + 20, int(view->document()->size().height()) + 20);
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        b.views.append(view);
        layout->addWidget(view);
        layout->addLayout(buttonRow(b, { QStringLiteral("OK") }));
        break;
    }
    }
    window.adjustSize();
    window.ensurePolished();
    page.image = window.grab().toImage().convertToFormat(QImage::Format_RGB888);
    b.collect();
    return page;
}

} // namespace ZorOcrTestWidgetScreens
