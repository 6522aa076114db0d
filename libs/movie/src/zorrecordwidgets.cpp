#include "zorrecordwidgets.h"

#include "zormovieconfig.h"
#include "zormultitrackrecorder.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QToolButton>

namespace {

const QColor kRecordRed(0xe5, 0x39, 0x35);

void storeBool(const char *key, bool *field, bool value)
{
    *field = value;
    if (gZorMovieConfigIO)
        gZorMovieConfigIO->setBool(QLatin1String(key), value);
}

QColor foreground(const QWidget *widget)
{
    return widget->palette().color(widget->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
}

} // namespace

ZorRecordButton::ZorRecordButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] { emit sigRecordStateChanged(!m_recording); });
}

void ZorRecordButton::setRecording(bool recording)
{
    m_recording = recording;
    update();
}

void ZorRecordButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 2, -2, -2);
    const qreal side = qMin(r.width(), r.height());
    const QRectF ring(r.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    p.setPen(QPen(foreground(this), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(ring);
    p.setPen(Qt::NoPen);
    p.setBrush(kRecordRed);
    const qreal inner = side * (m_recording ? 0.36 : 0.56);
    const QRectF dot(ring.center() - QPointF(inner / 2, inner / 2), QSizeF(inner, inner));
    if (m_recording)
        p.drawRoundedRect(dot, 2, 2);
    else
        p.drawEllipse(dot);
}

ZorRecordPauseButton::ZorRecordPauseButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [this] {
        setPause(!m_paused);
        emit sigPauseStateChanged(m_paused);
    });
}

void ZorRecordPauseButton::setPause(bool paused)
{
    m_paused = paused;
    update();
}

void ZorRecordPauseButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(foreground(this));
    const QPointF c = QRectF(rect()).center();
    const qreal h = qMin(width(), height()) * 0.45;
    if (m_paused) {
        QPainterPath triangle;
        triangle.moveTo(c.x() - h * 0.4, c.y() - h / 2);
        triangle.lineTo(c.x() + h * 0.5, c.y());
        triangle.lineTo(c.x() - h * 0.4, c.y() + h / 2);
        triangle.closeSubpath();
        p.drawPath(triangle);
    } else {
        const qreal w = h * 0.28;
        p.drawRoundedRect(QRectF(c.x() - h * 0.35, c.y() - h / 2, w, h), 1, 1);
        p.drawRoundedRect(QRectF(c.x() + h * 0.35 - w, c.y() - h / 2, w, h), 1, 1);
    }
}

ZorRecordTimeLable::ZorRecordTimeLable(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    refresh();
}

QString ZorRecordTimeLable::timeText(qint64 ms)
{
    const qint64 s = qMax<qint64>(0, ms) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg(s / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}

void ZorRecordTimeLable::setIsRecording(bool recording)
{
    m_recording = recording;
    refresh();
}

void ZorRecordTimeLable::setRecordTime(qint64 ms)
{
    m_ms = ms;
    refresh();
}

void ZorRecordTimeLable::refresh()
{
    const QString dot = m_recording ? QStringLiteral("<span style=\"color:%1\">&#9679;</span> ").arg(kRecordRed.name())
                                    : QString();
    setText(dot + timeText(m_ms));
}

ZorRecordFpsLabel::ZorRecordFpsLabel(QWidget *parent) : QLabel(parent)
{
    setFps(gZorMovieConfig.fps);
}

void ZorRecordFpsLabel::setFps(int fps)
{
    setText(tr("%1 FPS").arg(fps));
}

RecordModePanel::RecordModePanel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    const QString names[2] = {tr("Multi-track"), tr("Quick")};
    for (int mode = 0; mode < 2; ++mode) {
        m_buttons[mode] = new QToolButton(this);
        m_buttons[mode]->setText(names[mode]);
        m_buttons[mode]->setCheckable(true);
        m_buttons[mode]->setAutoExclusive(true);
        layout->addWidget(m_buttons[mode]);
        connect(m_buttons[mode], &QToolButton::clicked, this, [this, mode] {
            m_mode = mode;
            emit sigRecordModeSelected(mode);
        });
    }
    setSelectedMode(gZorMovieConfig.recordMode);
}

void RecordModePanel::setSelectedMode(int mode)
{
    m_mode = mode == 1 ? 1 : 0;
    m_buttons[m_mode]->setChecked(true);
}

