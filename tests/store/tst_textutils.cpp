// Record keys, text helpers, stamp texts and field display texts.

#include "store/TextUtils.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <limits>

// Qt Test runs each private slot as one test, and a slot with a matching _data slot runs once per
// row that the _data slot adds. Each row fetches its columns by name with QFETCH.
class TestTextUtils : public QObject {
    Q_OBJECT
private slots:
    void newGidIsThirtyTwoUpperHexDigits();
    void newGidsDiffer();

    void removeChars_data();
    void removeChars();
    void getToken_data();
    void getToken();
    void replaceText_data();
    void replaceText();
    void replaceChars_data();
    void replaceChars();
    void countChar_data();
    void countChar();

    void stampText_data();
    void stampText();
    void stampTextIgnoresTheSystemLocale();

    void numberText_data();
    void numberText();
    void valueText_data();
    void valueText();
    void nullText_data();
    void nullText();
    void nullDateShowsTheCurrentStamp();
};

void TestTextUtils::newGidIsThirtyTwoUpperHexDigits()
{
    // The pattern is static, so it is compiled once for all fifty keys. It allows only uppercase
    // hex digits, so a key with hyphens or braces fails.
    static const QRegularExpression gid(QStringLiteral("^[0-9A-F]{32}$"));
    for (int i = 0; i < 50; ++i) {
        // The hex digits of a UUID group as 8-4-4-4-12, so once the hyphens are gone the version
        // digit that opens the third group sits at index 8 + 4 = 12.
        const QString key = NewGid();
        QVERIFY2(gid.match(key).hasMatch(), qPrintable(key));
        // A version 4 UUID keeps its version digit in its standard place.
        QCOMPARE(key.at(12), QLatin1Char('4'));
    }
}

void TestTextUtils::newGidsDiffer()
{
    QSet<QString> seen;
    for (int i = 0; i < 1000; ++i)
        seen.insert(NewGid());
    // The set keeps one copy of any repeated key, so a size of 1000 proves that no two of the
    // thousand keys were equal.
    QCOMPARE(seen.size(), 1000);
}

void TestTextUtils::removeChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("expected");
    // Each character of chars is removed wherever it appears, in any order: '{', '-' and '}' leave
    // "ABCDEF". The Polish row checks that letters outside ASCII match as single characters.
    QTest::newRow("braces and hyphens") << "{AB-CD-EF}" << "{-}" << "ABCDEF";
    QTest::newRow("empty chars") << "a-b" << "" << "a-b";
    QTest::newRow("empty text") << "" << "-" << "";
    QTest::newRow("every character goes") << "aaa" << "a" << "";
    QTest::newRow("Polish letters") << "zażółć" << "żł" << "zaóć";
    QTest::newRow("none present") << "abc" << "xyz" << "abc";
}

void TestTextUtils::removeChars()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, expected);
    QCOMPARE(RemoveChars(text, chars), expected);
}

void TestTextUtils::getToken_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sep");
    QTest::addColumn<QString>("expected");
    // Tokens are counted from 1. An index below 1 or past the last token gives empty text, and an
    // empty token between two adjacent separators still takes its own place.
    QTest::newRow("second of a;bc;d") << 2 << "a;bc;d" << ";" << "bc";
    QTest::newRow("first") << 1 << "a;bc;d" << ";" << "a";
    QTest::newRow("last") << 3 << "a;bc;d" << ";" << "d";
    QTest::newRow("beyond the last") << 4 << "a;bc;d" << ";" << "";
    QTest::newRow("index zero") << 0 << "a;bc;d" << ";" << "";
    QTest::newRow("negative index") << -1 << "a;b" << ";" << "";
    QTest::newRow("empty text") << 1 << "" << ";" << "";
    QTest::newRow("empty middle token") << 2 << "a;;b" << ";" << "";
    QTest::newRow("after an empty token") << 3 << "a;;b" << ";" << "b";
    QTest::newRow("leading separator") << 1 << ";a" << ";" << "";
    QTest::newRow("trailing separator") << 2 << "a;" << ";" << "";
    QTest::newRow("no separator, first") << 1 << "abc" << ";" << "abc";
    QTest::newRow("no separator, second") << 2 << "abc" << ";" << "";
    // The display text and the key are joined by KeySeparator, so tokens 1 and 2 recover them.
    const QString entry = QStringLiteral("Umowa najmu") + KeySeparator + QStringLiteral("0123ABCDDW");
    QTest::newRow("entry display text") << 1 << entry << QString(KeySeparator) << "Umowa najmu";
    QTest::newRow("entry key") << 2 << entry << QString(KeySeparator) << "0123ABCDDW";
}

