// Fields in a document: which double braces are markers, where they stand
// in a document whatever its structure, and filling, emptying and refilling
// every place of a field without touching the user's own text, the undo
// history or the modified flag.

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

void TestDocumentFields::fillingIsNotAnEdit()
{
    QTextDocument doc;
    testsupport::readInto(doc, LeaseRtf);
    QTextCursor user(&doc);
    user.movePosition(QTextCursor::End);
    user.insertText(QStringLiteral("dopisek"));
    QVERIFY(doc.isUndoAvailable());
    doc.setModified(false);

    DocumentFields fields;
    fields.scan(&doc);
    fields.fill(0, QStringLiteral("Jan"));
    QVERIFY(!doc.isModified());
    QVERIFY(!doc.isUndoAvailable()); // a step recorded before no longer fits the text
    QVERIFY(doc.isUndoRedoEnabled());
    doc.setModified(true);
    fields.fill(0, QString());
    QVERIFY(doc.isModified());
    QVERIFY(!doc.isUndoAvailable());

    // The user's next edit is undone on its own.
    user.insertText(QStringLiteral("!"));
    doc.undo();
    QVERIFY(textOf(doc).endsWith(QStringLiteral("dopisek")));
    QVERIFY(textOf(doc).startsWith(QStringLiteral("Najemca: {{Najemca}}")));
}

void TestDocumentFields::replacementsAreReported()
{
    QTextDocument doc;
    testsupport::readInto(doc, LeaseRtf);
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
