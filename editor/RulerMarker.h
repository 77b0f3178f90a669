#pragma once
// One of the ruler's three small indent markers: a 9 x 8 five-sided picture
// (point down for the first line, point up for the following lines and the
// right edge) that reports the mouse to the ruler. Which marker does what is
// the ruler's business; the marker only draws itself and passes the mouse on.

#include <QPixmap>
#include <QWidget>

class QMouseEvent;

class RulerMarker : public QWidget {
    Q_OBJECT
public:
    enum class Point { Down, Up };
    static constexpr int Width = 9;
    static constexpr int Height = 8;

    RulerMarker(Point point, const QString &name, const QString &hint, QWidget *parent);

    // The picture: black outline, white highlight along the upper left inner
    // edge, light grey fill, transparent elsewhere.
    static QPixmap Picture(Point point);

    // The left edge's pixel column in the ruler strip.
    int position() const { return x(); }
    void setPosition(int column) { move(column, y()); }

signals:
    // x and y are in the marker's own pixels, as the ruler's rules expect.
    void pressed(Qt::MouseButton button, int x, int y);
    void moved(int x, int y);
    void released(Qt::MouseButton button, int x, int y);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QPixmap m_picture;
};
