/*
 * Shows a PDF guide in a main window of its own. A QPdfDocument feeds a multi-page QPdfView, and a
 * toolbar carries page buttons, a page box, zoom buttons and a find box. Show keeps at most one
 * window alive through a static guarded pointer, and open loads the file and sizes the page box to
 * it. Page moves go through the view's page navigator, whose page changes are copied back into the
 * page box. Find gathers every match into m_results at once; next and previous then step round
 * that list by index, and showResult jumps to each match and writes the count.
 */
#include "app/HelpViewer.h"

#include "ui/mojeDialog.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPdfView>
#include <QPointer>
#include <QScreen>
#include <QSpinBox>
#include <QToolBar>

namespace {

// Each zoom click multiplies or divides the factor by 1.25, held between a quarter and four times:
// from 1.0, three clicks in give about 1.95, and from 3.3 one more click stops at 4.0.
constexpr qreal ZoomStep = 1.25;
constexpr qreal ZoomMin = 0.25, ZoomMax = 4.0;

// Turns a load failure into the Polish reason that open puts after the file name; any error not
// listed reads as unknown.
QString loadErrorText(QPdfDocument::Error error)
{
    switch (error) {
    case QPdfDocument::Error::FileNotFound: return QStringLiteral("plik nie istnieje");
    case QPdfDocument::Error::InvalidFileFormat: return QStringLiteral("to nie jest plik PDF lub jest uszkodzony");
    case QPdfDocument::Error::IncorrectPassword: return QStringLiteral("plik jest chroniony hasłem");
    case QPdfDocument::Error::UnsupportedSecurityScheme: return QStringLiteral("nieobsługiwane zabezpieczenie pliku");
    default: return QStringLiteral("nieznany błąd");
    }
}

// The desktop theme's picture for the button (the program's toolbar has set
// the theme up); the caption where the theme has none.
void setPicture(QAction *action, const char *name)
{
    // The symbolic variant is tried first, then the plain name.
    QIcon icon = QIcon::fromTheme(QLatin1String(name) + QLatin1String("-symbolic"));
    if (icon.isNull())
        icon = QIcon::fromTheme(QLatin1String(name));
    action->setIcon(icon);
}

// Adds one toolbar button with caption, tooltip, shortcut and picture, and connects its trigger to
// a HelpViewer slot; the slot parameter only takes HelpViewer members, so the receiver is cast to
// match.
QAction *addButton(QToolBar *bar, const QString &text, const char *picture, const QKeySequence &key,
                   QObject *receiver, void (HelpViewer::*slot)())
{
    QAction *action = bar->addAction(text);
    setPicture(action, picture);
    action->setToolTip(text);
    action->setShortcut(key);
    QObject::connect(action, &QAction::triggered, static_cast<HelpViewer *>(receiver), slot);
    // The button gets the caption as its accessible name, so an icon-only button can still be
    // named aloud; widgetForAction may give no widget, hence the check.
    if (QWidget *button = bar->widgetForAction(action))
        button->setAccessibleName(text);
    return action;
}

} // namespace

HelpViewer::HelpViewer(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(QStringLiteral("Pomoc"));
    // Document, view and search model are children of the window, so deleting the window on close
    // destroys them with it.
    document = new QPdfDocument(this);
    view = new QPdfView(this);
    view->setObjectName(QStringLiteral("HelpPages"));
    view->setAccessibleName(QStringLiteral("Strony podręcznika"));
    view->setDocument(document);
    view->setPageMode(QPdfView::PageMode::MultiPage);
    view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    setCentralWidget(view);
    // The search model reads the same document, so its matches fall on the pages the view shows.
    m_search = new QPdfSearchModel(this);
    m_search->setDocument(document);
    buildToolBar();
    // The page box itself is the listener: the document, closing as the
    // window goes, moves the view once more when the window is no more.
    connect(view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, pageBox, [box = pageBox](int page) {
        // Blocking the box's signals while it follows the view stops valueChanged from calling
        // goToPage and jumping again; the navigator counts pages from 0 and the box from 1, so
        // page 0 shows as 1.
        const QSignalBlocker quiet(box);
        box->setValue(page + 1);
    });
    // The window is at most 1000 pixels each way and at most nine tenths of the primary screen's
    // free height: on a free area of 1920 by 1040 it becomes 1000 by 936.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    resize(qMin(1000, screen.width()), qMin(1000, screen.height() * 9 / 10));
}

