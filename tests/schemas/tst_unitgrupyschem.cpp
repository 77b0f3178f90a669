// The schema-group chooser as a user meets it: its layout, and Enter and Esc
// in its list.

#include "schemas/UnitGrupySchem.h"
#include "tests/common/KeyedEntryText.h"
#include "ui/TNVXComboBox.h"
#include "ui/mojeDialog.h"

#include <QAbstractItemView>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

// Drives TFormGrupySchem through its modal loop with real key clicks, so focus and the open or
// closed list behave as they do for a user.
class TestUnitGrupySchem : public QObject {
    Q_OBJECT
private slots:
    void layout();
    void keysInTheList_data();
    void keysInTheList();
    void escInTheOpenListOnlyClosesIt();

private:
    // Runs the dialog; while it is up, does() acts on it.
    int run(TFormGrupySchem &form, const std::function<void()> &does);
};

// -1 when the dialog did not close on what does() did.
int TestUnitGrupySchem::run(TFormGrupySchem &form, const std::function<void()> &does)
{
    // Set only by the fallback timer; a result from a dialog that closed itself is returned as it
    // is.
    bool closedHere = false;
    // A zero timer fires once ShowModal's event loop is running, so does() acts on the visible
    // dialog rather than before it is shown.
    QTimer::singleShot(0, &form, [&] {
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        does();
        // 50 ms gives the keys' effects time to close the dialog; if it is still up, rejecting it
        // ends ShowModal so the test cannot hang, and the -1 result records that.
        QTimer::singleShot(50, &form, [&] {
            if (form.isVisible()) {
                closedHere = true;
                form.reject();
            }
        });
    });
    const int result = form.ShowModal();
    return closedHere ? -1 : result;
}

void TestUnitGrupySchem::layout()
{
    TFormGrupySchem form;
    QCOMPARE(form.windowTitle(), QStringLiteral("Grupy schematów"));
    QCOMPARE(form.size(), QSize(336, 65));
    // Equal minimum and maximum sizes mean the dialog cannot be resized.
    QCOMPARE(form.minimumSize(), form.maximumSize());
    QCOMPARE(form.CBGrupySchem->geometry().topLeft(), QPoint(5, 5));
    QCOMPARE(form.CBGrupySchem->width(), 326);
    QCOMPARE(form.CBGrupySchem->maxVisibleItems(), 20);
    QCOMPARE(form.OKButton->geometry(), QRect(85, 35, 75, 25));
    QCOMPARE(form.AnulujButton->geometry(), QRect(175, 35, 75, 25));
    QCOMPARE(form.OKButton->text(), QStringLiteral("OK"));
    QCOMPARE(form.AnulujButton->text(), QStringLiteral("Anuluj"));
    QVERIFY(!form.CBGrupySchem->accessibleName().isEmpty());
    QVERIFY(!form.isVisible()); // made hidden
}

// G2 is preselected in every row. Escape clears the selection, so the expected key is empty;
// typing um and then Enter picks G1, Umowy, the entry the typed text finds, instead of G2.
void TestUnitGrupySchem::keysInTheList_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("selected");
    QTest::newRow("Enter: OK") << "" << int(Qt::Key_Return) << int(MrOk) << "G2";
    QTest::newRow("Esc: Anuluj (the list forgets its choice)") << "" << int(Qt::Key_Escape) << int(MrCancel) << "";
    QTest::newRow("Esc after typing: the filter goes, then Anuluj") << "um" << int(Qt::Key_Escape) << int(MrCancel) << "";
    QTest::newRow("Enter after typing: OK with the entry found") << "um" << int(Qt::Key_Return) << int(MrOk) << "G1";
}

void TestUnitGrupySchem::keysInTheList()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    QFETCH(int, result);
    QFETCH(QString, selected);
    TFormGrupySchem form;
    form.CBGrupySchem->AddEntry({QStringLiteral("Umowy"), QStringLiteral("G1")});
    form.CBGrupySchem->AddEntry({QStringLiteral("Aneksy"), QStringLiteral("G2")});
    form.CBGrupySchem->RememberItems();
    form.CBGrupySchem->SelectKey(QStringLiteral("G2"));
    const int answer = run(form, [&] {
        TNVXComboBox *list = form.CBGrupySchem;
        QVERIFY(list->hasFocus());
        QTest::keyClicks(list, typed);
        if (list->view()->isVisible())
            list->hidePopup(); // typing opened the list; the key goes to the closed one
        QTest::keyClick(list, Qt::Key(key));
    });
    QCOMPARE(answer, result);
    QCOMPARE(form.CBGrupySchem->SelectedKey(), selected);
    // After Escape the typed filter must be gone; after Enter it may remain.
    QVERIFY(form.CBGrupySchem->FindText().isEmpty() || key == Qt::Key_Return);
}

// Escape while the popup is open must only close the popup: the dialog stays up until the fallback
// reject, so run returns -1.
void TestUnitGrupySchem::escInTheOpenListOnlyClosesIt()
{
    TFormGrupySchem form;
    form.CBGrupySchem->AddEntry({QStringLiteral("Umowy"), QStringLiteral("G1")});
    form.CBGrupySchem->RememberItems();
    bool stayedOpen = false;
    const int answer = run(form, [&] {
        form.CBGrupySchem->showPopup();
        QTest::keyClick(form.CBGrupySchem->view(), Qt::Key_Escape);
        // Lets the popup finish hiding before its visibility is read.
        QCoreApplication::processEvents();
        stayedOpen = form.isVisible() && !form.CBGrupySchem->view()->isVisible();
    });
    QVERIFY(stayedOpen);
    QCOMPARE(answer, -1);
}

QTEST_MAIN(TestUnitGrupySchem)
#include "tst_unitgrupyschem.moc"
