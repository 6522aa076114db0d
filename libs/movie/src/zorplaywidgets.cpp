#include "zorplaywidgets.h"

#include "zormovieconfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QColor kAccent(0x33, 0x88, 0xff);

QColor foreground(const QWidget *widget)
{
    return widget->palette().color(widget->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
}

void storeBool(const char *key, bool *field, bool value)
{
    *field = value;
    if (gZorMovieConfigIO)
        gZorMovieConfigIO->setBool(QLatin1String(key), value);
}

void storeInt(const char *key, int *field, int value)
{
    *field = value;
    if (gZorMovieConfigIO)
        gZorMovieConfigIO->setInt(QLatin1String(key), value);
}

QCheckBox *checkBox(const QString &text, bool on, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setChecked(on);
    return box;
}

QSpinBox *spinBox(int low, int high, int value, const QString &suffix, QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    spin->setRange(low, high);
    spin->setValue(value);
    spin->setSuffix(suffix);
    return spin;
}

} // namespace

// ---------------------------------------------------------------- play/pause

PlayPauseButton::PlayPauseButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Play/Pause"));
    connect(this, &QAbstractButton::clicked, this, [this] { emit sigPlay(!m_playing); });
}

void PlayPauseButton::setPlay(bool playing)
{
    m_playing = playing;
    update();
}

void PlayPauseButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? kAccent.lighter(115) : kAccent);
    painter.drawEllipse(box);
    painter.setBrush(Qt::white);
    const QPointF c = box.center();
    const double s = box.width() / 4.0;
    if (m_playing) {
        painter.drawRoundedRect(QRectF(c.x() - s * 0.8, c.y() - s, s * 0.55, 2 * s), 1, 1);
        painter.drawRoundedRect(QRectF(c.x() + s * 0.25, c.y() - s, s * 0.55, 2 * s), 1, 1);
    } else {
        QPainterPath triangle;
        triangle.moveTo(c.x() - s * 0.6, c.y() - s);
        triangle.lineTo(c.x() + s, c.y());
        triangle.lineTo(c.x() - s * 0.6, c.y() + s);
        triangle.closeSubpath();
        painter.drawPath(triangle);
    }
}

// ---------------------------------------------------------------- time

ZorPlayTimeLable::ZorPlayTimeLable(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("ZorPlayTimeLable"));
    refresh();
}

QString ZorPlayTimeLable::timeText(qint64 ms)
{
    const qint64 seconds = qMax<qint64>(0, ms) / 1000;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    if (seconds >= 3600)
        return two(seconds / 3600) + QLatin1Char(':') + two(seconds % 3600 / 60) + QLatin1Char(':') + two(seconds % 60);
    return two(seconds / 60) + QLatin1Char(':') + two(seconds % 60);
}

void ZorPlayTimeLable::setPlayTime(qint64 ms)
{
    m_playMs = ms;
    refresh();
}

void ZorPlayTimeLable::setDuration(qint64 ms)
{
    m_durationMs = ms;
    refresh();
}

void ZorPlayTimeLable::refresh()
{
    setText(timeText(m_playMs) + QStringLiteral(" / ") + timeText(m_durationMs));
}

// ---------------------------------------------------------------- speed

PlaySpeedLabel::PlaySpeedLabel(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PlaySpeedLabel"));
    setCursor(Qt::PointingHandCursor);
    setToolTip(tr("Playback speed"));
    setAlignment(Qt::AlignCenter);
    setMinimumWidth(40);
    setSpeed(1.0);
}

QList<double> PlaySpeedLabel::speeds()
{
    return {0.5, 1.0, 1.5, 2.0, 3.0};
}

void PlaySpeedLabel::setSpeed(double speed)
{
    m_speed = speed;
    setText(QString::number(speed, 'g', 3) + QLatin1Char('x'));
}

void PlaySpeedLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QList<double> all = speeds();
    double next = all.first();
    for (double s : all) {
        if (s > m_speed + 1e-6) {
            next = s;
            break;
        }
    }
    setSpeed(next);
    emit sigSpeedChanged(next);
}

// ---------------------------------------------------------------- progress bar

namespace {
constexpr int kHandleWidth = 8;
}