void HelpViewer::buildToolBar()
{
    QToolBar *bar = addToolBar(QStringLiteral("Pomoc"));
    bar->setObjectName(QStringLiteral("HelpToolBar"));
    bar->setMovable(false);
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    addButton(bar, QStringLiteral("Poprzednia strona"), "go-up", QKeySequence(Qt::CTRL | Qt::Key_PageUp), this,
              &HelpViewer::previousPage);
    pageBox = new QSpinBox(bar);
    pageBox->setObjectName(QStringLiteral("HelpPage"));
    pageBox->setAccessibleName(QStringLiteral("Strona"));
    pageBox->setToolTip(QStringLiteral("Strona"));
    // The range stays 1 to 1 until open knows the page count.
    pageBox->setRange(1, 1);
    bar->addWidget(pageBox);
    // Typing or spinning the box moves the view; the box counts from 1, so the value is lowered by
    // one.
    connect(pageBox, &QSpinBox::valueChanged, this, [this](int page) { goToPage(page - 1); });
    addButton(bar, QStringLiteral("Następna strona"), "go-down", QKeySequence(Qt::CTRL | Qt::Key_PageDown), this,
              &HelpViewer::nextPage);
    bar->addSeparator();
    addButton(bar, QStringLiteral("Pomniejsz"), "zoom-out", QKeySequence::ZoomOut, this, &HelpViewer::zoomOut);
    addButton(bar, QStringLiteral("Powiększ"), "zoom-in", QKeySequence::ZoomIn, this, &HelpViewer::zoomIn);
    addButton(bar, QStringLiteral("Dopasuj do szerokości"), "zoom-fit-best", QKeySequence(), this,
              &HelpViewer::fitWidth);
    bar->addSeparator();
    buildFindBox(bar);
}

void HelpViewer::buildFindBox(QToolBar *bar)
{
    findText = new QLineEdit(bar);
    findText->setObjectName(QStringLiteral("HelpFind"));
    findText->setPlaceholderText(QStringLiteral("Znajdź"));
    findText->setAccessibleName(QStringLiteral("Znajdź"));
    findText->setToolTip(QStringLiteral("Znajdź w podręczniku (Enter: następny)"));
    findText->setClearButtonEnabled(true);
    findText->setMaximumWidth(220);
    bar->addWidget(findText);
    // Enter finds the text, and the next match while the text stays.
    connect(findText, &QLineEdit::returnPressed, this, [this] {
        // The same text as the last search, with matches on hand, steps on; changed text, or a
        // last search that found nothing, searches afresh.
        if (m_search->searchString() == findText->text() && !m_results.isEmpty())
            findNext();
        else
            find();
    });
    addButton(bar, QStringLiteral("Poprzedni wynik"), "go-previous", QKeySequence::FindPrevious, this,
              &HelpViewer::findPrevious);
    addButton(bar, QStringLiteral("Następny wynik"), "go-next", QKeySequence::FindNext, this, &HelpViewer::findNext);
    // The find shortcut belongs to the window rather than to a button, so it works wherever focus
    // is in the window; it puts the caret in the find box with the old text selected for retyping.
    auto *toFind = new QAction(this);
    toFind->setShortcut(QKeySequence::Find);
    connect(toFind, &QAction::triggered, findText, [this] {
        findText->setFocus();
        findText->selectAll();
    });
    addAction(toFind);
    findResult = new QLabel(bar);
    findResult->setObjectName(QStringLiteral("HelpFindResult"));
    findResult->setMinimumWidth(140);
    findResult->setContentsMargins(6, 0, 6, 0);
    bar->addWidget(findResult);
}

