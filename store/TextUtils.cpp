/*
 * Turns record keys, free text and database field values into the program's fixed text forms, and
 * none of the functions keeps state between calls. The text helpers are building blocks:
 * CleanedName chains OneLineText with trimming, and NullText passes its result through
 * ReplaceChars and TrimControls. ValueText picks a converter by field class and hands a database
 * null to NullText. Dates go through StampText and numbers through NumberText, and neither follows
 * the user's regional settings.
 */
#include "store/TextUtils.h"

#include "store/Cp1250.h"

#include <QLocale>
#include <QUuid>

#include <charconv>
#include <cmath>

QString NewGid()
{
    // WithBraces gives the form {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}; removing braces and
    // hyphens leaves the 32 hex digits in their original order.
    const QString braced = QUuid::createUuid().toString(QUuid::WithBraces).toUpper();
    return RemoveChars(braced, QStringLiteral("{-}"));
}

QString RemoveChars(const QString &text, const QString &chars)
{
    QString result = text;
    if (result.isEmpty() || chars.isEmpty())
        return result;
    for (QChar c : chars)
        result.remove(c);
    return result;
}

QString OneLineText(const QString &text)
{
    QString line;
    line.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        switch (c) {
        case u'\r':
            // The LF after a CR is skipped so the pair yields a single blank: "a\r\nb" becomes "a
            // b", not "a  b".
            if (i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i; // CR LF is one line break
            line += u' ';
            break;
        case u'\n':
        case u'\t':
        case u'\v':
        case u'\f':
        case 0x0085:
        case 0x2028:
        case 0x2029:
            line += u' ';
            break;
        default:
            line += QChar(c);
        }
    }
    return line;
}

QString CleanedName(const QString &text, int maxLength)
{
    // Trimming before the cut keeps leading blanks from using up maxLength; the second trim
    // removes a blank the cut may end on. Example: "  ab cd" with maxLength 3 becomes "ab cd",
    // then "ab ", then "ab".
    return OneLineText(text).trimmed().left(maxLength).trimmed();
}

QString GetToken(int n, const QString &text, QChar sep)
{
    QString token;
    // counter is the number of the token being read: one plus the separators seen so far. With n <
    // 1 it never equals n, so the result stays empty.
    int counter = 1;
    for (QChar c : text) {
        if (c == sep)
            ++counter;
        else if (counter == n)
            token.append(c);
        // Stops at the separator that ends token n. GetToken(2, "a;;b", ';') reaches counter 3 at
        // the second ';' and returns "".
        if (counter > n)
            break;
    }
    return token;
}

QString ReplaceText(const QString &text, const QString &find, const QString &repl)
{
    if (text.isEmpty() || find.isEmpty() || find == repl)
        return text;
    QString result = text;
    if (!repl.isEmpty()) {
        // Left to right; the inserted text is never searched again.
        result.replace(find, repl);
        return result;
    }
    // Removal repeats until nothing is left, because taking one occurrence
    // out can join the halves of another. Such a join can begin at most
    // find.size() - 1 characters before the removed one, and nothing before
    // that point has matched yet, so the search resumes there.
    qsizetype from = 0;
    qsizetype at;
    while ((at = result.indexOf(find, from)) >= 0) {
        result.remove(at, find.size());
        // Example: removing "ab" from "aabb" finds it at 1 and leaves "ab"; from becomes max(0, 1
        // - 1) = 0, the next match is at 0, and the result is "".
        from = std::max<qsizetype>(0, at - (find.size() - 1));
    }
    return result;
}

QString ReplaceChars(const QString &text, const QString &chars, const QString &repl)
{
    QString result = text;
    for (QChar c : chars)
        result = ReplaceText(result, QString(c), repl);
    return result;
}

int CountChar(QChar c, const QString &text)
{
    return int(text.count(c));
}

