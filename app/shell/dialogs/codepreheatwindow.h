#pragma once

// A throw-away window that runs the widget code once at start-up, so the
// first real window opens without that delay. It shows itself just outside
// the desktop and deletes itself 500 ms later.

#include <QMainWindow>

class CodePreheatWindow : public QMainWindow
{
public:
    static constexpr int kLifetimeMs = 500;

    explicit CodePreheatWindow(QWidget *parent = nullptr);
};