HelpViewer *HelpViewer::Show(const QString &fileName)
{
    // One window for the whole program: the guarded pointer turns null when the window is deleted
    // on close, so the next call builds a new one.
    static QPointer<HelpViewer> viewer;
    if (!viewer) {
        auto *made = new HelpViewer;
        made->setAttribute(Qt::WA_DeleteOnClose);
        // The guide never keeps the program running after its main window
        // has closed, and goes with it.
        made->setAttribute(Qt::WA_QuitOnClose, false);
        // At quit the window is deleted outright; with made as the connection's context, the
        // connection goes when the window is deleted first, so it is never deleted twice.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, made, [made] { delete made; });
        // A failed load has already shown its message in open; the window is deleted before it was
        // ever shown and the static pointer stays null, so the next call tries again.
        if (!made->open(fileName)) {
            delete made;
            return nullptr;
        }
        viewer = made;
    }
    // Raising and activating bring forward a window that was already open behind others.
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

bool HelpViewer::open(const QString &fileName)
{
    // load returns the failure reason, so a window with an empty document is never shown.
    const QPdfDocument::Error error = document->load(fileName);
    if (error != QPdfDocument::Error::None) {
        ShowError(QStringLiteral("Nie mogę otworzyć pliku pomocy „%1”: %2.")
                      .arg(QFileInfo(fileName).fileName(), loadErrorText(error)));
        return false;
    }
    setWindowTitle(QStringLiteral("Pomoc – %1").arg(QFileInfo(fileName).fileName()));
    // qMax keeps the range valid for a document with no pages; a 24-page guide gives 1 to 24 with
    // the suffix " z 24".
    pageBox->setRange(1, qMax(1, document->pageCount()));
    pageBox->setSuffix(QStringLiteral(" z %1").arg(document->pageCount()));
    // The model is given the document again after the load, so its matches follow the pages just
    // loaded.
    m_search->setDocument(document);
    return true;
}

int HelpViewer::currentPage() const { return view->pageNavigator()->currentPage(); }

void HelpViewer::goToPage(int page)
{
    // Pages out of range are ignored, which also makes Previous do nothing on the first page and
    // Next nothing on the last; the jump keeps the current zoom.
    if (page < 0 || page >= document->pageCount())
        return;
    view->pageNavigator()->jump(page, QPointF(), view->pageNavigator()->currentZoom());
}

void HelpViewer::previousPage() { goToPage(currentPage() - 1); }
void HelpViewer::nextPage() { goToPage(currentPage() + 1); }

void HelpViewer::zoomIn()
{
    // Switching to a custom zoom first lets the set factor stand instead of the fitted width.
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    view->setZoomFactor(qMin(ZoomMax, view->zoomFactor() * ZoomStep));
}

void HelpViewer::zoomOut()
{
    view->setZoomMode(QPdfView::ZoomMode::Custom);
    view->setZoomFactor(qMax(ZoomMin, view->zoomFactor() / ZoomStep));
}

// The constructor starts in this mode; the zoom buttons leave it, and only this button returns to
// it.
void HelpViewer::fitWidth() { view->setZoomMode(QPdfView::ZoomMode::FitToWidth); }

// The matches of every page are gathered at once: the guide is a few dozen
// pages, and the count is what the user reads first.
void HelpViewer::find()
{
    // The model takes the text first so resultsOnPage answers for it; the list and index are reset
    // even when the new text finds nothing.
    m_search->setSearchString(findText->text());
    m_results.clear();
    m_result = -1;
    if (!findText->text().isEmpty()) {
        // Matches go in page order and, within a page, in the model's order, each kept as page and
        // place for showResult to jump to.
        for (int page = 0; page < document->pageCount(); ++page) {
            for (const QPdfLink &match : m_search->resultsOnPage(page))
                m_results.append({page, match.location()});
        }
    }
    if (m_results.isEmpty()) {
        // An empty find box clears the result label instead of saying nothing was found.
        findResult->setText(findText->text().isEmpty() ? QString() : QStringLiteral("Nie znaleziono"));
        return;
    }
    showResult(0);
}

void HelpViewer::findNext()
{
    // With no matches on hand this searches with the box's text instead of stepping; stepping
    // wraps, so from the last of 5 matches (4 + 1) % 5 = 0 goes back to the first.
    if (m_results.isEmpty())
        find();
    else
        showResult((m_result + 1) % int(m_results.size()));
}

void HelpViewer::findPrevious()
{
    // Stepping back wraps too: with 5 matches, from index 0 it goes to (0 + 5 - 1) % 5 = 4, the
    // last; adding the size keeps the left side from going negative.
    if (m_results.isEmpty())
        find();
    else
        showResult((m_result + int(m_results.size()) - 1) % int(m_results.size()));
}

void HelpViewer::showResult(int index)
{
    // The index is stored before the jump so the next step counts from here; the label counts from
    // 1, so index 2 of 7 on page 0 reads "3 z 7 (strona 1)".
    m_result = index;
    const auto &[page, location] = m_results.at(index);
    view->pageNavigator()->jump(page, location, view->pageNavigator()->currentZoom());
    findResult->setText(QStringLiteral("%1 z %2 (strona %3)").arg(index + 1).arg(m_results.size()).arg(page + 1));
}
