#pragma once
// The mouse wheel moves lists and the editor exactly like the arrow keys: every
// wheel notch becomes one Up (turned away from the user) or Down key press,
// delivered to the widget the wheel event was meant for. Installed on the
// application, so it sees every wheel event before any widget does.

#include <QObject>

class WheelToArrows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