PlayProgressBar::PlayProgressBar(bool showRangeAnchors, QWidget *parent) : QWidget(parent), m_anchors(showRangeAnchors)
{
    setObjectName(QStringLiteral("PlayProgressBar"));
    setMinimumSize(200, 24);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
}

void PlayProgressBar::setDuration(qint64 ms)
{
    const bool fullRange = m_end == m_duration;
    m_duration = qMax<qint64>(0, ms);
    if (fullRange || m_end > m_duration)
        m_end = m_duration;
    m_start = qMin(m_start, m_end);
    update();
}

void PlayProgressBar::setPlayTime(qint64 ms)
{
    m_playTime = qBound<qint64>(0, ms, m_duration);
    update();
}

void PlayProgressBar::setPlayRange(qint64 start, qint64 end)
{
    m_start = qBound<qint64>(0, start, m_duration);
    m_end = qBound<qint64>(m_start, end, m_duration);
    update();
}

QRect PlayProgressBar::trackRect() const
{
    return QRect(kHandleWidth, height() / 2 - 3, qMax(1, width() - 2 * kHandleWidth), 6);
}

int PlayProgressBar::xOfTime(qint64 ms) const
{
    const QRect track = trackRect();
    if (m_duration <= 0)
        return track.left();
    return track.left() + int(double(ms) * track.width() / m_duration);
}

qint64 PlayProgressBar::timeAtX(int x) const
{
    const QRect track = trackRect();
    if (m_duration <= 0)
        return 0;
    return qBound<qint64>(0, qint64(double(x - track.left()) * m_duration / track.width()), m_duration);
}

void PlayProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRect track = trackRect();
    QColor groove = foreground(this);
    groove.setAlpha(60);
    painter.setPen(Qt::NoPen);
    painter.setBrush(groove);
    painter.drawRoundedRect(track, 3, 3);
    const int startX = xOfTime(m_start);
    const int endX = xOfTime(m_end);
    QColor range = kAccent;
    range.setAlpha(70);
    painter.setBrush(range);
    painter.drawRect(QRect(QPoint(startX, track.top()), QPoint(endX, track.bottom())));
    painter.setBrush(kAccent);
    const int playX = xOfTime(m_playTime);
    if (playX > startX)
        painter.drawRect(QRect(QPoint(startX, track.top()), QPoint(qMin(playX, endX), track.bottom())));
    if (m_anchors) {
        painter.setBrush(foreground(this));
        painter.drawRoundedRect(QRect(startX - kHandleWidth, 2, kHandleWidth, height() - 4), 2, 2);
        painter.drawRoundedRect(QRect(endX, 2, kHandleWidth, height() - 4), 2, 2);
    }
    painter.setBrush(Qt::white);
    painter.setPen(QPen(kAccent, 2));
    painter.drawEllipse(QPoint(playX, height() / 2), 6, 6);
}

void PlayProgressBar::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || m_duration <= 0)
        return;
    const int x = event->pos().x();
    if (m_anchors && x >= xOfTime(m_start) - kHandleWidth && x < xOfTime(m_start))
        m_drag = StartHandle;
    else if (m_anchors && x > xOfTime(m_end) && x <= xOfTime(m_end) + kHandleWidth)
        m_drag = EndHandle;
    else
        m_drag = PlayHead;
    if (m_drag != PlayHead)
        emit sigRangeAdjustStart(m_drag);
    dragTo(x);
}

void PlayProgressBar::mouseMoveEvent(QMouseEvent *event)
{
    if (m_drag != NoHandle)
        dragTo(event->pos().x());
}

void PlayProgressBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_drag == NoHandle)
        return;
    dragTo(event->pos().x());
    const Handle released = m_drag;
    m_drag = NoHandle;
    if (released != PlayHead)
        emit sigRangeAdjustEnd(released);
}

void PlayProgressBar::dragTo(int x)
{
    const qint64 t = timeAtX(x);
    switch (m_drag) {
    case StartHandle:
        m_start = qMin(t, m_end);
        emit sigPlayRangeChanged(int(m_start), int(m_end), StartHandle);
        break;
    case EndHandle:
        m_end = qMax(t, m_start);
        emit sigPlayRangeChanged(int(m_start), int(m_end), EndHandle);
        break;
    case PlayHead:
        m_playTime = qBound(m_start, t, m_end);
        emit sigPlayTimeChanged(int(m_playTime));
        break;
    case NoHandle:
        break;
    }
    update();
}

