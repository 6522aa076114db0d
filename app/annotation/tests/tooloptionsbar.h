#pragma once

// A tool's option object on its own layer of a real bar, as the session
// builds it, with the store's writes and the object's change signals
// counted; and the store back at its defaults.

#include "actionsbar.h"
#include "annotationcanvas.h"
#include "confstorage.h"
#include "editactions.h"
#include "edititemmeta.h"
#include "zorsettings.h"
#include "zortesttime.h"

#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <memory>

inline QWheelEvent wheel(int delta)
{
    return QWheelEvent(QPointF(4, 4), QPointF(4, 4), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
}

// Every tool setting back to its default, as on a fresh store.
inline void freshStore()
{
    ConfStorage *store = ConfStorage::instance();
    for (const QString &key : store->mConfValues.keys()) {
        if (key.startsWith(QLatin1String("MarkBar.")))
            store->setToDefault(key, false);
    }
    gSet.markUseTheSameColorForAllTools = true;
}

// One tool's option object on its own layer of a real bar, counting the
// store's writes and the object's change signals.
struct OptionsOnBar
{
    explicit OptionsOnBar(const QString &tool, double ratio = 1,
                          std::function<EditActions *(QObject *)> create = {})
        : bar(ratio, ActionsBar::ActionsBarModeIndenpWindow)
    {
        ConfStorage::instance()->setClock([this] {
            ++writes;
            return QDateTime::fromSecsSinceEpoch(1700000000);
        });
        actions = create ? create(canvas.session)
                         : qobject_cast<EditActions *>(getEditItemMeta(tool)->createActions(canvas.session));
        layer = bar.addLayer();
        actions->setActionsBar(&bar, layer);
        updates = std::make_unique<QSignalSpy>(actions, &EditActions::sigConfigUpdated);
        actions->loadConfig();
    }
    ~OptionsOnBar()
    {
        delete actions;
        ConfStorage::instance()->setClock({});
    }
    template <typename T>
    T *find(const QString &name = QString()) const
    {
        return bar.getLayer(layer)->findChild<T *>(name);
    }
    template <typename T>
    QList<T *> findAll() const
    {
        return bar.getLayer(layer)->findChildren<T *>();
    }
    void showBar()
    {
        bar.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bar));
        // A pause: the wheel throttle lets the first step through only after its gap.
        zorTestPause(60);
    }
    void resetCounts()
    {
        writes = 0;
        updates->clear();
    }

    AnnotationCanvas canvas;
    ActionsBar bar;
    EditActions *actions = nullptr;
    int layer = 0;
    int writes = 0;
    std::unique_ptr<QSignalSpy> updates;
};
