#include "saveinputs.h"

#include "zordialog.h"
#include "zordialogutils.h"
#include "zoriconbutton.h"
#include "zorlocalstorage.h"
#include "zormsgbox.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QResizeEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

const QString kInvalidChars = QStringLiteral("/");

QString withoutInvalidChars(QString text)
{
    for (const QChar c : kInvalidChars)
        text.remove(c);
    return text;
}

QString normalizedSupportedExtension(const QString &extension)
{
    const QString upper = extension.trimmed().toUpper();
    return ZorImageNameInput::supportedFormats().contains(upper) ? upper : QString();
}

QLabel *hintLabel(QWidget *parent, QLayout *layout)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QStringLiteral("fileNameHintLabel"));
    label->setWordWrap(true);
    label->hide();
    layout->addWidget(label);
    return label;
}

} // namespace

ZorImageNameInput::ZorImageNameInput(bool hasTransparency, QWidget *parent)
    : QWidget(parent), m_hasTransparency(hasTransparency)
{
    setObjectName(QStringLiteral("fileNameBlock"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("fileNameLineEdit"));
    m_edit->setPlaceholderText(tr("File name"));
    m_formats = new QComboBox(this);
    m_formats->setObjectName(QStringLiteral("fileFormatComboBox"));
    for (const QString &format : supportedFormats())
        m_formats->addItem(QLatin1Char('.') + format, format);
    row->addWidget(m_edit, 1);
    row->addWidget(m_formats, 0);
    layout->addLayout(row);
    m_transparencyHint = hintLabel(this, layout);
    m_overwriteHint = hintLabel(this, layout);
    m_invalidHint = hintLabel(this, layout);
    m_invalidHint->setText(tr("A file name can't contain the following character: %1").arg(kInvalidChars));
    m_hintTimer = new QTimer(this);
    m_hintTimer->setSingleShot(true);
    connect(m_hintTimer, &QTimer::timeout, m_invalidHint, &QWidget::hide);
    m_edit->installEventFilter(this);
    connect(m_edit, &QLineEdit::textChanged, this, &ZorImageNameInput::onFileNameChanged);
    connect(m_formats, QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this] {
        updateHintLabel();
        emit formatChanged(imageFormat());
    });
    updateHintLabel();
}

QStringList ZorImageNameInput::supportedFormats()
{
    return {QStringLiteral("WEBP"), QStringLiteral("PNG"), QStringLiteral("JPG"),
            QStringLiteral("BMP"),  QStringLiteral("AVIF"), QStringLiteral("PDF")};
}

void ZorImageNameInput::setHasTransparency(bool hasTransparency)
{
    if (hasTransparency == m_hasTransparency)
        return;
    m_hasTransparency = hasTransparency;
    updateHintLabel();
}

void ZorImageNameInput::focusFileNameEdit()
{
    m_edit->setFocus();
    m_edit->selectAll();
}

void ZorImageNameInput::setFileName(const QString &name)
{
    m_edit->setText(name);
}

QString ZorImageNameInput::fileName() const
{
    return m_edit->text();
}

void ZorImageNameInput::setImageFormat(const QString &format)
{
    const int index = m_formats->findData(format.toUpper());
    if (index >= 0)
        m_formats->setCurrentIndex(index);
}

QString ZorImageNameInput::imageFormat() const
{
    return m_formats->currentText().mid(1);
}

QString ZorImageNameInput::fullFileName() const
{
    const QString name = fileName();
    return name.isEmpty() ? QString() : name + QLatin1Char('.') + imageFormat().toLower();
}

void ZorImageNameInput::setSaveDirectory(const QString &dir)
{
    m_saveDirectory = dir;
    updateHintLabel();
}

bool ZorImageNameInput::fileExists() const
{
    return !m_saveDirectory.isEmpty() && !fileName().isEmpty()
           && QFileInfo::exists(QDir(m_saveDirectory).filePath(fullFileName()));
}

bool ZorImageNameInput::currentFormatSupportsTransparency() const
{
    const QString format = imageFormat().toUpper();
    return format == QLatin1String("PNG") || format == QLatin1String("WEBP") || format == QLatin1String("AVIF");
}

void ZorImageNameInput::applyPathInput(const QString &path)
{
    if (path.trimmed().isEmpty() || m_updating)
        return;
    m_updating = true;
    processPathInput(path);
    m_updating = false;
}

void ZorImageNameInput::setEditText(const QString &text)
{
    const bool was = m_updating;
    m_updating = true;
    m_edit->setText(text);
    m_updating = was;
}

