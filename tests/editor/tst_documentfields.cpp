// Fields in a document: which double braces are markers, where they stand
// in a document whatever its structure, and filling, emptying and refilling
// every place of a field without touching the user's own text or the
// modified flag, each fill a step of the undo history in order with the
// user's own edits.

#include "DocumentSummary.h"

#include "editor/DocumentFields.h"

#include <QTextDocument>
#include <QTextTable>
#include <QtTest>

namespace {

// "start:length:name:default" for each marker.
QStringList described(const QList<fields::Marker> &markers)
{
    QStringList out;
    for (const fields::Marker &m : markers)
        out << QStringLiteral("%1:%2:%3:%4").arg(m.start).arg(m.length).arg(m.name, m.defaultValue);
    return out;
}

// A contract line as composed: the tenant's marker with a bold red middle,
// the place's marker with a default, the tenant again in italics.
const QByteArray LeaseRtf =
    "{\\rtf1\\ansi\\ansicpg1250\\deff0{\\fonttbl{\\f0\\froman\\fcharset238 Times New Roman;}}"
    "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
    "\\pard\\f0\\fs24 Najemca: \\{\\{Na\\b\\cf1 jem\\b0\\cf0 ca\\}\\}, w \\{\\{Miejscowo\\'9c\\'e6|Warszawa\\}\\}.\\par\r\n"
    "Podpis: \\i \\{\\{ najemca \\}\\}\\i0\\par\r\n"
    "Przerwany: \\{\\{Naj\\par emca\\}\\} koniec.\\par\r\n}";

QString textOf(const QTextDocument &doc) { return doc.toPlainText(); }

// As a composition leaves it: the text read, no step to undo.
void compose(QTextDocument &doc, const QByteArray &rtf)
{
    testsupport::readInto(doc, rtf);
    doc.clearUndoRedoStacks();
    doc.setModified(false);
}

QTextCharFormat formatAt(const QTextDocument &doc, int position)
{
    QTextCursor c(const_cast<QTextDocument *>(&doc));
    c.setPosition(position + 1);
    return c.charFormat();
}

} // namespace

class TestDocumentFields : public QObject {
    Q_OBJECT
private slots:
    void markers_data();
    void markers();
    void keysIgnoreCaseAndOuterBlanks();
    void markersAtDocumentPositions();
    void fieldsInOrderOfFirstPlace();
    void fillEmptyAndRefill();
    void fillingIsNotAnEdit();
    void fillIsOneUndoStep();
    void typedValueIsOneStep();
    void placesStayExactThroughUndo();
    void settingUpLeavesNoStep();
    void replacementsAreReported();
    void userTextIsNeverOverwritten();
    void valuesAreOneLine();
    void deletedDocumentForgetsItsFields();
};

