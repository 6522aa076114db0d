#pragma once

// The custom screenshot window: the user fixes the size, the top-left
// position and the delay of a capture, picks or saves presets, and starts
// the capture. Standalone (no capture view) Start asks the command object
// for a capture through the registered starter; bound to a capture view it
// moves and resizes that view's selection through the view's public slots
// getShotScreenRect, setShotScreenRect and setShotRectRatio.

#include "custompresetdialog.h"
#include "customscreenshotsettings.h"
#include "customshotrectutils.h"
#include "presetshotrects.h"
#include "zw2basewidget.h"
#include "zw2basewindow.h"

#include <QPointer>

#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class ScreenshotParameters;
class ScreenshotPresetSelect;

namespace ZorWidget2 {
class PushButton;
class WindowTitleBar;
} // namespace ZorWidget2

// The command object's two capture starts, registered at start-up.
struct CustomScreenshotStarter
{
    // seconds, has position, x, y, has size, width, height, radius, ratio
    std::function<bool(double, bool, int, int, int, int, int, double, double)> delayScreenShot;
    // seconds, shot rectangle, shot size, ratio, anchor rectangle
    std::function<void(double, QRect, QSize, double, QRect)> delayScreenShotWithTips;
};

class CustomScreenshotContent : public ZorWidget2::BaseWidget
{
    Q_OBJECT
public:
    explicit CustomScreenshotContent(QWidget *parent = nullptr);

    ScreenshotParameters *parameters() const { return m_parameters; }
    ScreenshotPresetSelect *presetSelect() const { return m_presetSelect; }
    void setPresets(const QList<PresetShotRect> &presets, bool lastShotAreaOffered);
    void clearPresetSelection();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void updateTexts();
    void updateMetrics();
    void updateVerticalBudget(int height);
    void notifyPreferredSizeChanged();

Q_SIGNALS:
    void sigCancelRequested();
    void sigLastShotAreaRequested();
    void sigAddPresetRequested();
    void sigManagePresetsRequested();
    void sigPresetSelected(int index);
    void sigPreferredSizeChanged(const QSize &size);
    void sigStartRequested();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void onPixelRatioChanged() override;

private:
    QVBoxLayout *m_layout;
    QWidget *m_parametersRow;
    QWidget *m_footerRow;
    ScreenshotParameters *m_parameters;
    ScreenshotPresetSelect *m_presetSelect;
    ZorWidget2::PushButton *m_cancelButton;
    ZorWidget2::PushButton *m_startButton;
    QSize m_announcedSize{-1, -1};
};

class CustomScreenshot : public ZorWidget2::BaseWindow
{
    Q_OBJECT
public:
    // view: the capture view whose selection the window adjusts, also its
    // parent; null for the standalone window.
    explicit CustomScreenshot(QWidget *view = nullptr);
    ~CustomScreenshot() override;

    // Shows, raises and activates the standalone window, creating it when
    // there is none.
    static void popup();
    static CustomScreenshot *standaloneWindow();
    static void registerStarter(CustomScreenshotStarter starter);
    // The newest entry of the selection-area history (a serialised map of
    // named values), empty while the history is empty.
    static void registerLastShotAreaSource(std::function<QByteArray()> newestArea);

    CustomScreenshotContent *content() const { return m_content; }
    CustomPresetDialog *presetManager() const { return m_presetManager; }
    QList<PresetShotRect> presets() const { return m_presets; }

    void executeScreenshot();
    void showLastShotArea();
    void onAddPresetRequested();
    void onManagePresetsRequested();
    void onPresetSelected(int index);
    void onParametersChanged();
    void applyParameters(const PresetShotRect &parameters);
    void reloadPresets();
    PresetShotRect lastShotArea() const;
    void openPresetManager(const PresetShotRect *draft = nullptr);
    void scheduleResizeToContent();
    void resizeToContent();

protected:
    void changeEvent(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void retranslateWindow();
    void adjustViewSelection(const PresetShotRect &parameters);
    void startCapture(const PresetShotRect &parameters);

    QPointer<QWidget> m_view;
    ZorWidget2::WindowTitleBar *m_titleBar;
    CustomScreenshotContent *m_content;
    QPointer<CustomPresetDialog> m_presetManager;
    PresetShotRects m_store;
    QList<PresetShotRect> m_presets;
    bool m_applying = false;
    bool m_resizeScheduled = false;

    static QPointer<CustomScreenshot> sInstance;
};