RecordAudioCtrlWidget::RecordAudioCtrlWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_systemAudio = new QCheckBox(tr("System audio"), this);
    m_microphone = new QCheckBox(tr("Microphone"), this);
    m_systemAudio->setChecked(gZorMovieConfig.recordSystemAudio);
    m_microphone->setChecked(gZorMovieConfig.recordMicrophone);
    layout->addWidget(m_systemAudio);
    layout->addWidget(m_microphone);
    connect(m_systemAudio, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.record.systemAudio", &gZorMovieConfig.recordSystemAudio, on);
        emit sigConfigUpdated();
    });
    connect(m_microphone, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.record.microphone", &gZorMovieConfig.recordMicrophone, on);
        emit sigConfigUpdated();
    });
}

void RecordAudioCtrlWidget::markMicrophoneUnavailable()
{
    const QSignalBlocker blocker(m_microphone);
    m_microphone->setChecked(false);
    storeBool("ZorMovie.record.microphone", &gZorMovieConfig.recordMicrophone, false);
}

void RecordAudioCtrlWidget::setAudioOptionsEnabled(bool enabled)
{
    m_systemAudio->setEnabled(enabled);
    m_microphone->setEnabled(enabled);
}

KeyboardMouseCtrlLabel::KeyboardMouseCtrlLabel(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_keyboard = new QCheckBox(tr("Keys"), this);
    m_mouse = new QCheckBox(tr("Mouse"), this);
    m_keyboard->setChecked(gZorMovieConfig.recordKeyboard);
    m_keyboard->setToolTip(tr("Recorded keys are stored with the recording, passwords too"));
    m_mouse->setChecked(gZorMovieConfig.recordMouse);
    layout->addWidget(m_keyboard);
    layout->addWidget(m_mouse);
    connect(m_keyboard, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.record.keyboard", &gZorMovieConfig.recordKeyboard, on);
        apply();
    });
    connect(m_mouse, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.record.mouse", &gZorMovieConfig.recordMouse, on);
        apply();
    });
}

void KeyboardMouseCtrlLabel::setRecorder(ZorMultiTrackRecorder *recorder)
{
    m_recorder = recorder;
}

// A recorder that has not started yet takes the switches with it.
void KeyboardMouseCtrlLabel::apply()
{
    if (m_recorder && !m_recorder->isRecording()) {
        RecordConfig config = m_recorder->recordConfig();
        config.recordKeyboard = gZorMovieConfig.recordKeyboard;
        config.recordMouse = gZorMovieConfig.recordMouse;
        m_recorder->setRecordConfig(config);
    }
    emit sigConfigUpdated();
}

CameraCtrlWidget::CameraCtrlWidget(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_enabled = new QCheckBox(tr("Camera"), this);
    m_enabled->setChecked(gZorMovieConfig.cameraEnabled);
    m_size = new QSpinBox(this);
    m_size->setRange(60, 480);
    m_size->setSuffix(QStringLiteral(" px"));
    m_size->setValue(gZorMovieConfig.camera[0].size);
    m_note = new QLabel(this);
    m_note->hide();
    layout->addWidget(m_enabled);
    layout->addWidget(m_size);
    layout->addWidget(m_note);
    connect(m_enabled, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.record.camera.enabled", &gZorMovieConfig.cameraEnabled, on);
        if (on)
            m_note->hide();
        emit sigConfigUpdated();
    });
    connect(m_size, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int size) {
        gZorMovieConfig.camera[0].size = size;
        if (gZorMovieConfigIO)
            gZorMovieConfigIO->setInt(QStringLiteral("ZorMovie.record.camera.size"), size);
        emit sigApplyConfigOnly();
    });
}

void CameraCtrlWidget::setCameraSizeLimit(int limit)
{
    m_size->setMaximum(qMax(m_size->minimum(), limit));
}

int CameraCtrlWidget::cameraSizeLimit() const
{
    return m_size->maximum();
}

void CameraCtrlWidget::markCameraUnavailable()
{
    const QSignalBlocker blocker(m_enabled);
    m_enabled->setChecked(false);
    storeBool("ZorMovie.record.camera.enabled", &gZorMovieConfig.cameraEnabled, false);
    m_note->setText(tr("Camera unavailable"));
    m_note->show();
}