void TestDocumentFields::markers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    const QString forty(40, u'x');
    QTest::newRow("plain") << "Pan {{Najemca}}." << QStringList{"4:11:Najemca:"};
    QTest::newRow("blanks around and inside") << "{{ Data zawarcia  }}" << QStringList{"0:20:Data zawarcia:"};
    QTest::newRow("Polish letters") << "{{Miejscowość}}" << QStringList{"0:15:Miejscowość:"};
    QTest::newRow("digits and - _ .") << "{{Nr-lokalu_2.a}} {{12}}" << QStringList{"0:17:Nr-lokalu_2.a:", "18:6:12:"};
    QTest::newRow("default") << "{{Miejscowość|Warszawa}}" << QStringList{"0:24:Miejscowość:Warszawa"};
    QTest::newRow("default with blanks and commas")
        << "{{ Adres | ul. Długa 5, Kraków }}" << QStringList{"0:33:Adres:ul. Długa 5, Kraków"};
    QTest::newRow("empty default") << "{{A|}}" << QStringList{"0:6:A:"};
    QTest::newRow("two touching") << "{{A}}{{B}}" << QStringList{"0:5:A:", "5:5:B:"};
    QTest::newRow("forty characters") << "{{" + forty + "}}" << QStringList{"0:44:" + forty + ":"};
    QTest::newRow("forty-one characters") << "{{" + forty + "y}}" << QStringList{};
    QTest::newRow("forty with blanks around") << "{{  " + forty + "  }}" << QStringList{"0:48:" + forty + ":"};
    QTest::newRow("no name") << "{{}} {{   }} {{|x}}" << QStringList{};
    QTest::newRow("other characters") << "{{Na*jemca}} {{a/b}} {{a,b}} {{a\tb}}" << QStringList{};
    QTest::newRow("single braces") << "{Najemca} {{Najemca} {Najemca}}" << QStringList{};
    QTest::newRow("triple braces") << "{{{Najemca}}}" << QStringList{};
    QTest::newRow("nested") << "{{A{{B}}}} {{{{C}}}}" << QStringList{};
    QTest::newRow("unclosed before a marker") << "{{A {{B}}" << QStringList{"4:5:B:"};
    QTest::newRow("brace in the default") << "{{A|x{y}} {{A|x}y}}" << QStringList{};
    QTest::newRow("paragraph break") << QStringLiteral("{{Na\u2029jemca}}") << QStringList{};
    QTest::newRow("line break") << QStringLiteral("{{Na\u2028jemca}} {{A|b\u2028c}}") << QStringList{};
    QTest::newRow("frame mark") << QStringLiteral("{{Na\ufdd0jemca}}") << QStringList{};
    QTest::newRow("after a closed one") << "{{A}}}} {{B}}" << QStringList{"8:5:B:"};
    const QString thousand(1000, u'd');
    QTest::newRow("default of 1,000 characters")
        << "{{A| " + thousand + " }}" << QStringList{"0:" + QString::number(1008) + ":A:" + thousand};
    QTest::newRow("default of 1,001 characters") << "{{A|" + thousand + "d}} {{B}}" << QStringList{"1008:5:B:"};
    // A name or default too long is not read on to its end: what follows
    // is searched as before.
    QTest::newRow("long run after braces")
        << "{{" + QString(5000, u'x') + "{{B}} {{C|" + QString(5000, u'y') + "{{D}}"
        << QStringList{"5002:5:B:", "10012:5:D:"};
    QTest::newRow("stray braces between long runs")
        << QString("{{" + QString(300, u'a') + " ").repeated(50) + "{{E}}" << QStringList{"15150:5:E:"};
}

void TestDocumentFields::markers()
{
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    QCOMPARE(described(fields::MarkersInText(text)), found);
}

void TestDocumentFields::keysIgnoreCaseAndOuterBlanks()
{
    const QString key = fields::FieldKey(u"Najemca");
    QCOMPARE(fields::FieldKey(u"  NAJEMCA "), key);
    QCOMPARE(fields::FieldKey(u"najemca"), key);
    QCOMPARE(fields::FieldKey(u"MIEJSCOWOŚĆ"), fields::FieldKey(u"miejscowość"));
    QCOMPARE(fields::FieldKey(u"Data\u00a0zawarcia"), fields::FieldKey(u"data zawarcia"));
    QVERIFY(fields::FieldKey(u"Najemca 2") != key);
    QVERIFY(fields::IsMarker(u"{{ Miejscowość | Warszawa }}"));
    QVERIFY(!fields::IsMarker(u"{{A}} "));
    QVERIFY(!fields::IsMarker(u"{{A}}{{B}}"));
}

// Tables, lists and pictures add positions of their own: the markers are
// found where a cursor finds them.
void TestDocumentFields::markersAtDocumentPositions()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Wstęp "));
    c.insertImage(QImage(4, 4, QImage::Format_RGB32));
    c.insertText(QStringLiteral(" {{A}}"));
    QTextTable *table = c.insertTable(2, 2);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("w tabeli {{B|x}}"));
    c.movePosition(QTextCursor::End);
    c.insertBlock();
    c.insertText(QStringLiteral("koniec {{C}}"));

    const QList<fields::Marker> markers = fields::MarkersInDocument(doc);
    QCOMPARE(markers.size(), 3);
    for (const fields::Marker &m : markers) {
        QTextCursor at(&doc);
        at.setPosition(m.start);
        at.setPosition(m.start + m.length, QTextCursor::KeepAnchor);
        QCOMPARE(at.selectedText(), QStringLiteral("{{%1}}").arg(m.defaultValue.isEmpty() ? m.name : m.name + "|" + m.defaultValue));
    }

    // A bold part inside the braces keeps the marker; a paragraph break ends it.
    QTextDocument lease;
    testsupport::readInto(lease, LeaseRtf);
    QCOMPARE(described(fields::MarkersInDocument(lease)),
             (QStringList{"9:11:Najemca:", "24:24:Miejscowość:Warszawa", "58:13:najemca:"}));
}