void ZorImageNameInput::onFileNameChanged()
{
    if (m_updating)
        return;
    QString text = m_edit->text();
    if (text.contains(QLatin1Char('"'))) {
        text.remove(QLatin1Char('"'));
        setEditText(text);
    }
    if (text.contains(QLatin1Char('/'))) {
        m_updating = true;
        processPathInput(text);
        m_updating = false;
        return;
    }
    const QString cleaned = withoutInvalidChars(text);
    if (cleaned != text) {
        showInvalidCharHint();
        setEditText(cleaned);
    }
    text = m_edit->text();
    const int dot = text.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QString extension = text.mid(dot + 1).toUpper();
        if (supportedFormats().contains(extension)) {
            m_updating = true;
            handleDetectedExtension(text.left(dot), extension);
            m_updating = false;
        }
    }
    updateHintLabel();
    emit fileNameChanged(fullFileName());
}

void ZorImageNameInput::processPathInput(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    QString name = info.fileName();
    const QString cleaned = withoutInvalidChars(name);
    if (cleaned != name) {
        showInvalidCharHint();
        name = cleaned;
    }
    if (!folder.isEmpty()) {
        if (QFileInfo(folder).isDir()) {
            emit sigSaveDirectoryOverridden(folder);
        } else if (!LocalStorage.get(QStringLiteral("SaveDialog.FileName.InvalidPathDontWarn"), false).toBool()) {
            ZorMsgBox box(window());
            box.setTitle(tr("Path Not Found"));
            box.setMessage(tr("%1\nThe path does not exist. Please check the path and try again.").arg(path));
            box.setButton(ZorMsgBox::Confirm, tr("OK"), ZorMsgBox::Main);
            box.setNotAskAgainVisible(true);
            box.setNotAskAgainText(tr("Don't show again"));
            box.exec();
            if (box.isNotAskAgainChecked())
                LocalStorage.set(QStringLiteral("SaveDialog.FileName.InvalidPathDontWarn"), true);
        }
    }
    applyPathFileName(name);
    updateHintLabel();
    emit fileNameChanged(fullFileName());
}

void ZorImageNameInput::applyPathFileName(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const bool split = dot > 0 && dot < name.size() - 1;
    const QString base = split ? name.left(dot) : name;
    const QString extension = normalizedSupportedExtension(split ? name.mid(dot + 1) : QString());
    if (!extension.isEmpty())
        handleDetectedExtension(base, extension);
    else
        setEditText(base);
}

void ZorImageNameInput::handleDetectedExtension(const QString &base, const QString &extension)
{
    setEditText(base);
    if (extension != imageFormat().toUpper())
        setImageFormat(extension);
}

void ZorImageNameInput::showInvalidCharHint()
{
    m_invalidHint->show();
    m_hintTimer->start(3000);
}

void ZorImageNameInput::updateHintLabel()
{
    m_transparencyHint->setText(tr("%1 format does not support transparent background").arg(imageFormat()));
    m_transparencyHint->setVisible(m_hasTransparency && !currentFormatSupportsTransparency());
    m_overwriteHint->setText(tr("Will overwrite existing file"));
    m_overwriteHint->setVisible(fileExists());
}

bool ZorImageNameInput::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier
                                                 | Qt::MetaModifier));
        if (plain && m_edit->hasSelectedText() && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
            const int start = m_edit->selectionStart();
            const int end = start + m_edit->selectedText().size();
            m_edit->deselect();
            m_edit->setCursorPosition(key->key() == Qt::Key_Left ? start : end);
            return true;
        }
        if (!key->text().isEmpty() && kInvalidChars.contains(key->text().at(0))) {
            showInvalidCharHint();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ZorEditSavePath::ZorEditSavePath(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("savePathEditWidget"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("savePathLineEdit"));
    m_edit->setPlaceholderText(tr("Save path"));
    m_edit->setReadOnly(true);
    m_edit->installEventFilter(this);
    m_change = new QPushButton(tr("Change"), this);
    m_change->setObjectName(QStringLiteral("savePathChangeButton"));
    m_change->setProperty("NoWindowDrag", true);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_change);
    connect(m_change, &QPushButton::clicked, this, &ZorEditSavePath::onChangeButtonClicked);
    connect(m_edit, &QLineEdit::textChanged, this, &ZorEditSavePath::pathChanged);
}

QString ZorEditSavePath::savePath() const
{
    return m_edit->text();
}