void TestTextUtils::getToken()
{
    QFETCH(int, n);
    QFETCH(QString, text);
    QFETCH(QString, sep);
    QFETCH(QString, expected);
    // Only the first character of the sep column is passed, so the separator is always a single
    // character.
    QCOMPARE(GetToken(n, text, sep.at(0)), expected);
}

void TestTextUtils::replaceText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("repl");
    QTest::addColumn<QString>("expected");
    // The expected texts show two behaviours. Text inserted as a replacement is not searched again
    // ("aaa" becomes "aaaaaa", and "ab" becomes "abb"). A removal that brings two halves together
    // removes the joined match as well: "aaabbbc" goes to "aabbc", then "abc", then "c".
    QTest::newRow("inserted text is not searched again") << "aaa" << "a" << "aa" << "aaaaaa";
    QTest::newRow("removal joins halves") << "aabb" << "ab" << "" << "";
    QTest::newRow("removal joins halves twice") << "aaabbbc" << "ab" << "" << "c";
    QTest::newRow("removal of a longer word") << "xabcabcabcy" << "abc" << "" << "xy";
    QTest::newRow("nested removal") << "ababcc" << "abc" << "" << "";
    QTest::newRow("plain replacement") << "a, b, c" << ", " << ";" << "a;b;c";
    QTest::newRow("replacement contains find") << "ab" << "b" << "bb" << "abb";
    QTest::newRow("no occurrence") << "abc" << "x" << "y" << "abc";
    QTest::newRow("find equals repl") << "abc" << "b" << "b" << "abc";
    // An empty find text leaves the input unchanged rather than matching between characters.
    QTest::newRow("empty find") << "abc" << "" << "x" << "abc";
    QTest::newRow("empty text") << "" << "a" << "b" << "";
    QTest::newRow("case matters") << "aA" << "a" << "" << "A";
    QTest::newRow("quote doubling") << "it's" << "'" << "''" << "it''s";
}

void TestTextUtils::replaceText()
{
    QFETCH(QString, text);
    QFETCH(QString, find);
    QFETCH(QString, repl);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceText(text, find, repl), expected);
}

void TestTextUtils::replaceChars_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("chars");
    QTest::addColumn<QString>("repl");
    QTest::addColumn<QString>("expected");
    // Every occurrence of every listed character becomes the whole repl text, so each blank in "
    // A, B" turns into ':'.
    QTest::newRow("column list to value list") << " A, B" << " " << ":" << ":A,:B";
    QTest::newRow("control characters to blanks") << "a\tb\nc\rd" << "\t\n\r" << " " << "a b c d";
    // The characters are replaced one after another over the whole text. 'a' becomes 'b' to give
    // "bb", and the later 'b' to 'b' step changes nothing.
    QTest::newRow("characters in turn") << "ab" << "ab" << "b" << "bb";
    QTest::newRow("empty chars") << "abc" << "" << "x" << "abc";
    QTest::newRow("removal") << "a-b_c" << "-_" << "" << "abc";
}

void TestTextUtils::replaceChars()
{
    QFETCH(QString, text);
    QFETCH(QString, chars);
    QFETCH(QString, repl);
    QFETCH(QString, expected);
    QCOMPARE(ReplaceChars(text, chars, repl), expected);
}

void TestTextUtils::countChar_data()
{
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    // Adjacent occurrences count separately, so "\n\n" adds 2 to the total of 3.
    QTest::newRow("line feeds") << "\n" << "a\nb\n\nc" << 3;
    QTest::newRow("empty text") << "a" << "" << 0;
    QTest::newRow("absent") << "x" << "abc" << 0;
    QTest::newRow("case matters") << "a" << "aAa" << 2;
}

void TestTextUtils::countChar()
{
    QFETCH(QString, c);
    QFETCH(QString, text);
    QFETCH(int, expected);
    // Only the first character of the c column is counted.
    QCOMPARE(CountChar(c.at(0), text), expected);
}

