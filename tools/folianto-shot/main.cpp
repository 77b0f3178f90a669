// folianto-shot: starts the program's main window as the host would, puts it
// in a state a user would reach, saves a picture and closes it normally.
//
//   folianto-shot [--schema TITLE] [--menu NAME] [--trigger NAME] OUT.png USER
//
//   --schema TITLE  choose that schema in both selectors, select the third
//                   entry of the schema list and preview the first snippet
//   --menu NAME     open that menu of the menu bar (object name: Wycinki1,
//                   Schematy1, Dokument1, Info1)
//   --trigger NAME  run that menu command (object name, e.g. OProgramie1);
//                   a dialog it opens is in the picture
//   --search TEXT   open "Szukaj w treści ...", wait for the index and
//                   search for TEXT; the window is in the picture
//   --fill NAME=VALUE  type VALUE into the field NAME of the pane "Pola
//                   dokumentu" after the schema is shown (repeatable)
//
// The database is the one the host's settings name ("tessaro-host launch"
// writes it). With --menu or --trigger the picture is the whole screen, so
// run it on a screen of its own (xvfb-run).

#include "app/LaunchCheck.h"
#include "app/MainMenu.h"
#include "app/PolishLocale.h"
#include "app/ProgramStart.h"
#include "app/Unit1.h"
#include "app/messTes.h"
#include "search/SearchIndex.h"
#include "snippets/ContentSearchWindow.h"
#include "editor/FieldsPane.h"
#include "snippets/SnippetListBox.h"
#include "store/mojeDB.h"
#include "ui/FoliantoApplication.h"
#include "ui/TNVXComboBox.h"

#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

namespace {

// Chooses the entry with that title the way a click would: through the
// selector's own signal.
bool chooseByTitle(QWidget &window, const char *selector, const QString &title)
{
    auto *box = window.findChild<TNVXComboBox *>(QLatin1String(selector));
    if (!box)
        return false;
    for (int i = 0; i < box->count(); ++i) {
        if (box->itemText(i) == title) {
            box->setCurrentIndex(i);
            emit box->selected(i);
            return true;
        }
    }
    return false;
}

void showSchema(QWidget &window, const QString &title)
{
    if (!chooseByTitle(window, "CBSchem", title) || !chooseByTitle(window, "CBWyc", title)) {
        qWarning("folianto-shot: no schema titled %s", qPrintable(title));
        return;
    }
    if (auto *schemaList = window.findChild<QListWidget *>(QStringLiteral("LBSchem")); schemaList && schemaList->count() > 2)
        schemaList->setCurrentRow(2);
    if (auto *snippets = window.findChild<SnippetListBox *>(QStringLiteral("LBWyc")); snippets && snippets->count() > 0) {
        snippets->setCurrentRow(0);
        emit snippets->pressedOn();
    }
}

// As typed: the edit shows the value and fills the document.
void fillFields(TForm1 &window, const QStringList &assignments)
{
    for (const QString &assignment : assignments) {
        const QString name = assignment.section(u'=', 0, 0);
        QLineEdit *edit = window.fieldsPane()->editOf(name);
        if (!edit) {
            qWarning("folianto-shot: no field %s", qPrintable(name));
            continue;
        }
        edit->setText(assignment.section(u'=', 1));
        emit edit->textEdited(edit->text());
    }
}

void openMenu(TForm1 &window, const QString &name)
{
    if (QMenu *menu = window.menuBar()->findChild<QMenu *>(name))
        window.menuBar()->setActiveAction(menu->menuAction());
    else
        qWarning("folianto-shot: no menu %s", qPrintable(name));
}

void trigger(TForm1 &window, const QString &name)
{
    if (QAction *item = Unit1::MenuItem(window, name))
        item->trigger();
    else
        qWarning("folianto-shot: no menu item %s", qPrintable(name));
}

// Opens the search window, and once its index is built searches for text;
// once the answer and its preview are shown, calls done.
void searchText(TForm1 &window, const QString &text, const std::function<void()> &done)
{
    window.Szukajwtreci1Click();
    ContentSearchWindow *search = window.contentSearch();
    auto *wait = new QTimer(search);
    bool asked = false;
    QObject::connect(wait, &QTimer::timeout, search, [=]() mutable {
        if (search->index().state().building)
            return;
        if (!asked) {
            asked = true;
            search->EditSzukany->setText(text);
            emit search->EditSzukany->returnPressed();
            return;
        }
        if (search->isBusy())
            return;
        wait->stop();
        QTimer::singleShot(300, search, done);
    });
    wait->start(100);
}

} // namespace

int main(int argc, char **argv)
{
    Unit1::ChooseUiLanguage();
    FoliantoApplication app(argc, argv);
    Unit1::StartApplication(app);
    QCommandLineParser options;
    options.addOptions({{QStringLiteral("schema"), QStringLiteral("schema to show"), QStringLiteral("title")},
                        {QStringLiteral("menu"), QStringLiteral("menu to open"), QStringLiteral("name")},
                        {QStringLiteral("trigger"), QStringLiteral("menu command to run"), QStringLiteral("name")},
                        {QStringLiteral("search"), QStringLiteral("text to search for"), QStringLiteral("text")},
                        {QStringLiteral("fill"), QStringLiteral("field value to type"), QStringLiteral("name=value")}});
    options.addPositionalArgument(QStringLiteral("out.png"), QStringLiteral("picture to write"));
    options.addPositionalArgument(QStringLiteral("user"), QStringLiteral("host user to start as"));
    options.addHelpOption();
    options.process(app);
    if (options.positionalArguments().size() != 2)
        options.showHelp(2);
    const QString file = options.positionalArguments().at(0);
    const QString user = options.positionalArguments().at(1);

    messTes::HostChannel channel(QDBusConnection::sessionBus());
    TForm1 form({QCoreApplication::applicationFilePath(), LaunchCheck::LaunchToken(), user}, &channel);
    if (form.FormCreate() == TForm1::StartResult::Ended) {
        ShutdownDatabase();
        return 1;
    }
    form.show();

    const bool searching = options.isSet(QStringLiteral("search"));
    const bool wholeScreen =
        options.isSet(QStringLiteral("menu")) || options.isSet(QStringLiteral("trigger")) || searching;
    if (options.isSet(QStringLiteral("schema")))
        QTimer::singleShot(500, &form, [&] { showSchema(form, options.value(QStringLiteral("schema"))); });
    if (options.isSet(QStringLiteral("fill")))
        QTimer::singleShot(650, &form, [&] { fillFields(form, options.values(QStringLiteral("fill"))); });
    if (options.isSet(QStringLiteral("menu")))
        QTimer::singleShot(800, &form, [&] { openMenu(form, options.value(QStringLiteral("menu"))); });
    if (options.isSet(QStringLiteral("trigger")))
        QTimer::singleShot(800, &form, [&] { trigger(form, options.value(QStringLiteral("trigger"))); });
    // Give the window (and a menu or dialog) a moment to be mapped and painted.
    int code = 0;
    const auto takePicture = [&] {
        const QPixmap picture = wholeScreen ? QGuiApplication::primaryScreen()->grabWindow(0) : form.grab();
        if (!picture.save(file)) {
            qWarning("folianto-shot: cannot write %s", qPrintable(file));
            code = 1;
        }
        // A dialog still open would keep the window from closing.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        form.close();
    };
    if (searching)
        QTimer::singleShot(800, &form, [&] { searchText(form, options.value(QStringLiteral("search")), takePicture); });
    else
        QTimer::singleShot(1800, &form, takePicture);
    app.exec();
    ShutdownDatabase();
    return code;
}