void ZorEditSavePath::setSavePath(const QString &path)
{
    QString native = path;
    native.replace(QLatin1Char('\\'), QLatin1Char('/'));
    m_edit->setText(QDir::toNativeSeparators(native));
}

void ZorEditSavePath::setPlaceholderText(const QString &text)
{
    m_edit->setPlaceholderText(text);
}

void ZorEditSavePath::onChangeButtonClicked()
{
    emit changeButtonClicked();
    QString start = savePath();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QFileInfo startInfo(start);
    if (m_mode == SelectDirectory) {
        const QString folder = GetExistingDirectoryByDialog(
            this, tr("Select Folder"), startInfo.isFile() ? startInfo.absolutePath() : start);
        if (!folder.isEmpty())
            setSavePath(folder);
    } else {
        if (!m_suggestedName.isEmpty())
            start = QDir(startInfo.isFile() ? startInfo.absolutePath() : start).filePath(m_suggestedName);
        const QString chosen = GetSaveFileNameByDialog(this, tr("Select Save Location"), start, tr("All Files (*)"),
                                                       nullptr, QFileDialog::DontConfirmOverwrite);
        if (!chosen.isEmpty()) {
            const QFileInfo info(chosen);
            if (info.isDir()) {
                setSavePath(info.absoluteFilePath());
            } else {
                setSavePath(info.absolutePath());
                emit sigFilePathSelected(info.absoluteFilePath());
            }
        }
    }
    emit changeDialogClosed();
}

bool ZorEditSavePath::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && event->type() == QEvent::MouseButtonPress) {
        onChangeButtonClicked();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

namespace {

// The ratio of the dialog the widget is made in, else 1.
double dialogPixelRatio(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget())
        if (const auto *dialog = qobject_cast<const ZorDialog *>(w))
            return dialog->currentPixelRatio();
    return 1.0;
}

} // namespace

ZorValueInputWithLabel::ZorValueInputWithLabel(const QString &labelText, QWidget *parent)
    : QWidget(parent)
    , m_spin(new QSpinBox(this))
    , m_label(new QLabel(labelText, this))
    , m_labelText(labelText)
    , m_pixelRatio(dialogPixelRatio(parent))
{
    setAutoFillBackground(true);
    setAttribute(Qt::WA_StyledBackground);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spin->setRange(1, 99999);
    m_spin->setValue(100);
    m_spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_spin->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_spin->setFrame(false);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    setProperty("focused", false);
    setMinimumWidth(int(90 * m_pixelRatio));
    setFixedHeight(int(32 * m_pixelRatio));
    m_spin->installEventFilter(this);
    connect(m_spin, QOverload<int>::of(&QSpinBox::valueChanged), this, &ZorValueInputWithLabel::valueChanged);
}

void ZorValueInputWithLabel::setValue(int value)
{
    m_spin->setValue(value);
}

int ZorValueInputWithLabel::value() const
{
    return m_spin->value();
}

void ZorValueInputWithLabel::setMinimum(int minimum)
{
    m_spin->setMinimum(minimum);
}

void ZorValueInputWithLabel::setMaximum(int maximum)
{
    m_spin->setMaximum(maximum);
}

void ZorValueInputWithLabel::setRange(int minimum, int maximum)
{
    m_spin->setRange(minimum, maximum);
}

void ZorValueInputWithLabel::setLabelText(const QString &text)
{
    m_labelText = text;
    m_label->setText(text);
    QResizeEvent event(size(), size());
    resizeEvent(&event);
}

void ZorValueInputWithLabel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    int reserve = 0;
    if (m_labelText.isEmpty()) {
        m_label->hide();
    } else {
        m_label->show();
        reserve = int(12 * m_pixelRatio + m_label->fontMetrics().horizontalAdvance(m_labelText));
    }
    m_spin->setGeometry(0, 0, width() - reserve, height());
    updateLabelPosition();
}

void ZorValueInputWithLabel::updateLabelPosition()
{
    if (m_labelText.isEmpty())
        return;
    const int advance = m_label->fontMetrics().horizontalAdvance(m_labelText);
    m_label->setGeometry(width() - advance - 8, 0, advance + 8, height());
    m_label->raise();
}

bool ZorValueInputWithLabel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_spin && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setProperty("focused", event->type() == QEvent::FocusIn);
        style()->unpolish(this);
        style()->polish(this);
        update();
    }
    return QWidget::eventFilter(watched, event);
}