namespace {

// How many characters of the full stamp each unit letter keeps.
int StampUnitLength(QChar unit)
{
    switch (unit.unicode()) {
    case 'y': return 4;
    case 'M': return 7;
    case 'd': return 10;
    case 'h': return 13;
    case 'm': return 16;
    default: return 19; // 's'
    }
}

// Trims blanks and control characters (everything up to code 32).
QString TrimControls(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

QString RemoveTrailingBlanks(const QString &text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
        --end;
    return text.left(end);
}

QString TextOfValue(const QVariant &value)
{
    // Byte values come from columns the connection reads without a character
    // set: they are CP1250 bytes.
    if (value.typeId() == QMetaType::QByteArray)
        return fromCp1250(value.toByteArray());
    return value.toString();
}

QString IntegerText(const QVariant &value)
{
    bool ok = false;
    if (value.typeId() == QMetaType::ULongLong) {
        const qulonglong v = value.toULongLong(&ok);
        return ok ? QString::number(v) : QString();
    }
    const qlonglong v = value.toLongLong(&ok);
    return ok ? QString::number(v) : QString();
}

QString BooleanText(bool value)
{
    return value ? QStringLiteral("Tak") : QStringLiteral("Nie");
}

QDateTime DateTimeOf(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().startOfDay();
    return value.toDateTime();
}

} // namespace

QString StampText(QChar last, QChar fill, const QDateTime &value)
{
    if (!value.isValid())
        return QString();
    static const QString zeros = QStringLiteral("0000-00-00 00:00:00");
    // The C locale: digits and separators must not follow the user's region.
    QString stamp = QLocale::c().toString(value, QLatin1String(Formats::StampFormat));
    // Example: last 'd' and fill 'm' give keep 10 and fillTo 16, so "yyyy-MM-dd HH:mm:ss" becomes
    // "yyyy-MM-dd" plus " 00:00". When fill comes no later than last, nothing is appended.
    const int keep = StampUnitLength(last);
    const int fillTo = StampUnitLength(fill);
    stamp.truncate(keep);
    if (fillTo > keep)
        stamp += zeros.mid(keep, fillTo - keep);
    return stamp;
}

QString NumberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == 0)
        return QStringLiteral("0");

    // Rounded to 15 significant digits as d.dddddddddddddde[+-]x; to_chars
    // ignores the C library's locale, which Qt sets from the environment.
    char buffer[40];
    // A precision of 14 digits after the point plus the digit before it gives the 15 significant
    // digits.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value),
                                         std::chars_format::scientific, 14);
    if (ec != std::errc())
        return QString();
    const QByteArray form(buffer, end - buffer);
    const qsizetype e = form.indexOf('e');
    // The part after 'e' holds the sign and the digits of the decimal exponent.
    const int exponent = form.mid(e + 1).toInt();
    QString digits;
    for (qsizetype i = 0; i < e; ++i) {
        if (form.at(i) != '.')
            digits += QLatin1Char(form.at(i));
    }
    // Trailing zeros of the mantissa are dropped, but a single digit always remains.
    while (digits.size() > 1 && digits.endsWith(QLatin1Char('0')))
        digits.chop(1);

    const QChar point = Formats::DecimalSeparator;
    QString text = value < 0 ? QStringLiteral("-") : QString();
    // Fixed form from 0.00001 (exponent -5) up to 15 integer digits.
    if (exponent >= -5 && exponent < 15) {
        if (exponent < 0) {
            text += QLatin1Char('0') + QString(point) + QString(-exponent - 1, QLatin1Char('0')) + digits;
        } else {
            const int intDigits = exponent + 1;
            if (digits.size() <= intDigits) {
                text += digits + QString(intDigits - digits.size(), QLatin1Char('0'));
            } else {
                text += digits.left(intDigits) + point + digits.mid(intDigits);
            }
        }
        return text;
    }
    text += digits.left(1);
    if (digits.size() > 1)
        text += point + digits.mid(1);
    text += QLatin1Char('E') + QString::number(exponent);
    return text;
}

QString ValueText(FieldTypeClass type, const QVariant &value)
{
    if (value.isNull())
        return NullText(type);
    switch (type) {
    case FieldTypeClass::Text:
    case FieldTypeClass::BinaryBlob:
        // Only spaces at the end are removed; other trailing blanks and control characters stay.
        return RemoveTrailingBlanks(TextOfValue(value));
    case FieldTypeClass::Integer:
        return IntegerText(value);
    case FieldTypeClass::Boolean:
        return value.canConvert<bool>() ? BooleanText(value.toBool()) : QString();
    case FieldTypeClass::Number: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? NumberText(v) : QString();
    }
    case FieldTypeClass::Date:
        // The fill unit 'y' lies before 's', so the full stamp is kept with no padding.
        return StampText(QLatin1Char('s'), QLatin1Char('y'), DateTimeOf(value));
    case FieldTypeClass::Other:
        break;
    }
    return QString();
}

QString NullText(FieldTypeClass type)
{
    QString text;
    switch (type) {
    case FieldTypeClass::Text:
        text = QStringLiteral(" ");
        break;
    case FieldTypeClass::Integer:
    case FieldTypeClass::Number:
        text = QStringLiteral("0");
        break;
    case FieldTypeClass::Boolean:
        text = BooleanText(false);
        break;
    case FieldTypeClass::Date:
        // A null date shows the current local time as its stamp.
        text = StampText(QLatin1Char('s'), QLatin1Char('y'), QDateTime::currentDateTime());
        break;
    case FieldTypeClass::BinaryBlob:
    case FieldTypeClass::Other:
        break;
    }
    // The single blank given for Text is removed by TrimControls, so a null text shows as "".
    return TrimControls(ReplaceChars(text, QStringLiteral("\t\n\r"), QStringLiteral(" ")));
}
