#pragma once

// A small desktop for the finder tests: windows and their element trees.
#include "fakeaxtree.h"
#include "uielementfinder.h"

struct FinderScene
{
    std::shared_ptr<FakeAxTree> tree = std::make_shared<FakeAxTree>();
    QList<WinRect> windows;

    FinderScene()
    {
        windows << WinRect{3, 50, "Floating", "Tool", QRect(350, 250, 100, 100)}
                << WinRect{0, 10, "Editor", "Other", QRect(0, 0, 400, 300)}
                << WinRect{3, 20, "Palette", "Other2", QRect(500, 0, 100, 100)};
        FakeNodePtr app = tree->application(10);
        FakeNodePtr win = tree->node("win", "AXWindow", QRect(0, 0, 400, 300), app);
        FakeNodePtr group = tree->node("group", "AXGroup", QRect(0, 0, 400, 300), win);
        tree->node("b1", "AXButton", QRect(10, 10, 50, 20), group);
        tree->node("b2", "AXButton", QRect(100, 100, 50, 20), win);
        FakeNodePtr scroll = tree->node("scroll", "AXScrollArea", QRect(200, 150, 300, 100), win);
        tree->node("text", "AXStaticText", QRect(210, 160, 20, 10), scroll);
        FakeNodePtr app2 = tree->application(20);
        FakeNodePtr palette = tree->node("palette", "AXWindow", QRect(500, 0, 100, 100), app2);
        tree->node("swatch", "AXButton", QRect(510, 10, 20, 20), palette);
    }

    std::unique_ptr<UiElementFinder> finder(UiElementFinderParams params = UiElementFinderParams()) const
    {
        const QList<WinRect> list = windows;
        return std::make_unique<UiElementFinder>(params, tree, [list](QVector<quint64>) { return list; });
    }
};
