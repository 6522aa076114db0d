#include "tutorialcontroller.h"

#include "mainapplication.h"
#include "tutorialanalytics.h"
#include "tutorialshortcuts.h"
#include "zorrectutils.h"
#include "zorshellslots.h"

#include "confstorage.h"
#include "zorbel.h"
#include "zorlocalstorage.h"
#include "zormetadataclass.h"
#include "zorscreenmanager.h"
#include "zorsettings.h"
#include "zortrack.h"
#include "zortutorialhost.h"
#include "zw2shortcutinput.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QLocale>
#include <QSysInfo>

namespace {

constexpr int kDesktopBarDisabled = 2;
constexpr int kDesktopBarFloatingBall = 0;

// Switches the desktop bar on or off through its display setting: off is
// "Disabled"; on from "Disabled" is the floating ball, any other mode stays.
// A temporary close is forgotten either way.
void setDesktopBarEnabled(bool enabled)
{
    LocalStorage.remove(QStringLiteral("ZorDesktopBar.CloseUntil"));
    const int current = gSet.systemDesktopToolBar;
    const int wanted = enabled ? (current == kDesktopBarDisabled ? kDesktopBarFloatingBall : current)
                               : kDesktopBarDisabled;
    if (wanted != current)
        ConfStorage::instance()->set<int>(QStringLiteral("System.DesktopToolBar"), wanted);
    if (shellSlots().refreshDesktopBar)
        shellSlots().refreshDesktopBar();
}

bool isDesktopBarEnabled()
{
    return gSet.systemDesktopToolBar != kDesktopBarDisabled;
}

} // namespace

TutorialController::TutorialController(QObject *parent)
    : QObject(parent)
{
    ZorTutorial::registerFeatureMetaType();
    connect(
        Zorbel::instance(), &Zorbel::sigFeatureUsed, this,
        [](int feature) { ZorTutorial::FeatureUsageTracker::instance()->onFeatureUsed(ZorTutorial::Feature(feature)); },
        Qt::QueuedConnection);
    ZorTutorial::registerShortcutCheckfunc(&TutorialShortcuts::Read);
    ZorTutorial::registerShortcutSetfunc(&TutorialShortcuts::Write);
    ZorTutorial::registerFloatingBallCallbacks(&isDesktopBarEnabled, [](bool enabled) {
        setDesktopBarEnabled(enabled);
        return isDesktopBarEnabled() == enabled;
    });
    ZorTutorial::registerStartupCallbacks([] { return gSet.systemRunAfterBoot; },
                                          [](bool enabled) {
                                              setSystemAutoRun(enabled);
                                              return gSet.systemRunAfterBoot == enabled;
                                          });
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

TutorialController::~TutorialController()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
    ZorTutorial::registerShortcutCheckfunc({});
    ZorTutorial::registerShortcutSetfunc({});
    ZorTutorial::registerFloatingBallCallbacks({}, {});
    ZorTutorial::registerStartupCallbacks({}, {});
    delete m_window.data();
    TutorialShortcuts::SetListening(false);
}

void TutorialController::connectToShell()
{
    shellSlots().createTutorial = [](QObject *parent) -> QObject * { return new TutorialController(parent); };
    shellSlots().showTutorialOnFirstRun = [] {
        if (!gMainApplication)
            return;
        if (auto *controller = qobject_cast<TutorialController *>(gMainApplication->tutorialController()))
            controller->show();
    };
}

void TutorialController::show()
{
    if (!m_window && !ZorTutorial::OnboardingWindow::isAvailable()) {
        qWarning("[TutorialController::show] The onboarding window is not available yet");
        return;
    }
    // Features used since the last time count as used in the lessons.
    ZorTutorial::FeatureUsageTracker::instance()->reload();
    if (!m_window) {
        createWindow();
        if (!m_window)
            return;
        // The capture's screens: a RandR monitor is a screen of its own.
        if (const ZorScreen screen = ZorScreenManager::instance()->screenAt(QCursor::pos(), false, true))
            m_window->move(TopLeftCentredIn(screen.availableGeometry(), m_window->size()));
    }
    m_window->showAndActivate();
}

void TutorialController::createWindow()
{
    m_window = ZorTutorial::OnboardingWindow::create();
    if (!m_window) {
        qWarning("[TutorialController::createWindow] The onboarding window could not be created");
        return;
    }
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    // Every lesson page's field: whichever listens holds the hot keys back.
    const QList<ZorWidget2::ShortcutInput *> inputs = m_window->findChildren<ZorWidget2::ShortcutInput *>();
    for (ZorWidget2::ShortcutInput *input : inputs)
        connect(input, &ZorWidget2::ShortcutInput::sigListeningChanged, this, &TutorialShortcuts::SetListening);
    // The hot keys come back even when the window goes while a field listens.
    connect(m_window, &QObject::destroyed, this, [] { TutorialShortcuts::SetListening(false); });
    TutorialAnalytics::create<ZorTutorial::ShortcutHint>(
        m_window.data(), analyticsBaseProperties(),
        [](const QString &name, const QJsonObject &properties) { ZorTrack::instance()->trackEvent(name, properties); });
}

ZorTutorial::Feature TutorialController::featureForShownObject(const QObject *object)
{
    if (object->inherits("PinWindow"))
        return ZorTutorial::PinToScreen;
    if (object->inherits("OcrConfirmedDialog"))
        return ZorTutorial::TextRecognition;
    if (object->inherits("ZorTableRecDialog"))
        return ZorTutorial::TableRecognition;
    if (object->inherits("ZorTranslateDialog"))
        return ZorTutorial::ImageTranslation;
    return ZorTutorial::NoFeature;
}

bool TutorialController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show) {
        const ZorTutorial::Feature feature = featureForShownObject(watched);
        if (feature != ZorTutorial::NoFeature)
            emit Zorbel::instance()->sigFeatureUsed(int(feature));
    }
    return QObject::eventFilter(watched, event);
}

QJsonObject TutorialController::analyticsBaseProperties()
{
    QString locale;
    if (QCoreApplication *app = QCoreApplication::instance())
        locale = app->property("AppLanguage").toString();
    return {{QStringLiteral("entry_point"), QStringLiteral("first_run")},
            {QStringLiteral("locale"), locale.isEmpty() ? QStringLiteral("unknown") : locale},
            {QStringLiteral("language_setting"), gSet.systemLanguage},
            {QStringLiteral("system_locale"), QLocale::system().name()},
            {QStringLiteral("platform"), QSysInfo::productType()},
            {QStringLiteral("region"), ZorMetaDataClass::instance()->region == QLatin1String("cn")
                                           ? QStringLiteral("cn")
                                           : QStringLiteral("global")}};
}