ZorDragAdjustLabel::ZorDragAdjustLabel(const QString &text, QWidget *parent) : QLabel(text, parent)
{
    setCursor(Qt::SizeHorCursor);
    // The dialog moves when the user drags a plain part of it; this label is
    // a control.
    setProperty("NoWindowDrag", true);
}

void ZorDragAdjustLabel::setPixelsPerStep(int pixels)
{
    if (pixels > 0)
        m_pixelsPerStep = pixels;
}

void ZorDragAdjustLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_input) {
        QLabel::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    const QPoint at = event->globalPos();
    m_pressX = at.x();
    m_pressY = at.y();
    m_startValue = m_input->value();
    event->accept();
}

void ZorDragAdjustLabel::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !m_input) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Truncated toward zero: a pixel either way of the press changes nothing.
    const qint64 steps = (qint64(event->globalPos().x()) - m_pressX) / m_pixelsPerStep;
    m_input->setValue(int(qBound<qint64>(INT_MIN, m_startValue + steps, INT_MAX)));
    event->accept();
}

void ZorDragAdjustLabel::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_dragging) {
        QLabel::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    event->accept();
}

void ZorDragAdjustLabel::enterEvent(QEvent *event)
{
    setCursor(Qt::SizeHorCursor);
    QLabel::enterEvent(event);
}