// ---------------------------------------------------------------- pop-up controls

ZorPlayPopupLabel::ZorPlayPopupLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::PointingHandCursor);
    setAlignment(Qt::AlignCenter);
    m_popup = new QFrame(this, Qt::Popup);
    m_popup->setObjectName(QStringLiteral("ZorPlayPopup"));
    m_popup->setFrameShape(QFrame::StyledPanel);
    new QFormLayout(m_popup);
}

void ZorPlayPopupLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_popup->adjustSize();
    m_popup->move(mapToGlobal(QPoint(0, height())));
    m_popup->show();
}

AudioCtrlWidget::AudioCtrlWidget(QWidget *parent) : ZorPlayPopupLabel(tr("Audio"), parent)
{
    setObjectName(QStringLiteral("AudioCtrlWidget"));
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    ZorMovieConfig &c = gZorMovieConfig;
    QSpinBox *system = spinBox(0, 500, c.systemAudioGain, QStringLiteral("%"), m_popup);
    QCheckBox *systemMuted = checkBox(tr("Mute"), c.systemAudioMuted, m_popup);
    QSpinBox *microphone = spinBox(0, 500, c.microphoneGain, QStringLiteral("%"), m_popup);
    QCheckBox *microphoneMuted = checkBox(tr("Mute"), c.microphoneMuted, m_popup);
    form->addRow(tr("System audio"), system);
    form->addRow(QString(), systemMuted);
    form->addRow(tr("Microphone"), microphone);
    form->addRow(QString(), microphoneMuted);
    m_systemRows = {system, systemMuted};
    m_microphoneRows = {microphone, microphoneMuted};
    connect(system, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        storeInt("ZorMovie.playback.audio.systemAudioGain", &gZorMovieConfig.systemAudioGain, v);
        emit sigConfigUpdated();
    });
    connect(systemMuted, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.playback.audio.systemAudioMuted", &gZorMovieConfig.systemAudioMuted, on);
        emit sigConfigUpdated();
    });
    connect(microphone, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        storeInt("ZorMovie.playback.audio.microphoneGain", &gZorMovieConfig.microphoneGain, v);
        emit sigConfigUpdated();
    });
    connect(microphoneMuted, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.playback.audio.microphoneMuted", &gZorMovieConfig.microphoneMuted, on);
        emit sigConfigUpdated();
    });
}

void AudioCtrlWidget::setTracks(bool systemAudio, bool microphone)
{
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    const auto show = [form](const QList<QWidget *> &rows, bool visible) {
        for (QWidget *field : rows) {
            field->setVisible(visible);
            if (QWidget *label = form->labelForField(field))
                label->setVisible(visible);
        }
    };
    show(m_systemRows, systemAudio);
    show(m_microphoneRows, microphone);
}

CursorCtrlWidget::CursorCtrlWidget(bool hasMouseRecord, bool hasMouseTrack, QWidget *parent)
    : ZorPlayPopupLabel(tr("Mouse"), parent)
{
    setObjectName(QStringLiteral("CursorCtrlWidget"));
    setEnabled(hasMouseRecord && hasMouseTrack);
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    QCheckBox *show = checkBox(tr("Show mouse"), gZorMovieConfig.showMouse, m_popup);
    QCheckBox *clicks = checkBox(tr("Show clicks"), gZorMovieConfig.mouseButtonMask != 0, m_popup);
    form->addRow(show);
    form->addRow(clicks);
    connect(show, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.playback.mouse.show", &gZorMovieConfig.showMouse, on);
        emit sigConfigUpdated();
    });
    connect(clicks, &QCheckBox::toggled, this, [this](bool on) {
        storeInt("ZorMovie.playback.mouse.buttonMask", &gZorMovieConfig.mouseButtonMask, on ? 7 : 0);
        emit sigConfigUpdated();
    });
}

