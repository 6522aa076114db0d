// Renders the kit's inputs in both looks at ratios 1 and 2 for a person to
// look at; checks only that each image was written and is not blank.

#include "zw2colorpicker.h"
#include "zw2datafilterinput.h"
#include "zw2dropdownselect.h"
#include "zw2dropdownselectpopup.h"
#include "zw2dropdownselectpreview.h"
#include "zw2foldertree.h"
#include "zw2foldertreeparts.h"
#include "zw2numberinput.h"
#include "zw2searchlineedit.h"
#include "zw2shortcutinput.h"
#include "zw2sidebarnavigation.h"
#include "zw2singleselect.h"
#include "zw2sweepeffect.h"
#include "zw2singlerowinput.h"
#include "zw2taskcompletion.h"
#include "zw2themecontrol.h"
#include "zw2testsupport.h"
#include "zorbelicon.h"
#include "zortesttime.h"

#include <QGridLayout>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPainter>
#include <functional>

using namespace ZorWidget2;

namespace {

QWidget *makePanel(double r)
{
    auto *panel = new QWidget;
    QPalette palette = panel->palette();
    const SemanticTheme &theme = ThemeControl::instance()->currentColorTheme();
    palette.setColor(QPalette::Window, theme.surface);
    palette.setColor(QPalette::WindowText, theme.muted);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(qRound(16 * r), qRound(16 * r), qRound(16 * r), qRound(16 * r));
    grid->setHorizontalSpacing(qRound(12 * r));
    grid->setVerticalSpacing(qRound(10 * r));
    return panel;
}

void addRow(QWidget *panel, const QString &name, QWidget *widget, double r)
{
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    auto *label = new QLabel(name);
    QFont font = label->font();
    font.setPixelSize(qRound(11 * r));
    label->setFont(font);
    const int row = grid->rowCount();
    grid->addWidget(label, row, 0);
    grid->addWidget(widget, row, 1, Qt::AlignLeft);
}

// The scene gives this widget the keyboard focus once it is shown.
void focusEditor(QWidget *editor)
{
    editor->setProperty("renderFocus", true);
}

// A field that draws its own ring keeps it without holding the focus.
void showFocusRing(QWidget *widget)
{
    QFocusEvent event(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &event);
}

QWidget *textInputs(double r)
{
    QWidget *panel = makePanel(r);
    auto add = [&](const QString &name, const std::function<void(SingleRowInput *)> &setUp) {
        auto *input = new SingleRowInput;
        input->setMinimumWidth(qRound(200 * r));
        input->setPlaceholderText(QStringLiteral("Preset name"));
        setUp(input);
        addRow(panel, name, input, r);
    };
    add(QStringLiteral("empty"), [](SingleRowInput *) {});
    add(QStringLiteral("filled"), [](SingleRowInput *i) { i->setText(QStringLiteral("Full screen, 2 s delay")); });
    add(QStringLiteral("clear icon"), [](SingleRowInput *i) {
        i->setClearIconVisible(true);
        i->setText(QStringLiteral("Window capture"));
    });
    add(QStringLiteral("focused"), [](SingleRowInput *i) {
        i->setText(QStringLiteral("Region"));
        focusEditor(i->lineEdit());
    });
    add(QStringLiteral("disabled"), [](SingleRowInput *i) {
        i->setText(QStringLiteral("Disabled text"));
        i->setEnabled(false);
    });
    add(QStringLiteral("read-only"), [](SingleRowInput *i) {
        i->setClearIconVisible(true);
        i->setReadOnly(true);
        i->setText(QStringLiteral("Read only"));
    });
    add(QStringLiteral("embedded"), [](SingleRowInput *i) {
        i->setEmbedded(true);
        i->setText(QStringLiteral("Embedded"));
    });
    addRow(panel, QStringLiteral("search empty"), new SearchLineEdit, r);
    auto *search = new SearchLineEdit;
    search->setText(QStringLiteral("shadow"));
    addRow(panel, QStringLiteral("search filled"), search, r);
    auto *searchDisabled = new SearchLineEdit;
    searchDisabled->setEnabled(false);
    addRow(panel, QStringLiteral("search disabled"), searchDisabled, r);
    addRow(panel, QStringLiteral("filter empty"), new DataFilterInput, r);
    auto *filter = new DataFilterInput;
    filter->setText(QStringLiteral("Screenshots"));
    filter->setHoverProgress(1);
    addRow(panel, QStringLiteral("filter hover"), filter, r);
    auto *focusedFilter = new DataFilterInput;
    focusedFilter->setText(QStringLiteral("2026"));
    focusedFilter->setFocusProgress(1);
    addRow(panel, QStringLiteral("filter focused"), focusedFilter, r);
    addRow(panel, QStringLiteral("colour"), new ColorPicker, r);
    addRow(panel, QStringLiteral("colour translucent"), new ColorPicker(QColor(0xFF, 0x40, 0x40, 0x80)), r);
    addRow(panel, QStringLiteral("colour dark"), new ColorPicker(QColor(0x20, 0x20, 0x60)), r);
    addRow(panel, QStringLiteral("colour light"), new ColorPicker(QColor(0xF5, 0xD0, 0x20)), r);
    auto *colourDisabled = new ColorPicker;
    colourDisabled->setEnabled(false);
    addRow(panel, QStringLiteral("colour disabled"), colourDisabled, r);
    auto *disabledFilter = new DataFilterInput;
    disabledFilter->setEnabled(false);
    addRow(panel, QStringLiteral("filter disabled"), disabledFilter, r);
    return panel;
}

QWidget *numberInputs(double r)
{
    QWidget *panel = makePanel(r);
    auto add = [&](const QString &name, const std::function<void(NumberInput *)> &setUp) {
        auto *input = new NumberInput(1920);
        setUp(input);
        addRow(panel, name, input, r);
    };
    add(QStringLiteral("width"), [](NumberInput *) {});
    add(QStringLiteral("at maximum"), [](NumberInput *i) { i->setRange(0, 1920); });
    add(QStringLiteral("focused"), [](NumberInput *i) { focusEditor(i->editor()); });
    add(QStringLiteral("no unit, wide"), [](NumberInput *i) {
        i->setUnitVisible(false);
        i->setFieldWidth(110);
        i->setDecimals(2);
        i->setValue(12.5);
    });
    add(QStringLiteral("read-only"), [](NumberInput *i) { i->setReadOnly(true); });
    add(QStringLiteral("disabled"), [](NumberInput *i) { i->setEnabled(false); });
    return panel;
}

QWidget *shortcutInputs(double r)
{
    QWidget *panel = makePanel(r);
    auto add = [&](const QString &name, const std::function<void(ShortcutInput *)> &setUp) {
        auto *input = new ShortcutInput;
        setUp(input);
        if (input->appearance() == ShortcutInput::Appearance::Default)
            input->setMinimumWidth(qRound(200 * r));
        addRow(panel, name, input, r);
    };
    const QKeySequence capture(Qt::CTRL | Qt::SHIFT | Qt::Key_A);
    add(QStringLiteral("empty"), [](ShortcutInput *) {});
    add(QStringLiteral("set"), [&](ShortcutInput *i) { i->setKeySequence(capture); });
    add(QStringLiteral("listening"), [](ShortcutInput *i) { i->beginListening(); });
    add(QStringLiteral("holding"), [](ShortcutInput *i) {
        i->beginListening();
        QKeyEvent ctrl(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        QApplication::sendEvent(i, &ctrl);
        QKeyEvent alt(QEvent::KeyPress, Qt::Key_Alt, Qt::ControlModifier);
        QApplication::sendEvent(i, &alt);
    });
    add(QStringLiteral("conflict"), [&](ShortcutInput *i) {
        i->setKeySequence(capture);
        i->setConflict(true);
    });
    add(QStringLiteral("disabled"), [&](ShortcutInput *i) {
        i->setKeySequence(capture);
        i->setEnabled(false);
    });
    add(QStringLiteral("compact"), [&](ShortcutInput *i) {
        i->setAppearance(ShortcutInput::Appearance::Compact);
        i->setKeySequence(capture);
    });
    add(QStringLiteral("compact listening"), [](ShortcutInput *i) {
        i->setAppearance(ShortcutInput::Appearance::Compact);
        i->beginListening();
    });
    add(QStringLiteral("compact conflict"), [&](ShortcutInput *i) {
        i->setAppearance(ShortcutInput::Appearance::Compact);
        i->setKeySequence(capture);
        i->setConflict(true);
    });
    return panel;
}

QWidget *taskBadges(double r)
{
    QWidget *panel = makePanel(r);
    addRow(panel, QStringLiteral("to do"), new TaskCompletion(QStringLiteral("Pin your first capture")), r);
    auto *celebrating =
        new TaskCompletion(QStringLiteral("Pin your first capture"), TaskCompletion::State::Celebrating);
    addRow(panel, QStringLiteral("great move"), celebrating, r);
    auto *ripple = new TaskCompletion(QStringLiteral("Mid-celebration"), TaskCompletion::State::Celebrating);
    ripple->setVisualPosition(0.42);
    addRow(panel, QStringLiteral("ripple"), ripple, r);
    addRow(panel, QStringLiteral("completed"),
           new TaskCompletion(QStringLiteral("Pin your first capture"), TaskCompletion::State::Completed), r);
    auto *wrapped = new TaskCompletion(
        QStringLiteral("A long task name that wraps onto a second line\nand keeps its own break"));
    addRow(panel, QStringLiteral("wrapped"), wrapped, r);
    auto *disabled = new TaskCompletion(QStringLiteral("Disabled"), TaskCompletion::State::Completed);
    disabled->setEnabled(false);
    addRow(panel, QStringLiteral("disabled"), disabled, r);
    return panel;
}

DropdownItem option(const QString &text, quint64 value, const QString &description = QString())
{
    return DropdownItem{text, value, description, DropdownItem::Option};
}

void fillPresets(DropdownSelect *select)
{
    select->addItem(DropdownItem{QStringLiteral("Save as preset"), 1, QString(), DropdownItem::Action});
    select->addItem(DropdownItem{QStringLiteral("Manage presets"), 2, QString(), DropdownItem::Action});
    select->addItem(DropdownItem{QString(), 0, QString(), DropdownItem::Separator});
    select->addItem(option(QStringLiteral("Full screen"), 10, QStringLiteral("Whole display, no delay")));
    select->addItem(option(QStringLiteral("Window"), 11, QStringLiteral("Active window with shadow")));
    select->addItem(option(QStringLiteral("Region 1280 × 720"), 12));
}

QWidget *dropdownFields(double r)
{
    QWidget *panel = makePanel(r);
    const QList<QPair<QString, DropdownSelect::Appearance>> appearances = {
        {QStringLiteral("default"), DropdownSelect::Default},
        {QStringLiteral("filled"), DropdownSelect::Filled},
        {QStringLiteral("joined"), DropdownSelect::Joined}};
    for (const auto &appearance : appearances) {
        for (const QString &look : {QStringLiteral("rest"), QStringLiteral("hover"), QStringLiteral("focused"),
                                    QStringLiteral("disabled")}) {
            auto *select = new DropdownSelect(DropdownSelect::Single);
            select->setAppearance(appearance.second);
            fillPresets(select);
            select->setValue(11);
            if (look == QLatin1String("hover"))
                select->setHoverProgress(1);
            else if (look == QLatin1String("focused"))
                showFocusRing(select);
            else if (look == QLatin1String("disabled"))
                select->setEnabled(false);
            addRow(panel, appearance.first + QLatin1Char(' ') + look, select, r);
        }
    }
    auto *multi = new DropdownSelect(DropdownSelect::Multi);
    multi->addItem(option(QStringLiteral("Shadow"), 1));
    multi->addItem(option(QStringLiteral("Cursor"), 2));
    multi->addItem(option(QStringLiteral("Border"), 4));
    multi->setValue(5);
    addRow(panel, QStringLiteral("multi"), multi, r);
    for (const QString &look : {QStringLiteral("rest"), QStringLiteral("hover"), QStringLiteral("focused"),
                                QStringLiteral("disabled")}) {
        auto *segments = new SingleSelect;
        segments->addItem(QStringLiteral("PNG"), 0);
        segments->addItem(QStringLiteral("JPEG"), 1);
        segments->addItem(QStringLiteral("WebP"), 2);
        segments->selectIndex(1, false);
        if (look == QLatin1String("hover"))
            segments->setHoveredIndex(2, false);
        else if (look == QLatin1String("focused"))
            showFocusRing(segments);
        else if (look == QLatin1String("disabled"))
            segments->setEnabled(false);
        addRow(panel, QStringLiteral("segments ") + look, segments, r);
    }
    auto *empty = new DropdownSelect(DropdownSelect::Single);
    empty->setEmptyTitle(QStringLiteral("No delay chosen"));
    addRow(panel, QStringLiteral("empty title"), empty, r);
    return panel;
}

// Floating windows grabbed and laid out on the window colour.
class FloatingBoard : public QWidget
{
public:
    FloatingBoard(double r, const QList<QPixmap> &pixmaps)
        : m_r(r),
          m_pixmaps(pixmaps)
    {
        int width = 0, height = qRound(16 * r);
        for (const QPixmap &pixmap : pixmaps) {
            width += pixmap.width() + qRound(16 * r);
            height = qMax(height, pixmap.height() + qRound(32 * r));
        }
        resize(width + qRound(16 * r), height);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ThemeControl::instance()->currentColorTheme().background);
        int x = qRound(16 * m_r);
        for (const QPixmap &pixmap : qAsConst(m_pixmaps)) {
            painter.drawPixmap(x, qRound(16 * m_r), pixmap);
            x += pixmap.width() + qRound(16 * m_r);
        }
    }

private:
    double m_r;
    QList<QPixmap> m_pixmaps;
};

QPixmap grabPopup(DropdownSelect::Appearance appearance, DropdownSelect::SelectMode mode, double r)
{
    QWidget window;
    auto *select = new DropdownSelect(mode, &window);
    select->setAppearance(appearance);
    select->setMinimumWidth(qRound(180 * r));
    select->move(qRound(20 * r), qRound(20 * r));
    if (mode == DropdownSelect::Single) {
        fillPresets(select);
        select->setValue(11);
    } else {
        select->addItem(option(QStringLiteral("Shadow"), 1));
        select->addItem(option(QStringLiteral("Cursor"), 2));
        select->addItem(DropdownItem{QString(), 0, QString(), DropdownItem::Separator});
        select->addItem(option(QStringLiteral("Border and corner marks"), 4));
        select->setValue(5);
    }
    window.resize(select->width() + qRound(40 * r), qRound(80 * r));
    window.show();
    select->openPopup(true);
    DropdownSelectPopup *popup = select->popup();
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(popup, &down);
    return popup->grab();
}

QWidget *dropdownPopups(double r)
{
    QList<QPixmap> pixmaps;
    pixmaps << grabPopup(DropdownSelect::Default, DropdownSelect::Single, r)
            << grabPopup(DropdownSelect::Filled, DropdownSelect::Single, r)
            << grabPopup(DropdownSelect::Default, DropdownSelect::Multi, r)
            << grabPopup(DropdownSelect::Joined, DropdownSelect::Multi, r);
    QWidget field;
    field.resize(qRound(60 * r), qRound(24 * r));
    field.show();
    DropdownSelectPreview preview(&field);
    preview.showFor(&field, {option(QStringLiteral("Shadow"), 1), option(QStringLiteral("Cursor"), 2),
                             option(QStringLiteral("Border and corner marks"), 4), option(QStringLiteral("Sound"), 8)});
    pixmaps << preview.grab();
    return new FloatingBoard(r, pixmaps);
}

QWidget *sweeps(double r)
{
    QWidget *panel = makePanel(r);
    struct Run
    {
        QString name;
        SweepEffect *effect;
        double progress;
    };
    auto *edge = new EdgeSweepEffect;
    edge->setColor(QColor(0x33, 0x9C, 0xFF));
    edge->setOpacity(1);
    auto *reveal = new SweepEffect;
    reveal->setMode(SweepEffect::Mode::Reveal);
    reveal->setColor(QColor(0x33, 0x9C, 0xFF));
    auto *cover = new SweepEffect;
    cover->setMode(SweepEffect::Mode::Cover);
    auto *hard = new SweepEffect;
    hard->setSoftness(0);
    hard->setWidthRatio(0.2);
    hard->setAngle(-30);
    const QList<Run> runs = {{QStringLiteral("sweep mid-run"), new SweepEffect, 0.5},
                             {QStringLiteral("hard band"), hard, 0.45},
                             {QStringLiteral("reveal"), reveal, 0.4},
                             {QStringLiteral("cover"), cover, 0.6},
                             {QStringLiteral("edge sweep"), edge, 0.5}};
    for (const Run &run : runs) {
        auto *card = new TaskCompletion(QStringLiteral("Pin your first capture"), TaskCompletion::State::Completed);
        card->setGraphicsEffect(run.effect);
        run.effect->setProgress(run.progress);
        addRow(panel, run.name, card, r);
    }
    return panel;
}

SidebarNavigation *makeSidebar()
{
    auto *sidebar = new SidebarNavigation;
    const QList<QPair<QString, QChar>> sections = {{QStringLiteral("General"), QChar(0xE6EC)},
                                                   {QStringLiteral("Capture"), QChar(0xE6C4)},
                                                   {QStringLiteral("Pin to screen"), QChar(0xE6C8)},
                                                   {QStringLiteral("Shortcuts"), QChar(0xE6CB)},
                                                   {QStringLiteral("Output files"), QChar(0xE6CD)}};
    for (const auto &section : sections)
        sidebar->addMainItem(section.first.toLower(), section.first, section.second);
    sidebar->addSubItem(QStringLiteral("delay"), QStringLiteral("capture"), QStringLiteral("Capture delay"), QString());
    sidebar->addSubItem(QStringLiteral("cursor"), QStringLiteral("capture"), QStringLiteral("Show the mouse cursor"),
                        QString());
    sidebar->addSubItem(QStringLiteral("shadow"), QStringLiteral("pin to screen"), QStringLiteral("Window shadow"),
                        QStringLiteral("border"));
    sidebar->addSubItem(QStringLiteral("keys"), QStringLiteral("shortcuts"),
                        QStringLiteral("Capture a region with a very long explanatory title"), QString());
    return sidebar;
}

QWidget *sidebars(double r)
{
    QWidget *panel = makePanel(r);
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    SidebarNavigation *browsing = makeSidebar();
    browsing->setCheckedMainItem(QStringLiteral("capture"));
    SidebarNavigation *searching = makeSidebar();
    searching->searchByKeyWord(QStringLiteral("capture"));
    SidebarNavigation *focused = makeSidebar();
    showFocusRing(focused);
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(focused, &down);
    SidebarNavigation *disabled = makeSidebar();
    disabled->setEnabled(false);
    // Side by side: four lists stacked would not fit the test screen.
    const QList<QPair<QString, SidebarNavigation *>> lists = {{QStringLiteral("browsing"), browsing},
                                                             {QStringLiteral("searching"), searching},
                                                             {QStringLiteral("focus ring"), focused},
                                                             {QStringLiteral("disabled"), disabled}};
    for (int i = 0; i < lists.size(); ++i) {
        auto *label = new QLabel(lists[i].first);
        QFont font = label->font();
        font.setPixelSize(qRound(11 * r));
        label->setFont(font);
        grid->addWidget(label, (i / 2) * 2, i % 2);
        lists[i].second->setFixedHeight(lists[i].second->sizeHint().height());
        grid->addWidget(lists[i].second, (i / 2) * 2 + 1, i % 2, Qt::AlignTop);
    }
    return panel;
}

QWidget *folderParts(double r)
{
    QList<QPixmap> pixmaps;
    auto grabLabel = [&](const std::function<void(ZorFolderTreeSectionLabel *)> &setUp) {
        QWidget window;
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, ThemeControl::instance()->currentColorTheme().surface);
        window.setPalette(palette);
        window.setAutoFillBackground(true);
        auto *label = new ZorFolderTreeSectionLabel(&window);
        label->setCount(24);
        label->resize(qRound(200 * r), label->sizeHint().height());
        window.resize(label->size());
        window.show();
        setUp(label);
        pixmaps << window.grab();
    };
    grabLabel([](ZorFolderTreeSectionLabel *) {});
    grabLabel([](ZorFolderTreeSectionLabel *label) {
        QMouseEvent move(QEvent::MouseMove, label->labelRect().center(), QPointF(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
        label->setExpanded(false);
    });
    grabLabel([](ZorFolderTreeSectionLabel *label) {
        QApplication::setActiveWindow(label->window());
        label->setFocus(Qt::TabFocusReason);
        QMouseEvent move(QEvent::MouseMove, label->labelRect().center(), QPointF(), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(label, &move);
    });
    grabLabel([](ZorFolderTreeSectionLabel *label) {
        label->setLabelText(QStringLiteral("A very long section title that does not fit"));
    });
    ZorFolderDragPreview card;
    card.setFolder(QStringLiteral("Screenshots from the week of the launch"), QChar());
    card.showAt(QPoint(10, 10));
    pixmaps << card.grab();
    return new FloatingBoard(r, pixmaps);
}

ZorFolderTree::Folder treeFolder(const QString &id, const QString &parentId, const QString &name, int count,
                                 bool expanded = false)
{
    ZorFolderTree::Folder f;
    f.id = id;
    f.parentId = parentId;
    f.name = name;
    f.count = count;
    f.expanded = expanded;
    return f;
}

ZorFolderTree *makeFolderTree(double r)
{
    auto *tree = new ZorFolderTree;
    QVector<ZorFolderTree::Folder> folders = {
        treeFolder("shots", "", "Screenshots", 128, true),
        treeFolder("2026", "shots", "2026", 42, true),
        treeFolder("jan", "2026", "January", 12),
        treeFolder("feb", "2026", "February", 7),
        treeFolder("pinned", "", "Pinned", 3),
        treeFolder("projects", "", "Projects", 0, true),
        treeFolder("site", "projects", "Website redesign assets and final mockups", 1024),
        treeFolder("invoices", "projects", "Invoices", 0),
        treeFolder("archive", "", "Archive", 9),
        treeFolder("old", "archive", "Old captures", 0)};
    folders[4].icon = QChar(0xE636);
    tree->setFolders(folders);
    tree->setFolderEnabled("invoices", false);
    tree->setGroupLabelVisible(true);
    tree->setFixedSize(qRound(230 * r), qRound(300 * r));
    return tree;
}

void addTree(QWidget *panel, const QString &name, QWidget *tree, int index, double r)
{
    auto *grid = static_cast<QGridLayout *>(panel->layout());
    auto *label = new QLabel(name);
    QFont font = label->font();
    font.setPixelSize(qRound(11 * r));
    label->setFont(font);
    grid->addWidget(label, (index / 2) * 2, index % 2);
    grid->addWidget(tree, (index / 2) * 2 + 1, index % 2, Qt::AlignTop);
}

void hoverRow(ZorFolderTree *tree, const QString &id)
{
    const QRectF row = tree->rowRect(tree->rowIndex(id));
    const QPointF at(row.center().x(), row.center().y());
    QMouseEvent move(QEvent::MouseMove, at, tree->mapToGlobal(at.toPoint()), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree, &move);
}

QWidget *folderTrees(double r)
{
    QWidget *panel = makePanel(r);
    ZorFolderTree *expanded = makeFolderTree(r);
    expanded->setSelectedFolder("jan");
    hoverRow(expanded, "pinned");
    addTree(panel, QStringLiteral("expanded"), expanded, 0, r);

    ZorFolderTree *filtered = makeFolderTree(r);
    filtered->setSearchText(QStringLiteral("ar"));
    addTree(panel, QStringLiteral("filtered \"ar\""), filtered, 1, r);

    ZorFolderTree *editing = makeFolderTree(r);
    editing->setSelectedFolder("pinned");
    editing->triggerAddFolder();
    focusEditor(editing->nameEditor()->lineEdit());
    addTree(panel, QStringLiteral("naming a new folder"), editing, 2, r);

    ZorFolderTree *nothing = makeFolderTree(r);
    nothing->setSearchText(QStringLiteral("zzz"));
    addTree(panel, QStringLiteral("filter without matches"), nothing, 3, r);
    return panel;
}

// A folder dragged to a point, grabbed with its card drawn where the card
// window stands beside the pointer.
QPixmap grabDrag(double r, const QString &source, const std::function<QPoint(ZorFolderTree *)> &target)
{
    QScopedPointer<QWidget> panel(makePanel(r));
    ZorFolderTree *tree = makeFolderTree(r);
    static_cast<QGridLayout *>(panel->layout())->addWidget(tree, 0, 0);
    panel->show();
    const QRectF row = tree->rowRect(tree->rowIndex(source));
    const QPoint from = row.center().toPoint();
    QMouseEvent down(QEvent::MouseButtonPress, from, tree->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(tree, &down);
    // The press may have scrolled the pressed row into view.
    const QPoint to = target(tree);
    QMouseEvent move(QEvent::MouseMove, to, tree->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree, &move);
    const QPixmap card = tree->dragPreview()->grab();
    const QPoint cardAt = tree->mapTo(panel.data(), to) + QPoint(qRound(12 * r), qRound(12 * r));
    QPixmap shot(panel->size().expandedTo(QSize(cardAt.x() + card.width(), cardAt.y() + card.height())));
    shot.fill(ThemeControl::instance()->currentColorTheme().background);
    QPainter painter(&shot);
    painter.drawPixmap(0, 0, panel->grab());
    painter.drawPixmap(cardAt, card);
    return shot;
}

QWidget *folderTreeDrags(double r)
{
    auto rowPoint = [r](const QString &id, double offset) {
        return [=](ZorFolderTree *tree) {
            const QRectF row = tree->rowRect(tree->rowIndex(id));
            return QPoint(qRound(row.center().x()), qRound(row.top() + offset * r));
        };
    };
    QList<QPixmap> pixmaps;
    pixmaps << grabDrag(r, "pinned", rowPoint("projects", 16))
            << grabDrag(r, "archive", rowPoint("pinned", 3))
            << grabDrag(r, "feb", [](ZorFolderTree *tree) { return tree->deleteTargetRect().center().toPoint(); });
    return new FloatingBoard(r, pixmaps);
}

} // namespace

class TestInputRenders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void render_data();
    void render();
};

void TestInputRenders::initTestCase()
{
    ZorbelIcon::Init();
    ThemeControl::instance()->setAnimationEnable(false);
}

void TestInputRenders::cleanupTestCase()
{
    ThemeControl::instance()->setUiScaleFactor(1.0);
    ThemeControl::instance()->setThemeMode(ThemeControl::Light);
}

void TestInputRenders::render_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<int>("ratio");
    const QStringList names = {"text", "number", "shortcut", "taskbadge", "dropdowns", "dropdown-popups", "sweeps", "sidebar", "folder-parts", "folder-tree", "folder-tree-drag"};
    for (const QString &name : names) {
        for (bool dark : {false, true}) {
            for (int ratio : {1, 2}) {
                const QString file = QStringLiteral("widget2-input-%1-%2-r%3.png")
                                         .arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                         .arg(ratio);
                QTest::newRow(qPrintable(file)) << name << dark << ratio;
            }
        }
    }
}

void TestInputRenders::render()
{
    QFETCH(QString, name);
    QFETCH(bool, dark);
    QFETCH(int, ratio);
    ThemeControl::instance()->setThemeMode(dark ? ThemeControl::Dark : ThemeControl::Light);
    ThemeControl::instance()->setUiScaleFactor(ratio);
    const QHash<QString, std::function<QWidget *(double)>> scenes = {
        {"text", textInputs},           {"number", numberInputs},
        {"shortcut", shortcutInputs},   {"taskbadge", taskBadges},
        {"dropdowns", dropdownFields}, {"dropdown-popups", dropdownPopups},
        {"sweeps", sweeps},             {"sidebar", sidebars},
        {"folder-parts", folderParts},  {"folder-tree", folderTrees},
        {"folder-tree-drag", folderTreeDrags}};
    QScopedPointer<QWidget> scene(scenes.value(name)(ratio));
    scene->show();
    QApplication::setActiveWindow(scene.data());
    for (QWidget *child : scene->findChildren<QWidget *>()) {
        if (child->property("renderFocus").toBool())
            child->setFocus(Qt::TabFocusReason);
    }
    QVERIFY(QTest::qWaitForWindowExposed(scene.data(), zorTestCeiling(kZorTestWaitMs)));
    const QImage image = scene->grab().toImage();
    QVERIFY(!zw2IsBlank(image));
    QVERIFY(image.save(zw2ArtifactPath(QString::fromLatin1(QTest::currentDataTag()))));
}

ZW2_TEST_MAIN(TestInputRenders)
#include "test_zw2inputrenders.moc"
