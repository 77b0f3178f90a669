#include "search/SnippetDocument.h" // Xapian first

#include "search/SearchWords.h"

#include <QByteArray>
#include <QDataStream>
#include <QIODevice>

namespace search {

namespace {

// The layout of a document's data; a change of layout is a new index format
// (search/IndexFolder.h), so old data is never read with a new layout.
constexpr quint8 DataLayout = 1;

// Adds every term of the text's words; a title's are also title terms.
// Every occurrence counts (the within-document frequency the ranking uses).
void addWords(Xapian::Document &document, const QString &text, WordForms &forms, bool title)
{
    for (const WordSpan &span : SplitWords(text)) {
        for (const QString &term : forms.termsOf(QStringView(text).mid(span.start, span.length))) {
            const std::string bytes = TermBytes(term);
            document.add_term(bytes);
            if (title)
                document.add_term(TitlePrefix + bytes);
        }
    }
}

} // namespace

std::string KeyTerm(const QString &key) { return TermBytes(QLatin1Char('Q') + key); }

Xapian::Document MakeDocument(const IndexedSnippet &snippet, WordForms &forms)
{
    Xapian::Document document;
    addWords(document, snippet.title, forms, true);
    addWords(document, snippet.text, forms, false);
    document.add_boolean_term(KeyTerm(snippet.key));
    document.add_value(VersionSlot,
                       TermBytes(QString::number(snippet.recordVersion) + u'\t' + snippet.key));

    QByteArray data;
    QDataStream out(&data, QIODevice::WriteOnly);
    // UTF-8: half the bytes of QString's own form for Polish text.
    out << DataLayout << snippet.key.toUtf8() << snippet.title.toUtf8() << snippet.schemaKey.toUtf8()
        << snippet.groupKey.toUtf8() << snippet.recordVersion << snippet.text.left(KeptTextLength).toUtf8()
        << snippet.textLeftOut;
    document.set_data(std::string(data.constData(), size_t(data.size())));
    return document;
}

IndexedSnippet ReadDocument(const Xapian::Document &document)
{
    const std::string bytes = document.get_data();
    const QByteArray data = QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size()));
    QDataStream in(data);
    quint8 layout = 0;
    in >> layout;
    IndexedSnippet snippet;
    if (layout != DataLayout)
        return snippet;
    QByteArray key, title, schemaKey, groupKey, text;
    in >> key >> title >> schemaKey >> groupKey >> snippet.recordVersion >> text >> snippet.textLeftOut;
    if (in.status() != QDataStream::Ok)
        return IndexedSnippet();
    snippet.key = QString::fromUtf8(key);
    snippet.title = QString::fromUtf8(title);
    snippet.schemaKey = QString::fromUtf8(schemaKey);
    snippet.groupKey = QString::fromUtf8(groupKey);
    snippet.text = QString::fromUtf8(text);
    return snippet;
}

bool ParseVersionValue(const std::string &value, QString &key, qint64 &version)
{
    const QString text = QString::fromStdString(value);
    const qsizetype tab = text.indexOf(u'\t');
    if (tab <= 0)
        return false;
    bool ok = false;
    version = text.left(tab).toLongLong(&ok);
    key = text.mid(tab + 1);
    return ok && !key.isEmpty();
}

} // namespace search