void TestDocumentFields::fieldsInOrderOfFirstPlace()
{
    QTextDocument doc;
    testsupport::readInto(doc, LeaseRtf);
    DocumentFields fields;
    fields.scan(&doc);
    QCOMPARE(fields.fields().size(), 2);
    QCOMPARE(fields.fields()[0].name, QStringLiteral("Najemca"));
    QCOMPARE(fields.fields()[0].count, 2);
    QCOMPARE(fields.fields()[1].name, QStringLiteral("Miejscowość"));
    QCOMPARE(fields.fields()[1].defaultValue, QStringLiteral("Warszawa"));
    QCOMPARE(fields.fields()[1].count, 1);
    QCOMPARE(fields.indexOf(fields::FieldKey(u"NAJEMCA")), 0);
    QCOMPARE(fields.unfilledNames(), (QStringList{"Najemca", "Miejscowość"}));
}

// The value takes the format of the marker's first character at each place;
// emptying brings every marker back as it was written, formats included.
void TestDocumentFields::fillEmptyAndRefill()
{
    QTextDocument doc;
    testsupport::readInto(doc, LeaseRtf);
    const QStringList before = testsupport::summary(doc);
    DocumentFields fields;
    fields.scan(&doc);

    QCOMPARE(fields.fill(0, QStringLiteral("Jan Kowalski")), 2);
    QCOMPARE(textOf(doc), QStringLiteral("Najemca: Jan Kowalski, w {{Miejscowość|Warszawa}}.\n"
                                         "Podpis: Jan Kowalski\nPrzerwany: {{Naj\nemca}} koniec."));
    const int first = int(textOf(doc).indexOf(u"Jan"));
    const int second = int(textOf(doc).lastIndexOf(u"Jan"));
    QVERIFY(!formatAt(doc, first).font().bold());
    QVERIFY(!formatAt(doc, first + 4).font().bold()); // the whole value as the "{"
    QVERIFY(formatAt(doc, second).fontItalic());
    QCOMPARE(fields.unfilledNames(), (QStringList{"Miejscowość"}));

    QCOMPARE(fields.fill(1, QStringLiteral("Kraków")), 1);
    QCOMPARE(fields.unfilledNames(), QStringList());
    QCOMPARE(fields.fill(0, QString()), 2);
    QCOMPARE(fields.fill(1, QString()), 1);
    QCOMPARE(testsupport::summary(doc), before);

    QCOMPARE(fields.fill(0, QStringLiteral("Anna Nowak")), 2);
    QCOMPARE(fields.fill(0, QStringLiteral("Anna Nowak-Wiśniewska")), 2);
    QVERIFY(textOf(doc).startsWith(QStringLiteral("Najemca: Anna Nowak-Wiśniewska, w")));
    QCOMPARE(fields.fill(0, QString()), 2);
    QCOMPARE(testsupport::summary(doc), before);
}

// The modified flag stays as it was through a fill, its undo and its redo,
// whichever it was.
void TestDocumentFields::fillingIsNotAnEdit()
{
    for (const bool modified : {false, true}) {
        QTextDocument doc;
        compose(doc, LeaseRtf);
        doc.setModified(modified);
        DocumentFields fields;
        fields.scan(&doc);
        fields.fill(0, QStringLiteral("Jan"));
        QCOMPARE(doc.isModified(), modified);
        doc.undo();
        QCOMPARE(doc.isModified(), modified);
        doc.redo();
        QCOMPARE(doc.isModified(), modified);
        fields.fill(0, QString());
        QCOMPARE(doc.isModified(), modified);
    }
}

