#pragma once

// The input widgets of the save dialog: file name with format, save folder
// field, output size, quality, and the dialog that names a path tag.

#include <QDialog>
#include <QLabel>
#include <QWidget>

class QComboBox;

class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QTimer;
class ZorIconButton;

class ZorImageNameInput : public QWidget
{
    Q_OBJECT
public:
    explicit ZorImageNameInput(bool hasTransparency, QWidget *parent = nullptr);

    static QStringList supportedFormats();
    void setHasTransparency(bool hasTransparency);
    void focusFileNameEdit();
    void setFileName(const QString &name);
    QString fileName() const;
    void setImageFormat(const QString &format);
    QString imageFormat() const;
    QString fullFileName() const;
    void setSaveDirectory(const QString &dir);
    bool fileExists() const;
    bool currentFormatSupportsTransparency() const;
    void applyPathInput(const QString &path);

Q_SIGNALS:
    void fileNameChanged(const QString &fullName);
    void formatChanged(const QString &format);
    void sigSaveDirectoryOverridden(const QString &folder);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onFileNameChanged();
    void processPathInput(const QString &path);
    void applyPathFileName(const QString &name);
    void handleDetectedExtension(const QString &base, const QString &extension);
    void showInvalidCharHint();
    void updateHintLabel();
    void setEditText(const QString &text);

    QLineEdit *m_edit = nullptr;
    QComboBox *m_formats = nullptr;
    QLabel *m_transparencyHint = nullptr;
    QLabel *m_overwriteHint = nullptr;
    QLabel *m_invalidHint = nullptr;
    QTimer *m_hintTimer = nullptr;
    bool m_updating = false;
    bool m_hasTransparency = false;
    QString m_saveDirectory;
};

class ZorEditSavePath : public QWidget
{
    Q_OBJECT
public:
    enum SelectionMode { SelectFile = 0, SelectDirectory = 1 };
    explicit ZorEditSavePath(QWidget *parent = nullptr);

    QString savePath() const;
    void setSavePath(const QString &path);
    void setPlaceholderText(const QString &text);
    void setSelectionMode(SelectionMode mode) { m_mode = mode; }
    SelectionMode selectionMode() const { return m_mode; }
    void setSuggestedFileName(const QString &name) { m_suggestedName = name; }
    void onChangeButtonClicked();

Q_SIGNALS:
    void pathChanged(const QString &path);
    void changeButtonClicked();
    void changeDialogClosed();
    void sigFilePathSelected(const QString &filePath);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit = nullptr;
    QPushButton *m_change = nullptr;
    SelectionMode m_mode = SelectFile;
    QString m_suggestedName;
};

// An integer field without arrows inside a styled frame, with an optional
// text drawn at its right end. The dynamic property "focused" follows the
// keyboard focus of the field, for the style sheet.
class ZorValueInputWithLabel : public QWidget
{
    Q_OBJECT
public:
    explicit ZorValueInputWithLabel(const QString &labelText, QWidget *parent = nullptr);

    void setValue(int value);
    int value() const;
    void setMinimum(int minimum);
    void setMaximum(int maximum);
    void setRange(int minimum, int maximum);
    void setLabelText(const QString &text);
    QString labelText() const { return m_labelText; }
    QSpinBox *spinBox() const { return m_spin; }

Q_SIGNALS:
    void valueChanged(int value);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateLabelPosition();

    QSpinBox *m_spin = nullptr;
    QLabel *m_label = nullptr;
    QString m_labelText;
    double m_pixelRatio = 1.0;
};

// A label that changes its input's value while the left button drags
// across it: one step per pixelsPerStep pixels of horizontal travel from
// the press, the input clamping the result. A drag never moves the dialog.
class ZorDragAdjustLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ZorDragAdjustLabel(const QString &text, QWidget *parent = nullptr);

    void setValueInput(ZorValueInputWithLabel *input) { m_input = input; }
    ZorValueInputWithLabel *valueInput() const { return m_input; }
    // Only values above 0 are taken.
    void setPixelsPerStep(int pixels);
    int pixelsPerStep() const { return m_pixelsPerStep; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    ZorValueInputWithLabel *m_input = nullptr;
    bool m_dragging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_startValue = 0;
    int m_pixelsPerStep = 2;
};

class ZorImageSizeMode : public QWidget
{
    Q_OBJECT
public:
    explicit ZorImageSizeMode(QWidget *parent = nullptr);

    void setOriginalSize(int width, int height);
    QSize originalSize() const { return {m_originalWidth, m_originalHeight}; }
    void restoreOriginalSize();
    void setWidth(int width);
    void setHeight(int height);
    int width() const;
    int height() const;
    int actualWidth() const;
    int actualHeight() const;
    bool isPercentageMode() const { return m_percentage; }
    void setPercentageMode(bool percentage);
    bool isAspectRatioLocked() const { return m_locked; }
    void setAspectRatioLocked(bool locked);
    bool isRestoreEnabled() const;

Q_SIGNALS:
    void widthChanged(int width);
    void heightChanged(int height);
    void sizeChanged(int width, int height);
    void modeChanged(bool percentage);
    void aspectRatioLockedChanged(bool locked);

private:
    void onValueChanged(bool widthEdited);
    void updateRanges();
    void updateButtons();
    int toPixels(int value, int original) const;

    ZorValueInputWithLabel *m_width = nullptr;
    ZorValueInputWithLabel *m_height = nullptr;
    ZorDragAdjustLabel *m_widthLabel = nullptr;
    ZorDragAdjustLabel *m_heightLabel = nullptr;
    ZorIconButton *m_lock = nullptr;
    ZorIconButton *m_restore = nullptr;
    int m_originalWidth = 0;
    int m_originalHeight = 0;
    double m_aspect = 1.0;
    bool m_locked = false;
    bool m_percentage = false;
    bool m_updating = false;
};

class ZorImageQualityControl : public QWidget
{
    Q_OBJECT
public:
    explicit ZorImageQualityControl(QWidget *parent = nullptr);
    void setQuality(int quality);
    int quality() const;
    void setCurrentFormat(const QString &format);
    void checkWebpFileSize(qint64 size, int quality);
    QString hintText() const;
    static QString formatFileSize(qint64 bytes);

Q_SIGNALS:
    void qualityChanged(int quality);

private:
    QSlider *m_slider = nullptr;
    QLabel *m_value = nullptr;
    QLabel *m_high = nullptr;
    QLabel *m_hint = nullptr;
    QString m_format;
    qint64 m_losslessSize = -1;
};

class ZorPathTagNameDialog : public QDialog
{
    Q_OBJECT
public:
    ZorPathTagNameDialog(const QString &name, const QString &path, QWidget *parent = nullptr);
    QString tagName() const;
    QString tagPath() const;
    // Names are stored as "name|path", so a name may not hold "|".
    static bool isValidTagName(const QString &name);

private:
    void updateState();

    QLineEdit *m_name = nullptr;
    ZorEditSavePath *m_path = nullptr;
    QLabel *m_hint = nullptr;
    QPushButton *m_ok = nullptr;
};