KeyboardCtrlWidget::KeyboardCtrlWidget(QWidget *parent) : ZorPlayPopupLabel(tr("Keys"), parent)
{
    setObjectName(QStringLiteral("KeyboardCtrlWidget"));
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    ZorMovieConfig &c = gZorMovieConfig;
    QSpinBox *size = spinBox(8, 96, c.keyboardFontPixelSize, QStringLiteral(" px"), m_popup);
    QSpinBox *keep = spinBox(1, 30, c.keyboardKeepTime, QStringLiteral(" s"), m_popup);
    QSpinBox *history = spinBox(1, 10, c.keyboardMaxHistoryCount, QString(), m_popup);
    form->addRow(tr("Size"), size);
    form->addRow(tr("Keep"), keep);
    form->addRow(tr("History"), history);
    const auto bind = [this](QSpinBox *spin, const char *key, int *field) {
        connect(spin, qOverload<int>(&QSpinBox::valueChanged), this, [this, key, field](int v) {
            storeInt(key, field, v);
            emit sigConfigUpdated();
        });
    };
    bind(size, "ZorMovie.playback.keyboard.fontPixelSize", &c.keyboardFontPixelSize);
    bind(keep, "ZorMovie.playback.keyboard.keepTime", &c.keyboardKeepTime);
    bind(history, "ZorMovie.playback.keyboard.maxHistoryCount", &c.keyboardMaxHistoryCount);
}

ProgressCtrlWidget::ProgressCtrlWidget(QWidget *parent) : ZorPlayPopupLabel(tr("Progress"), parent)
{
    setObjectName(QStringLiteral("ProgressCtrlWidget"));
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    QCheckBox *show = checkBox(tr("Show progress"), gZorMovieConfig.showProgress, m_popup);
    auto *style = new QComboBox(m_popup);
    style->addItems({tr("Time"), tr("Bar")});
    style->setCurrentIndex(qBound(0, gZorMovieConfig.progressStyle, 1));
    form->addRow(show);
    form->addRow(tr("Style"), style);
    connect(show, &QCheckBox::toggled, this, [this](bool on) {
        storeBool("ZorMovie.playback.progress.show", &gZorMovieConfig.showProgress, on);
        emit sigConfigUpdated();
    });
    connect(style, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        storeInt("ZorMovie.playback.progress.style", &gZorMovieConfig.progressStyle, index);
        emit sigConfigUpdated();
    });
}

EncodeFormatLabel::EncodeFormatLabel(QWidget *parent) : ZorPlayPopupLabel(QString(), parent)
{
    setObjectName(QStringLiteral("EncodeFormatLabel"));
    auto *form = static_cast<QFormLayout *>(m_popup->layout());
    auto *formats = new QComboBox(m_popup);
    for (int format : {0, 1, 3})
        formats->addItem(ZorMovieFormatName(format), format);
    // Wide enough for the longest name: no name is elided.
    formats->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    formats->setMinimumWidth(formats->sizeHint().width());
    formats->setCurrentIndex(qMax(0, formats->findData(gZorMovieConfig.encodeFormat)));
    form->addRow(tr("Format"), formats);
    connect(formats, qOverload<int>(&QComboBox::currentIndexChanged), this, [this, formats](int index) {
        storeInt("ZorMovie.encode.format", &gZorMovieConfig.encodeFormat, formats->itemData(index).toInt());
        refresh();
        emit sigConfigUpdated();
    });
    refresh();
}

void EncodeFormatLabel::refresh()
{
    setText(ZorMovieFormatName(gZorMovieConfig.encodeFormat));
}

SaveQualityPanel::SaveQualityPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SaveQualityPanel"));
    auto *layout = new QVBoxLayout(this);
    const QStringList names{tr("Low"), tr("Medium"), tr("High")};
    for (int quality = 0; quality < names.size(); ++quality) {
        auto *button = new QPushButton(names[quality], this);
        button->setCheckable(true);
        button->setChecked(gZorMovieConfig.encodeQuality == quality);
        layout->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, quality] {
            storeInt("ZorMovie.encode.quality", &gZorMovieConfig.encodeQuality, quality);
            emit qualitySelected(quality);
        });
    }
}