void ZorDragAdjustLabel::leaveEvent(QEvent *event)
{
    if (!m_dragging)
        setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

ZorImageSizeMode::ZorImageSizeMode(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sizeInputRow"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(int(8 * dialogPixelRatio(parent)));
    auto addInput = [this, layout](const QString &name, const QString &labelName, ZorDragAdjustLabel **label) {
        auto *input = new ZorValueInputWithLabel(QString(), this);
        input->setObjectName(name);
        *label = new ZorDragAdjustLabel(QString(), this);
        (*label)->setObjectName(labelName);
        (*label)->setValueInput(input);
        layout->addWidget(input, 1, Qt::AlignVCenter);
        layout->addWidget(*label, 0, Qt::AlignVCenter);
        return input;
    };
    m_width = addInput(QStringLiteral("widthValueInput"), QStringLiteral("widthSuffixLabel"), &m_widthLabel);
    m_lock = new ZorIconButton(this);
    m_lock->setObjectName(QStringLiteral("sizeLockButton"));
    m_lock->setIconSize(16);
    m_lock->setProperty("NoWindowDrag", true);
    m_lock->setCheckable(true);
    m_lock->setToolTip(tr("Lock aspect ratio"));
    layout->addWidget(m_lock, 0, Qt::AlignVCenter);
    m_height = addInput(QStringLiteral("heightValueInput"), QStringLiteral("heightSuffixLabel"), &m_heightLabel);
    m_restore = new ZorIconButton(this);
    m_restore->setObjectName(QStringLiteral("sizeRestoreButton"));
    m_restore->setIconSize(16);
    m_restore->setIconChar(QChar(0xE694));
    m_restore->setProperty("NoWindowDrag", true);
    m_restore->setToolTip(tr("Restore original size"));
    layout->addWidget(m_restore, 0, Qt::AlignVCenter);
    connect(m_width, &ZorValueInputWithLabel::valueChanged, this, [this] { onValueChanged(true); });
    connect(m_height, &ZorValueInputWithLabel::valueChanged, this, [this] { onValueChanged(false); });
    connect(m_lock, &QAbstractButton::clicked, this, [this] { setAspectRatioLocked(!m_locked); });
    connect(m_restore, &QAbstractButton::clicked, this, &ZorImageSizeMode::restoreOriginalSize);
    updateRanges();
    updateButtons();
}

void ZorImageSizeMode::setOriginalSize(int width, int height)
{
    m_originalWidth = width;
    m_originalHeight = height;
    if (height > 0)
        m_aspect = double(width) / height;
    updateRanges();
    restoreOriginalSize();
}

void ZorImageSizeMode::restoreOriginalSize()
{
    m_updating = true;
    m_width->setValue(m_percentage ? 100 : m_originalWidth);
    m_height->setValue(m_percentage ? 100 : m_originalHeight);
    m_updating = false;
    updateButtons();
    emit sizeChanged(actualWidth(), actualHeight());
}

void ZorImageSizeMode::setWidth(int width)
{
    if (!m_updating)
        m_width->setValue(width);
}

void ZorImageSizeMode::setHeight(int height)
{
    if (!m_updating)
        m_height->setValue(height);
}

int ZorImageSizeMode::width() const
{
    return m_width->value();
}

int ZorImageSizeMode::height() const
{
    return m_height->value();
}

int ZorImageSizeMode::toPixels(int value, int original) const
{
    // Before the image's size is known a percentage means nothing: report
    // at least one pixel, never zero.
    if (!m_percentage)
        return value;
    return std::max(1, int(std::lround(double(original) * value / 100.0)));
}

int ZorImageSizeMode::actualWidth() const
{
    return toPixels(m_width->value(), m_originalWidth);
}

int ZorImageSizeMode::actualHeight() const
{
    return toPixels(m_height->value(), m_originalHeight);
}

void ZorImageSizeMode::setPercentageMode(bool percentage)
{
    if (percentage == m_percentage)
        return;
    const int w = m_width->value();
    const int h = m_height->value();
    m_percentage = percentage;
    m_updating = true;
    updateRanges();
    if (percentage) {
        m_width->setValue(m_originalWidth > 0 ? int(std::lround(w * 100.0 / m_originalWidth)) : 100);
        m_height->setValue(m_originalHeight > 0 ? int(std::lround(h * 100.0 / m_originalHeight)) : 100);
    } else {
        m_width->setValue(int(std::lround(double(w) * m_originalWidth / 100.0)));
        m_height->setValue(int(std::lround(double(h) * m_originalHeight / 100.0)));
    }
    m_updating = false;
    updateButtons();
    emit modeChanged(percentage);
}

void ZorImageSizeMode::setAspectRatioLocked(bool locked)
{
    if (locked == m_locked)
        return;
    m_locked = locked;
    if (locked && actualHeight() > 0)
        m_aspect = double(actualWidth()) / actualHeight();
    updateButtons();
    emit aspectRatioLockedChanged(locked);
}

bool ZorImageSizeMode::isRestoreEnabled() const
{
    return m_restore->isEnabled();
}

void ZorImageSizeMode::onValueChanged(bool widthEdited)
{
    if (m_updating)
        return;
    if (m_locked && m_aspect > 0) {
        m_updating = true;
        if (widthEdited)
            m_height->setValue(m_percentage ? m_width->value() : int(std::lround(m_width->value() / m_aspect)));
        else
            m_width->setValue(m_percentage ? m_height->value() : int(std::lround(m_height->value() * m_aspect)));
        m_updating = false;
    }
    updateButtons();
    if (widthEdited)
        emit widthChanged(actualWidth());
    else
        emit heightChanged(actualHeight());
    emit sizeChanged(actualWidth(), actualHeight());
}

void ZorImageSizeMode::updateRanges()
{
    const int maximum = m_percentage ? 1000 : 99999;
    m_width->setRange(1, maximum);
    m_height->setRange(1, maximum);
    m_widthLabel->setText(m_percentage ? QStringLiteral("%") : QStringLiteral("W"));
    m_heightLabel->setText(m_percentage ? QStringLiteral("%") : QStringLiteral("H"));
}

void ZorImageSizeMode::updateButtons()
{
    const bool original = m_percentage ? m_width->value() == 100 && m_height->value() == 100
                                       : m_width->value() == m_originalWidth && m_height->value() == m_originalHeight;
    m_restore->setEnabled(!original);
    m_lock->setChecked(m_locked);
    m_lock->setIconChar(m_locked ? QChar(0xE67E) : QChar(0xE6B7));
}

ZorImageQualityControl::ZorImageQualityControl(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("qualityBlock"));
    setAttribute(Qt::WA_StyledBackground);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *title = new QHBoxLayout;
    auto *caption = new QLabel(tr("Quality"), this);
    caption->setObjectName(QStringLiteral("qualityTitleLabel"));
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("qualityValueLabel"));
    title->addWidget(caption);
    title->addStretch();
    title->addWidget(m_value);
    layout->addLayout(title);
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setObjectName(QStringLiteral("qualitySlider"));
    m_slider->setRange(0, 100);
    m_slider->setValue(100);
    m_slider->setProperty("NoWindowDrag", true);
    layout->addWidget(m_slider);
    auto *captions = new QHBoxLayout;
    auto *low = new QLabel(tr("Low"), this);
    low->setObjectName(QStringLiteral("qualityLowLabel"));
    m_high = new QLabel(tr("High"), this);
    m_high->setObjectName(QStringLiteral("qualityHighLabel"));
    captions->addWidget(low);
    captions->addStretch();
    captions->addWidget(m_high);
    layout->addLayout(captions);
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("qualityCurrentHintLabel"));
    m_hint->setWordWrap(true);
    m_hint->hide();
    layout->addWidget(m_hint);
    m_value->setText(QString::number(m_slider->value()));
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        m_value->setText(QString::number(value));
        emit qualityChanged(value);
    });
}

