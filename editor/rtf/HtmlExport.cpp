/*
 * Mends Qt's HTML in one pass: mendHtml copies the text between tags as it stands, swaps a leading
 * doctype for the HTML5 one and hands each '<' followed by an ASCII letter to rewriteStartTag.
 * That tag is read into a list of attributes (readAttributes), repeats are folded into the first
 * (mergeAttribute), the HTML5 changes are made (modernise) and the tag is written anew
 * (writeAttribute). A tag that cannot be read is not rewritten: only its '<' is copied, and the
 * rest is scanned again as text.
 */
#include "editor/rtf/HtmlExport.h"

#include <QList>
#include <QRegularExpression>
#include <QTextDocument>

namespace rtf {

namespace {

// hasValue tells a bare attribute (checked) from one with an empty value (alt=""); writeAttribute
// writes no '=' without it.
struct Attribute {
    QString name;
    QString value;
    bool hasValue = false;
};

bool isAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A quote among these means a name of no characters, which readAttributes takes as a tag it does
// not understand.
bool endsName(QChar c)
{
    return c.isSpace() || c == u'=' || c == u'>' || c == u'/' || c == u'"' || c == u'\'';
}

// Reads the attributes of the start tag whose name ends at i. Returns the
// position after its '>', or -1 when the tag does not end (then it is left
// as it stands).
qsizetype readAttributes(const QString &html, qsizetype i, QList<Attribute> &attributes, bool &selfClosing)
{
    const qsizetype n = html.size();
    selfClosing = false;
    while (i < n) {
        while (i < n && html.at(i).isSpace())
            ++i;
        if (i >= n)
            return -1;
        if (html.at(i) == u'>')
            return i + 1;
        // Any later attribute clears the flag again, so only a slash with nothing but spaces
        // between it and '>' makes the tag self-closing.
        if (html.at(i) == u'/') {
            selfClosing = true;
            ++i;
            continue;
        }
        Attribute a;
        const qsizetype nameStart = i;
        while (i < n && !endsName(html.at(i)))
            ++i;
        if (i == nameStart) // a stray quote: not a tag we understand
            return -1;
        a.name = html.mid(nameStart, i - nameStart);
        selfClosing = false;
        qsizetype j = i;
        while (j < n && html.at(j).isSpace())
            ++j;
        // A quoted value runs to the same quote, a '>' inside included; an unquoted one stops at a
        // space or '>'. For width=12.5> the value is 12.5 and i is left on the '>'.
        if (j < n && html.at(j) == u'=') {
            ++j;
            while (j < n && html.at(j).isSpace())
                ++j;
            if (j >= n)
                return -1;
            const QChar quote = html.at(j);
            if (quote == u'"' || quote == u'\'') {
                const qsizetype close = html.indexOf(quote, j + 1);
                if (close < 0)
                    return -1;
                a.value = html.mid(j + 1, close - j - 1);
                i = close + 1;
            } else {
                const qsizetype start = j;
                while (j < n && !html.at(j).isSpace() && html.at(j) != u'>')
                    ++j;
                a.value = html.mid(start, j - start);
                i = j;
            }
            a.hasValue = true;
        }
        attributes.append(a);
    }
    return -1;
}

// A length attribute must be a whole number; Qt writes fractions.
QString wholeLength(const QString &value)
{
    // Example: "12.5" becomes "13" (qRound64 rounds half away from zero) and "50.4%" becomes
    // "50%"; a value such as "12px" or "auto" does not match and comes back unchanged.
    static const QRegularExpression number(QStringLiteral("^\\s*(\\d+(?:\\.\\d+)?)(%?)\\s*$"));
    const QRegularExpressionMatch m = number.match(value);
    if (!m.hasMatch())
        return value;
    return QString::number(qRound64(m.captured(1).toDouble())) + m.captured(2);
}

void mergeAttribute(QList<Attribute> &kept, const Attribute &a)
{
    const bool isStyle = a.name.compare(u"style", Qt::CaseInsensitive) == 0;
    for (Attribute &k : kept) {
        if (k.name.compare(a.name, Qt::CaseInsensitive) != 0)
            continue;
        // Two styles "color:red" and "margin:0" become "color:red; margin:0". A repeated style
        // without a value is dropped like any other repeat.
        if (isStyle && a.hasValue) {
            QString first = k.value.trimmed();
            if (!first.isEmpty() && !first.endsWith(u';'))
                first += u';';
            k.value = first.isEmpty() ? a.value.trimmed() : first + u' ' + a.value.trimmed();
            k.hasValue = true;
        }
        return; // any other repeated attribute: a parser keeps the first
    }
    // Width and height are made whole only when first kept; their repeats were dropped above.
    Attribute copy = a;
    if (copy.hasValue && (copy.name.compare(u"width", Qt::CaseInsensitive) == 0
                          || copy.name.compare(u"height", Qt::CaseInsensitive) == 0)) {
        copy.value = wholeLength(copy.value);
    }
    kept.append(copy);
}

// HTML5 dropped the align attribute of paragraphs and cells and wants an
// alternative text for every picture.
void modernise(const QString &element, QList<Attribute> &attributes)
{
    const bool isPicture = element.compare(u"img", Qt::CaseInsensitive) == 0;
    bool hasAlt = false;
    // takeAt(i--) takes the align out and leaves i on the attribute that moved into its place. A
    // valued align becomes text-align in the style, which is joined onto a style already kept or
    // appended last; a bare align is dropped.
    for (qsizetype i = 0; i < attributes.size(); ++i) {
        const QString &name = attributes.at(i).name;
        hasAlt = hasAlt || name.compare(u"alt", Qt::CaseInsensitive) == 0;
        if (isPicture || element.compare(u"table", Qt::CaseInsensitive) == 0
            || name.compare(u"align", Qt::CaseInsensitive) != 0) {
            continue;
        }
        const Attribute align = attributes.takeAt(i--);
        if (align.hasValue)
            mergeAttribute(attributes, Attribute{QStringLiteral("style"),
                                                 QStringLiteral("text-align:%1;").arg(align.value), true});
    }
    // An alt with a value was seen, or one is added as alt="".
    if (isPicture && !hasAlt)
        attributes.append(Attribute{QStringLiteral("alt"), QString(), true});
}

void writeAttribute(const Attribute &a, QString &out)
{
    out += u' ';
    out += a.name;
    if (!a.hasValue)
        return;
    QString value = a.value;
    QChar quote = u'"';
    // Double quotes unless the value holds one; single quotes when it holds only double quotes;
    // with both, the double quotes become &quot;.
    if (value.contains(u'"')) {
        if (value.contains(u'\''))
            value.replace(u'"', QLatin1String("&quot;"));
        else
            quote = u'\'';
    }
    out += u'=';
    out += quote;
    out += value;
    out += quote;
}

// Rewrites the start tag at lt into out; returns the position after it, or
// -1 when it is no start tag.
qsizetype rewriteStartTag(const QString &html, qsizetype lt, QString &out)
{
    // The name runs over ASCII letters and digits; mendHtml has already made sure that the first
    // is a letter.
    qsizetype i = lt + 1;
    while (i < html.size() && (isAsciiLetter(html.at(i)) || html.at(i).isDigit()))
        ++i;
    const QString name = html.mid(lt + 1, i - lt - 1);
    QList<Attribute> attributes;
    bool selfClosing = false;
    const qsizetype end = readAttributes(html, i, attributes, selfClosing);
    if (end < 0)
        return -1;
    QList<Attribute> kept;
    for (const Attribute &a : std::as_const(attributes))
        mergeAttribute(kept, a);
    modernise(name, kept);
    out += u'<';
    out += name;
    for (const Attribute &a : std::as_const(kept))
        writeAttribute(a, out);
    out += selfClosing ? QLatin1String(" />") : QLatin1String(">");
    return end;
}

} // namespace

QString mendHtml(const QString &html)
{
    QString out;
    out.reserve(html.size() + 16);
    qsizetype i = 0;
    const qsizetype n = html.size();
    // The markup follows HTML5, not the HTML 4.0 Strict Qt declares.
    if (html.startsWith(QLatin1String("<!DOCTYPE"), Qt::CaseInsensitive)) {
        // The first '>' in the text closes the doctype; without one the doctype is left as it
        // stands.
        const qsizetype end = html.indexOf(u'>');
        if (end > 0) {
            out += QLatin1String("<!DOCTYPE html>");
            i = end + 1;
        }
    }
    while (i < n) {
        const qsizetype lt = html.indexOf(u'<', i);
        if (lt < 0) {
            out += QStringView(html).sliced(i);
            break;
        }
        out += QStringView(html).sliced(i, lt - i);
        // End tags, comments and a '<' not followed by a letter take the path below: the '<' is
        // copied and the text after it is scanned as text.
        if (lt + 1 < n && isAsciiLetter(html.at(lt + 1))) {
            const qsizetype end = rewriteStartTag(html, lt, out);
            // A tag that was read ends after its '>', so end is then beyond lt and above 0.
            if (end > 0) {
                i = end;
                continue;
            }
        }
        out += u'<';
        i = lt + 1;
    }
    return out;
}

QString toHtml(const QTextDocument &document)
{
    return mendHtml(document.toHtml());
}

} // namespace rtf