void TestTextUtils::stampText_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QDateTime>("value");
    QTest::addColumn<QString>("expected");
    const QDateTime t(QDate(2024, 3, 7), QTime(9, 5, 2));
    // The last column names the smallest unit that is shown (y, M, d, h, m or s). The fill column
    // names the unit down to which the stamp is padded with zeros. A fill that does not reach
    // below last, such as "y", adds nothing.
    QTest::newRow("full stamp") << "s" << "y" << t << "2024-03-07 09:05:02";
    QTest::newRow("date") << "d" << "y" << t << "2024-03-07";
    QTest::newRow("day padded with zero time") << "d" << "s" << t << "2024-03-07 00:00:00";
    QTest::newRow("year") << "y" << "y" << t << "2024";
    // The month is the last real unit and the day is filled, so the stamp ends in "-00". The 7th
    // of the month is dropped.
    QTest::newRow("month padded to day") << "M" << "d" << t << "2024-03-00";
    QTest::newRow("hour padded to minute") << "h" << "m" << t << "2024-03-07 09:00";
    QTest::newRow("minute") << "m" << "y" << t << "2024-03-07 09:05";
    QTest::newRow("afternoon on the 24-hour clock")
        << "s" << "y" << QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)) << "1999-12-31 23:59:59";
    QTest::newRow("milliseconds are dropped")
        << "s" << "y" << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0, 999)) << "2000-01-01 00:00:00";
    // An invalid QDateTime gives empty text whatever last and fill are.
    QTest::newRow("zero date, full") << "s" << "y" << QDateTime() << "";
    QTest::newRow("zero date, padded") << "d" << "s" << QDateTime() << "";
    QTest::newRow("zero date, year") << "y" << "y" << QDateTime() << "";
}

void TestTextUtils::stampText()
{
    QFETCH(QString, last);
    QFETCH(QString, fill);
    QFETCH(QDateTime, value);
    QFETCH(QString, expected);
    QCOMPARE(StampText(last.at(0), fill.at(0), value), expected);
}

void TestTextUtils::stampTextIgnoresTheSystemLocale()
{
    // The default QLocale is restored before either QCOMPARE runs. A failed QCOMPARE returns from
    // the slot at once, which would leave the Arabic default in place for every later test.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt)); // native digits
    const QString stamp = StampText(QLatin1Char('s'), QLatin1Char('y'),
                                    QDateTime(QDate(2024, 3, 7), QTime(9, 5, 2)));
    const QString number = NumberText(1234.5);
    QLocale::setDefault(saved);
    QCOMPARE(stamp, QStringLiteral("2024-03-07 09:05:02"));
    QCOMPARE(number, QStringLiteral("1234.5"));
}

void TestTextUtils::numberText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0.0 << "0";
    // Negative zero prints without a sign.
    QTest::newRow("negative zero") << -0.0 << "0";
    QTest::newRow("integer") << 42.0 << "42";
    QTest::newRow("fraction") << 3.25 << "3.25";
    QTest::newRow("negative") << -1.5 << "-1.5";
    QTest::newRow("tenth, shortest form") << 0.1 << "0.1";
    // Numbers are rounded to 15 significant digits: 2/3 gives 0.666666666666667.
    QTest::newRow("one third to 15 digits") << 1.0 / 3.0 << "0.333333333333333";
    QTest::newRow("rounded to 15 digits") << 2.0 / 3.0 << "0.666666666666667";
    // Fixed notation covers magnitudes from 1e-5 up to just below 1e15. Outside that range an E
    // exponent is written with no plus sign and no leading zeros.
    QTest::newRow("smallest fixed") << 0.00001 << "0.00001";
    QTest::newRow("small fixed") << 0.000123 << "0.000123";
    QTest::newRow("below the fixed range") << 0.000001 << "1E-6";
    QTest::newRow("below the fixed range, negative") << -0.0000015 << "-1.5E-6";
    QTest::newRow("fifteen integer digits") << 123456789012345.0 << "123456789012345";
    QTest::newRow("sixteen integer digits") << 1234567890123456.0 << "1.23456789012346E15";
    QTest::newRow("power of ten beyond") << 1e15 << "1E15";
    QTest::newRow("large") << 1.5e20 << "1.5E20";
    // Rounding to 15 digits turns this value into 1000000000000000. That has sixteen integer
    // digits and leaves the fixed range, so it prints as "1E15".
    QTest::newRow("rounding carries into a new digit") << 999999999999999.9 << "1E15";
    QTest::newRow("very small") << 2.5e-300 << "2.5E-300";
    QTest::newRow("money") << 1234.56 << "1234.56";
    // NaN and infinity both give empty text.
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "";
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "";
}

void TestTextUtils::numberText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(NumberText(value), expected);
}

