#pragma once

// Tells the user which permissions a feature needs, one card per missing
// permission with a Settings button, checks again when the user comes back
// and accepts itself once every requested permission is granted. Missing
// permissions the feature did not ask for are listed below a divider.

#include "zordialog.h"
#include "zorwidget_export.h"

#include <QElapsedTimer>
#include <QList>
#include <QMap>

#include <functional>

class FloatPanel;
class QLabel;
class QScrollArea;
class QVBoxLayout;

class ZORWIDGET_EXPORT ZorPermissionDialog : public ZorDialog
{
    Q_OBJECT
public:
    enum PermissionType { ScreenRecording = 2, Accessibility = 3, Microphone = 4, Camera = 5 };

    struct PermissionItem
    {
        PermissionType type;
        QChar glyph;
        QString title;
        QString description;
    };

    // Where statuses, the clock and the capture guard come from; tests
    // replace them. The status function takes the kind and whether it may
    // prompt, and answers 3 for granted.
    struct Sources
    {
        std::function<int(int, bool)> status;
        std::function<qint64()> clock;
        std::function<bool()> guardAvailable;
        // Opens the desktop's settings for the kind; false when there are
        // none. Empty: the platform's.
        std::function<bool(int)> openSettings;
    };
    static void setSources(const Sources &sources);
    static void resetSources();

    ZorPermissionDialog(const QList<PermissionType> &types, const QString &featureName, QWidget *parent = nullptr);
    ~ZorPermissionDialog() override;

    void setHideWhenOpeningSystemSettings(bool hide) { m_hideWhenOpeningSettings = hide; }

    static QList<PermissionType> BuildOrderedPermissionTypes(const QList<PermissionType> &types);
    static QList<PermissionItem> BuildPermissionItems(const QList<PermissionType> &types, const QString &featureName);
    static int checkPermissionStatus(PermissionType type);
    static int checkPermissionStatusWithDialog(const QList<PermissionType> &types, const QString &featureName,
                                               QWidget *parent = nullptr);

    QString firstUnauthorizedPermissionName() const;
    void onRecheckPermissions();
    void refreshPermissionContent();
    void openPermissionSetting(PermissionType type);

    const QList<PermissionItem> &items() const { return m_items; }
    QList<PermissionType> shownPendingTypes() const { return m_shownPendingTypes; }
    QVBoxLayout *cardsLayout() const { return m_cardsLayout; }
    QLabel *tipsLabel() const { return m_tipsLabel; }
    QLabel *pathPermissionLabel() const { return m_pathPermissionLabel; }
    QLabel *settingsHintLabel() const { return m_settingsHint; }
    // Where to look for the permission's settings when the desktop has no
    // settings program.
    static QString settingsHint(PermissionType type);
    static QString pictureSuffix(double ratio);

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *createLeftPanel();
    QWidget *createRightPanel();
    void setupHelpPanel(QLabel *link);
    void applyHelpPanelStyle();
    QWidget *createPermissionCard(const PermissionItem &item);
    QWidget *createOtherPermissionsDivider();
    void fitHeightToCards();
    void onApplicationStateChanged(Qt::ApplicationState state);
    // Sizes are designed at ratio 1 and grow with the screen's ratio.
    int s(int n) const { return qRound(n * m_ratio); }

    QList<PermissionItem> m_items;
    QList<PermissionType> m_requestedTypes;
    QList<PermissionType> m_shownPendingTypes;
    QMap<PermissionType, int> m_statusCache;
    qint64 m_lastRecheck = -1;
    QString m_featureName;
    double m_ratio = 1.0;
    FloatPanel *m_helpPanel = nullptr;
    QVBoxLayout *m_cardsLayout = nullptr;
    QScrollArea *m_cardsScroll = nullptr;
    QLabel *m_tipsLabel = nullptr;
    QLabel *m_pathPermissionLabel = nullptr;
    QLabel *m_settingsHint = nullptr;
    bool m_rechecking = false;
    bool m_settingsOpened = false;
    bool m_hideWhenOpeningSettings = false;
    bool m_autoDialogTopmostBefore = false;
};
