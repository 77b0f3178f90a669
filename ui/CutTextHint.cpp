/*
 * Each label gets an event filter, parented to it, that handles its tooltip events. The full text
 * shows only while IsTextCut finds it clipped, and the event is always consumed.
 */
#include "ui/CutTextHint.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QToolTip>

namespace {

class CutTextHint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *label = qobject_cast<QLabel *>(watched);
        if (!label || event->type() != QEvent::ToolTip)
            return false;
        if (IsTextCut(*label))
            QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), label->text(), label);
        else
            QToolTip::hideText();
        return true;
    }
};

} // namespace

bool IsTextCut(const QLabel &label)
{
    int shown = label.contentsRect().width();
    // The parent clips whatever lies past its right edge. For example, a parent 200 wide with the
    // label at x 150 leaves at most 50 pixels visible.
    if (const QWidget *parent = label.parentWidget())
        shown = qMin(shown, parent->width() - label.x());
    return label.fontMetrics().horizontalAdvance(label.text()) > shown;
}

void ShowCutTextAsHint(QLabel *label)
{
    label->installEventFilter(new CutTextHint(label));
}