void TestTextUtils::valueText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    const int text = int(FieldTypeClass::Text);
    const int integer = int(FieldTypeClass::Integer);
    const int boolean = int(FieldTypeClass::Boolean);
    const int number = int(FieldTypeClass::Number);
    const int date = int(FieldTypeClass::Date);
    // Text values lose trailing blanks only. Leading blanks stay, and a trailing tab survives once
    // the blank after it is gone.
    QTest::newRow("text drops trailing blanks") << text << QVariant(QStringLiteral("ab  ")) << "ab";
    QTest::newRow("text keeps leading blanks") << text << QVariant(QStringLiteral("  ab")) << "  ab";
    QTest::newRow("text keeps trailing tab") << text << QVariant(QStringLiteral("ab\t ")) << "ab\t";
    QTest::newRow("text of blanks only") << text << QVariant(QStringLiteral("   ")) << "";
    // Per its row name, a QByteArray value is read as CP1250 and converted to QString before the
    // trimming.
    QTest::newRow("text as CP1250 bytes")
        << text << QVariant(QByteArray("\xA7 \xBF\xF3\xB3w ")) << QStringLiteral("§ żółw");
    QTest::newRow("blob as text") << int(FieldTypeClass::BinaryBlob) << QVariant(QByteArray("x ")) << "x";
    QTest::newRow("integer") << integer << QVariant(123) << "123";
    QTest::newRow("negative integer") << integer << QVariant(qlonglong(-9000000000)) << "-9000000000";
    QTest::newRow("largest unsigned") << integer << QVariant(std::numeric_limits<qulonglong>::max())
                                      << "18446744073709551615";
    // A value that cannot be converted to the field's type gives empty text instead of a number.
    QTest::newRow("integer from text fails") << integer << QVariant(QStringLiteral("x")) << "";
    // Boolean fields show the words "Tak" and "Nie" rather than true and false.
    QTest::newRow("true") << boolean << QVariant(true) << "Tak";
    QTest::newRow("false") << boolean << QVariant(false) << "Nie";
    QTest::newRow("number") << number << QVariant(2.5) << "2.5";
    QTest::newRow("scientific number") << number << QVariant(1.5e20) << "1.5E20";
    QTest::newRow("number from text fails") << number << QVariant(QStringLiteral("abc")) << "";
    QTest::newRow("date and time")
        << date << QVariant(QDateTime(QDate(2023, 11, 5), QTime(14, 3, 9))) << "2023-11-05 14:03:09";
    // A bare QDate is shown with a midnight time, since date fields always use the full stamp
    // form.
    QTest::newRow("date only") << date << QVariant(QDate(2023, 11, 5)) << "2023-11-05 00:00:00";
    QTest::newRow("invalid date is the zero date") << date << QVariant(QDateTime()) << "";
    QTest::newRow("other") << int(FieldTypeClass::Other) << QVariant(5) << "";
    QTest::newRow("null text") << text << QVariant() << "";
    // A null value shows the same text as NullText for its type, so integer and number fields show
    // "0". This holds whether the QVariant is untyped or typed as double.
    QTest::newRow("null integer") << integer << QVariant() << "0";
    QTest::newRow("typed null number") << number << QVariant(QMetaType::fromType<double>()) << "0";
    QTest::newRow("null blob") << int(FieldTypeClass::BinaryBlob) << QVariant() << "";
}

void TestTextUtils::valueText()
{
    QFETCH(int, type);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QCOMPARE(ValueText(FieldTypeClass(type), value), expected);
}

void TestTextUtils::nullText_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("expected");
    QTest::newRow("text") << int(FieldTypeClass::Text) << "";
    QTest::newRow("blob") << int(FieldTypeClass::BinaryBlob) << "";
    QTest::newRow("integer") << int(FieldTypeClass::Integer) << "0";
    QTest::newRow("number") << int(FieldTypeClass::Number) << "0";
    // A null boolean shows the same word as false.
    QTest::newRow("boolean") << int(FieldTypeClass::Boolean) << "Nie";
    QTest::newRow("other") << int(FieldTypeClass::Other) << "";
}

void TestTextUtils::nullText()
{
    QFETCH(int, type);
    QFETCH(QString, expected);
    QCOMPARE(NullText(FieldTypeClass(type)), expected);
}

void TestTextUtils::nullDateShowsTheCurrentStamp()
{
    // The one-second margins on each side allow for the clock moving on between the reading and
    // the call to NullText.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QString text = NullText(FieldTypeClass::Date);
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);
    const QDateTime shown = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    QVERIFY2(shown.isValid(), qPrintable(text));
    // The lower bound is cut to whole seconds because the shown text carries no milliseconds. For
    // example, if before is 10:00:00.700, shown is compared against 10:00:00.
    QVERIFY(shown >= before.addMSecs(-before.time().msec()) && shown <= after);
}

// This test main creates only a QCoreApplication, so no display is needed. The test class is
// declared in this .cpp, so its moc output is included at the end of the file.
QTEST_GUILESS_MAIN(TestTextUtils)
#include "tst_textutils.moc"
