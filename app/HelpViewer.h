#pragma once
// The program's own window for the user guide, used when the desktop cannot
// open a PDF (no viewer installed, no opener, or the opener gave up): the
// guide's pages, zoom and find, so "Pomoc" never does nothing.

#include <QMainWindow>

class QLabel;
class QLineEdit;
class QPdfDocument;
class QPdfSearchModel;
class QPdfView;
class QSpinBox;
class QToolBar;

class HelpViewer : public QMainWindow {
    Q_OBJECT
public:
    explicit HelpViewer(QWidget *parent = nullptr);

    // Shows the guide in the program's one viewer window, made on first
    // need and brought to the front after. A file that is no readable PDF
    // is reported and leaves no window.
    static HelpViewer *Show(const QString &fileName);

    // Loads the file; false, with the reason shown, when it cannot.
    bool open(const QString &fileName);

    int currentPage() const;   // counted from 0
    int resultCount() const { return int(m_results.size()); }

    QPdfView *view = nullptr;
    QPdfDocument *document = nullptr;
    QSpinBox *pageBox = nullptr;
    QLineEdit *findText = nullptr;
    QLabel *findResult = nullptr;

public slots:
    void goToPage(int page); // counted from 0
    void previousPage();
    void nextPage();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void find();          // from the first match of findText's text
    void findNext();
    void findPrevious();

private:
    void buildToolBar();
    void buildFindBox(QToolBar *bar);
    void showResult(int index);

    QPdfSearchModel *m_search = nullptr;
    QList<QPair<int, QPointF>> m_results; // page and place of each match
    int m_result = -1;
};