void ZorImageQualityControl::setQuality(int quality)
{
    m_slider->setValue(qBound(0, quality, 100));
}

int ZorImageQualityControl::quality() const
{
    return m_slider->value();
}

void ZorImageQualityControl::setCurrentFormat(const QString &format)
{
    const QString upper = format.toUpper();
    if (upper != m_format) {
        m_format = upper;
        m_losslessSize = -1;
        m_hint->hide();
    }
    const bool lossless = upper == QLatin1String("WEBP") || upper == QLatin1String("AVIF");
    m_high->setText(lossless ? tr("Lossless") : tr("High"));
}

void ZorImageQualityControl::checkWebpFileSize(qint64 size, int quality)
{
    if (m_format != QLatin1String("WEBP")) {
        m_hint->hide();
        return;
    }
    if (quality == 100) {
        m_losslessSize = size;
        m_hint->hide();
        return;
    }
    if (m_losslessSize > 0 && m_losslessSize < size) {
        m_hint->setText(tr("Current quality (%1) produces larger file (%2) than lossless quality 100 (%3). WEBP uses "
                           "lossless compression at quality 100, which may be more efficient for this image.")
                            .arg(quality)
                            .arg(formatFileSize(size), formatFileSize(m_losslessSize)));
        m_hint->show();
        return;
    }
    m_hint->hide();
}

QString ZorImageQualityControl::hintText() const
{
    return m_hint->isVisibleTo(this) ? m_hint->text() : QString();
}

QString ZorImageQualityControl::formatFileSize(qint64 bytes)
{
    const double gib = 1024.0 * 1024.0 * 1024.0;
    if (bytes >= qint64(gib))
        return QString::number(bytes / gib, 'f', 2) + QStringLiteral(" GB");
    if (bytes >= 1024 * 1024)
        return QString::number(bytes / (1024.0 * 1024.0), 'f', 2) + QStringLiteral(" MB");
    if (bytes < 1024)
        return QString::number(bytes) + QStringLiteral(" B");
    return QString::number(bytes / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

ZorPathTagNameDialog::ZorPathTagNameDialog(const QString &name, const QString &path, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("pathTagNameDialog"));
    setWindowTitle(tr("Path Tag"));
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    auto *nameLabel = new QLabel(tr("Name"), this);
    m_name = new QLineEdit(name, this);
    m_name->setObjectName(QStringLiteral("pathTagNameEdit"));
    m_name->setPlaceholderText(tr("Tag name"));
    m_name->setMaxLength(64);
    auto *pathLabel = new QLabel(tr("Path"), this);
    m_path = new ZorEditSavePath(this);
    m_path->setSelectionMode(ZorEditSavePath::SelectDirectory);
    m_path->setSavePath(path);
    m_hint = new QLabel(tr("A tag name can't contain the character |"), this);
    m_hint->setObjectName(QStringLiteral("fileNameHintLabel"));
    m_hint->hide();
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"), this);
    m_ok = new QPushButton(tr("OK"), this);
    m_ok->setObjectName(QStringLiteral("pathTagNameOkButton"));
    m_ok->setProperty("ButtonType", QStringLiteral("Main"));
    m_ok->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_ok);
    for (QWidget *widget : {static_cast<QWidget *>(nameLabel), static_cast<QWidget *>(m_name),
                            static_cast<QWidget *>(m_hint), static_cast<QWidget *>(pathLabel),
                            static_cast<QWidget *>(m_path)})
        layout->addWidget(widget);
    layout->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_name, &QLineEdit::textChanged, this, &ZorPathTagNameDialog::updateState);
    connect(m_path, &ZorEditSavePath::pathChanged, this, &ZorPathTagNameDialog::updateState);
    updateState();
}

QString ZorPathTagNameDialog::tagName() const
{
    return m_name->text().trimmed();
}

QString ZorPathTagNameDialog::tagPath() const
{
    return m_path->savePath().trimmed();
}

bool ZorPathTagNameDialog::isValidTagName(const QString &name)
{
    return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('|'));
}

void ZorPathTagNameDialog::updateState()
{
    m_hint->setVisible(m_name->text().contains(QLatin1Char('|')));
    m_ok->setEnabled(isValidTagName(m_name->text()) && !tagPath().isEmpty());
}
