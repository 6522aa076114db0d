#pragma once

// A view, scene and edit session as a host window sets them up, with mouse
// input sent to the view as the window system would.

#include "trigergraphiceditmanage.h"
#include "trigergraphicscene.h"

#include <QApplication>
#include <QGraphicsView>
#include <QMouseEvent>

struct AnnotationCanvas
{
    explicit AnnotationCanvas(TrigerGraphicEditManage::CanvasType type = TrigerGraphicEditManage::CanvasType::PinWindow,
                              std::function<bool()> focusTest = {})
    {
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(400, 300);
        scene = new TrigerGraphicScene(false, &view);
        scene->setSceneRect(0, 0, 400, 300);
        view.setScene(scene);
        session = new TrigerGraphicEditManage(QRectF(0, 0, 400, 300), &view, type, std::move(focusTest));
        scene->addItem(session);
        session->setOperateEnable(true);
        view.show();
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(scene, &activate);
    }
    ~AnnotationCanvas() { delete session; }

    void mouse(QEvent::Type type, const QPointF &pos, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, pos, view.viewport()->mapToGlobal(pos.toPoint()), button, buttons, modifiers);
        QApplication::sendEvent(view.viewport(), &event);
    }
    void drag(const QList<QPointF> &points, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton, modifiers);
        for (int i = 1; i < points.size(); ++i)
            mouse(QEvent::MouseMove, points.at(i), Qt::NoButton, Qt::LeftButton, modifiers);
        mouse(QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton, modifiers);
    }
    void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier, QEvent::Type type = QEvent::KeyPress)
    {
        QKeyEvent event(type, key, modifiers);
        QApplication::sendEvent(scene, &event);
    }

    QGraphicsView view;
    TrigerGraphicScene *scene = nullptr;
    TrigerGraphicEditManage *session = nullptr;
};
