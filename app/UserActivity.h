#pragma once
// Tells the store when the user does something (a key, a click, a wheel
// turn), so that it can commit an open transaction once the desk has been
// idle for a while. Installed on the application; passes every event on.

#include <QObject>

class UserActivity : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