// A fill is a step of the history between the user's own: undone, every
// place shows the marker again and the field is unfilled; redone, filled.
void TestDocumentFields::fillIsOneUndoStep()
{
    QTextDocument doc;
    compose(doc, LeaseRtf);
    QTextCursor user(&doc);
    user.movePosition(QTextCursor::End);
    user.insertText(QStringLiteral("dopisek"));
    const QStringList typed = testsupport::summary(doc);
    doc.setModified(false);

    DocumentFields fields;
    int begun = 0;
    QList<QList<int>> ended;
    fields.setReplayListeners([&] { ++begun; }, [&](const QList<int> &changed) { ended.append(changed); });
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("Jan"));
    const QStringList filled = testsupport::summary(doc);
    user.insertText(QStringLiteral("!"));

    doc.undo(); // the "!"
    QCOMPARE(testsupport::summary(doc), filled);
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jan"));
    QCOMPARE(begun, 0);
    doc.undo(); // the fill
    QCOMPARE(testsupport::summary(doc), typed);
    QCOMPARE(fields.fields().at(0).value, QString());
    QCOMPARE(fields.fields().at(0).count, 2);
    QCOMPARE(fields.unfilledNames(), (QStringList{"Najemca", "Miejscowość"}));
    QCOMPARE(begun, 1);
    QCOMPARE(ended, QList<QList<int>>{{0}});
    QVERIFY(!doc.isModified());
    doc.undo(); // the user's text before it
    QVERIFY(!textOf(doc).endsWith(QStringLiteral("dopisek")));

    doc.redo();
    doc.redo();
    QCOMPARE(testsupport::summary(doc), filled);
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jan"));
    QCOMPARE(fields.unfilledNames(), QStringList{"Miejscowość"});
    QCOMPARE(ended.size(), 2);
    doc.redo();
    QVERIFY(textOf(doc).endsWith(QStringLiteral("dopisek!")));

    // The places are the field's again: a new value reaches them all.
    QCOMPARE(fields.fill(0, QStringLiteral("Ewa")), 2);
    QCOMPARE(textOf(doc).count(QStringLiteral("Ewa")), 2);
    doc.undo();
    QCOMPARE(textOf(doc).count(QStringLiteral("Jan")), 2);
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jan"));
}

// Key by key, a value is one step; leaving it (or another field) starts
// the next.
void TestDocumentFields::typedValueIsOneStep()
{
    QTextDocument doc;
    compose(doc, LeaseRtf);
    const QStringList composed = testsupport::summary(doc);
    DocumentFields fields;
    fields.scan(&doc);
    for (const QString value : {"J", "Ja", "Jan"})
        fields.fill(0, value, DocumentFields::Undo::Typing);
    fields.fill(1, QStringLiteral("K"), DocumentFields::Undo::Typing);
    fields.fill(1, QStringLiteral("Kr"), DocumentFields::Undo::Typing);
    fields.endTyping();
    fields.fill(1, QStringLiteral("Kra"), DocumentFields::Undo::Typing);
    QVERIFY(textOf(doc).startsWith(QStringLiteral("Najemca: Jan, w Kra.")));

    doc.undo();
    QCOMPARE(fields.fields().at(1).value, QStringLiteral("Kr"));
    doc.undo();
    QCOMPARE(fields.fields().at(1).value, QString());
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jan"));
    doc.undo();
    QCOMPARE(testsupport::summary(doc), composed);
    QVERIFY(!doc.isUndoAvailable());
    doc.redo();
    QCOMPARE(textOf(doc).count(QStringLiteral("Jan")), 2);
    // Typing after an undo starts anew; the undone steps are gone.
    fields.fill(0, QStringLiteral("Jana"), DocumentFields::Undo::Typing);
    doc.undo();
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jan"));
    doc.redo();
    QVERIFY(!doc.isRedoAvailable());
    QCOMPARE(fields.fields().at(0).value, QStringLiteral("Jana"));
    QCOMPARE(fields.fields().at(1).value, QString());
}

// Places that touch each other, undone and redone in several orders, are
// found where they are: the cursors are set from what the fields held, not
// left to drift with the text undone around them.
void TestDocumentFields::placesStayExactThroughUndo()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("{{A}}{{B}}|{{B}}{{A}}"));
    doc.clearUndoRedoStacks();
    DocumentFields fields;
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("a"));
    fields.fill(1, QStringLiteral("bb"));
    QCOMPARE(textOf(doc), QStringLiteral("abb|bba"));
    doc.undo();
    QCOMPARE(textOf(doc), QStringLiteral("a{{B}}|{{B}}a"));
    doc.undo();
    QCOMPARE(textOf(doc), QStringLiteral("{{A}}{{B}}|{{B}}{{A}}"));
    doc.redo();
    QCOMPARE(fields.fill(1, QStringLiteral("x")), 2);
    QCOMPARE(fields.fill(0, QStringLiteral("yy")), 2);
    QCOMPARE(textOf(doc), QStringLiteral("yyx|xyy"));
    QCOMPARE(fields.fill(0, QString()), 2);
    QCOMPARE(fields.fill(1, QString()), 2);
    QCOMPARE(textOf(doc), QStringLiteral("{{A}}{{B}}|{{B}}{{A}}"));
    QVERIFY(fields.unfilledNames() == (QStringList{"A", "B"}));
}

