// The table recognition window: the measures its sizing rules take.

#include "zortablerecdialog.h"

#include "recognitionwindowframe.h"
#include "zortablerecexceltableview.h"

#include <zormonitors.h>
#include <zorwidgetutils.h>

#include <QCursor>

TableRecSizing::Inputs ZorTableRecDialog::sizingInputs(double ratio) const
{
    TableRecSizing::Inputs in;
    // The monitor the window is on once shown, the one under the pointer
    // before.
    const QRect area = ZorMonitors::at(isVisible() ? frameGeometry().center() : QCursor::pos()).available;
    in.available = area.isEmpty() ? QSize(1920, 1080) : area.size();
    in.hChrome = m_frame->horizontalChrome();
    in.vChrome = m_frame->verticalChrome();
    in.ratio = std::max(ratio, 0.01);
    in.table = TableRecSizing::tablePaneNaturalSize(findChild<QWidget *>(QStringLiteral("tableFrame")),
                                                    findChild<QWidget *>(QStringLiteral("tableViewFrame")),
                                                    m_tableView, in.ratio);
    const QImage image = m_frame->image();
    in.image = ZorWidget::LogicalImageSize(image);
    in.imageShown = m_frame->imageShown();
    in.imageAbove = RecognitionFrameMath::imageAbove(image);
    in.handle = RecognitionFrameMath::handleWidth(true, ratio);
    return in;
}
