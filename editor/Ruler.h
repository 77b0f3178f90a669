#pragma once
// The ruler strip between the formatting toolbar and the document: a tick
// scale and three markers that show the indents of the paragraph at the
// caret (first line, following lines, right edge) and change them while
// the user drags them.
//
// Indents are whole points (RichEdit's F, L relative to F, and R); the
// strip's pixels are 4/3 of a point. A marker's position is the pixel
// column of its left edge in the strip; its centre is 4 pixels further.
// W is the editor's client width, Wo its outer width.

#include <QWidget>

class QLabel;
class RichEdit;
class RulerMarker;

class Ruler : public QWidget {
    Q_OBJECT
public:
    static constexpr int StripHeight = 18;
    static constexpr int ScaleTop = 4;
    static constexpr int ScaleHeight = 7;
    static constexpr int StartIndent = 15; // points: F, L and R of a new document

    // Builds the strip and draws the scale for the screen's width. Indent
    // changes go to the editor's selection (not owned).
    explicit Ruler(RichEdit *editor, QWidget *parent = nullptr);

    // Pixels from points and points from pixels, cut towards zero.
    static int PixelsFromPoints(int points);
    static int PointsFromPixels(int pixels);
    // The tick scale's picture for a ruler of that width.
    static QPixmap ScalePicture(int width);

    RulerMarker *PoczAkap() const { return m_first; }  // first-line indent
    RulerMarker *LMarg() const { return m_left; }      // following lines
    RulerMarker *PMarg() const { return m_right; }     // right indent

    // The new document's indents, set on the empty editor while the window
    // is built; no undo step and no modification come of it.
    void SetStartIndents();
    // Places the three markers from the indents of the paragraph at the caret.
    void PlaceMarkers();

public slots:
    void PoczAkapMouseDown(Qt::MouseButton button);
    void PoczAkapMouseMove(int x);
    void PoczAkapMouseUp();
    void LmargMouseDown(Qt::MouseButton button);
    void LmargMouseMove(int x);
    void LmargMouseUp();   // also every mouse release in the editor
    void PMargMouseDown(Qt::MouseButton button);
    void PMargMouseMove(int x);
    void PMargMouseUp();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int clientWidth() const;
    int outerWidth() const;
    int clamped(int column) const;
    bool startDrag();
    void placeFirst();
    void placeLeft();
    void placeRight();

    RichEdit *m_editor;
    QLabel *m_scale = nullptr;
    RulerMarker *m_first = nullptr;
    RulerMarker *m_left = nullptr;
    RulerMarker *m_right = nullptr;
    // The three drag flags.
    bool m_draggingFirst = false;
    bool m_draggingLeft = false;
    bool m_draggingRight = false;
    // Set once a drag has changed the document: its further changes join
    // that undo step, so one drag is undone at once.
    bool m_dragChanged = false;
};