// The values a new document comes with are no step of its history; where
// the history holds the user's steps, they stay and the fill is a step.
void TestDocumentFields::settingUpLeavesNoStep()
{
    QTextDocument doc;
    compose(doc, LeaseRtf);
    DocumentFields fields;
    fields.scan(&doc);
    fields.fill({{0, QStringLiteral("Jan")}, {1, QStringLiteral("Kraków")}}, DocumentFields::Undo::Quiet);
    QVERIFY(!doc.isUndoAvailable());
    QVERIFY(!doc.isModified());

    QTextCursor user(&doc);
    user.movePosition(QTextCursor::End);
    user.insertText(QStringLiteral("dopisek"));
    fields.fill(0, QStringLiteral("Ewa"), DocumentFields::Undo::Quiet);
    doc.undo();
    QCOMPARE(textOf(doc).count(QStringLiteral("Jan")), 2);
    doc.undo();
    QVERIFY(!textOf(doc).endsWith(QStringLiteral("dopisek")));
    QVERIFY(!doc.isUndoAvailable());
}

void TestDocumentFields::replacementsAreReported()
{
    QTextDocument doc;
    compose(doc, LeaseRtf);
    DocumentFields fields;
    QList<QList<int>> reported;
    fields.setReplacementListener([&](int position, int removed, int added) { reported.append({position, removed, added}); });
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("Jan"));
    // The second place moved by the first one's shrinking.
    QCOMPARE(reported, (QList<QList<int>>{{9, 11, 3}, {50, 13, 3}}));
    reported.clear();
    fields.fill(0, QStringLiteral("Jan"));
    QVERIFY(reported.isEmpty()); // nothing to change
}

// Text typed next to a value stays out of it; a place typed into by hand is
// the user's and is no longer filled.
void TestDocumentFields::userTextIsNeverOverwritten()
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("{{A}} i {{A}} i {{A}}"));
    DocumentFields fields;
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("xx"));
    QCOMPARE(textOf(doc), QStringLiteral("xx i xx i xx"));

    QTextCursor user(&doc);
    user.setPosition(2);
    user.insertText(QStringLiteral("yz")); // right after the first value
    user.setPosition(7);
    user.insertText(QStringLiteral("<")); // right before the second
    user.setPosition(14);
    user.insertText(QStringLiteral("w")); // into the third
    QCOMPARE(textOf(doc), QStringLiteral("xxyz i <xx i xwx"));

    QCOMPARE(fields.fill(0, QStringLiteral("Ala")), 2);
    QCOMPARE(textOf(doc), QStringLiteral("Alayz i <Ala i xwx"));
    QCOMPARE(fields.fill(0, QString()), 2);
    QCOMPARE(textOf(doc), QStringLiteral("{{A}}yz i <{{A}} i xwx"));

    // A place deleted with the text around it is gone.
    user.setPosition(0);
    user.setPosition(7, QTextCursor::KeepAnchor);
    user.removeSelectedText();
    QCOMPARE(fields.fill(0, QStringLiteral("B")), 1);
    QCOMPARE(textOf(doc), QStringLiteral(" i <B i xwx"));
}

void TestDocumentFields::valuesAreOneLine()
{
    QTextDocument doc;
    QTextCursor(&doc).insertText(QStringLiteral("[{{A}}]"));
    DocumentFields fields;
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("a\nb\u2029c\td"));
    QCOMPARE(doc.blockCount(), 1);
    QCOMPARE(textOf(doc), QStringLiteral("[a b c d]"));
    // No more than the most a value may have.
    const QString tooLong(fields::MaxValueLength + 5, u'v');
    fields.fill(0, tooLong);
    QCOMPARE(textOf(doc), "[" + tooLong.left(fields::MaxValueLength) + "]");
    fields.fill(0, QStringLiteral("   "));
    QCOMPARE(textOf(doc), QStringLiteral("[{{A}}]"));
    QCOMPARE(fields.unfilledNames(), QStringList{"A"});
}

void TestDocumentFields::deletedDocumentForgetsItsFields()
{
    DocumentFields fields;
    {
        QTextDocument doc;
        QTextCursor(&doc).insertText(QStringLiteral("{{A}}"));
        fields.scan(&doc);
        QCOMPARE(fields.fields().size(), 1);
    }
    QCOMPARE(fields.fill(0, QStringLiteral("x")), 0);
    QVERIFY(fields.fields().isEmpty());
    QVERIFY(fields.unfilledNames().isEmpty());
}

QTEST_MAIN(TestDocumentFields)
#include "tst_documentfields.moc"
