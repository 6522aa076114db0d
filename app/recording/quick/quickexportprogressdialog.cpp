#include "quickexportprogressdialog.h"

#include "zorstyletheme.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

QuickExportProgressDialog::QuickExportProgressDialog(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(tr("Exporting..."));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    setWindowModality(Qt::WindowModal);
    resize(523, 118);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    m_bar = new QProgressBar(this);
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_bar->setTextVisible(false);
    layout->addWidget(m_bar);
    m_label = new QLabel(tr("%1 (%2%)").arg(tr("Finalizing recording")).arg(0), this);
    m_label->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_label);
    auto *row = new QHBoxLayout;
    row->addStretch();
    m_minimize = new QPushButton(tr("Minimize"), this);
    row->addWidget(m_minimize);
    layout->addLayout(row);

    connect(m_minimize, &QPushButton::clicked, this, [this] {
        QWidget *active = QApplication::activeWindow();
        QWidget *top = (active ? active : window())->window();
        top->showMinimized();
    });

    AppleStyleParams style;
    style.addCommonQss = true;
    ZorStyleTheme::instance()->appleStyleTo(this, style);
}

void QuickExportProgressDialog::updateProgress(int percent, const QString &text)
{
    const int clamped = qBound(0, percent, 100);
    m_bar->setValue(clamped);
    m_label->setText(tr("%1 (%2%)").arg(text).arg(clamped));
    repaint();
}

int QuickExportProgressDialog::percent() const
{
    return m_bar->value();
}

QString QuickExportProgressDialog::labelText() const
{
    return m_label->text();
}
