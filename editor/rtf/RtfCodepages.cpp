#include "editor/rtf/RtfCodepages.h"

#include "core/Cp1250.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>

#include <array>

namespace rtf {

int codePageForCharset(int charset)
{
    switch (charset) {
    // ANSI is Western European whatever \ansicpg says: word processors and
    // the rich-edit control read such a font's bytes as 1252 too.
    case 0: return 1252;
    case 2: return SymbolCodePage;
    case 77: return 10000;
    case 78: return 10001;
    case 79: return 10003;
    case 80: return 10008;
    case 81: return 10002;
    case 83: return 10005;
    case 84: return 10004;
    case 85: return 10006;
    case 86: return 10081;
    case 87: return 10021;
    case 88: return 10029;
    case 89: return 10007;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0; // 1 default, 3 OEM and the rest: the document's page
    }
}

namespace {

// Names tried in order; ICU knows most pages under more than one name.
QList<const char *> namesFor(int codePage)
{
    switch (codePage) {
    case 437: return {"IBM437", "cp437"};
    case 850: return {"IBM850", "cp850"};
    case 852: return {"IBM852", "cp852"};
    case 866: return {"IBM866", "cp866"};
    case 874: return {"windows-874", "TIS-620"};
    case 932: return {"windows-31j", "Shift_JIS"};
    case 936: return {"GBK", "windows-936"};
    case 949: return {"windows-949", "EUC-KR"};
    case 950: return {"Big5", "windows-950"};
    case 1361: return {"johab"};
    case 10000: return {"macintosh", "x-mac-roman"};
    case 10001: return {"x-mac-japanese", "Shift_JIS"};
    case 10006: return {"x-mac-greek"};
    case 10007: return {"x-mac-cyrillic"};
    case 10029: return {"x-mac-centraleurroman", "x-mac-ce"};
    case 10081: return {"x-mac-turkish"};
    case 20127: return {"US-ASCII"};
    case 28591: return {"ISO-8859-1"};
    case 28592: return {"ISO-8859-2"};
    case 65001: return {"UTF-8"};
    default:
        break;
    }
    if (codePage >= 1250 && codePage <= 1258) {
        static const char *const windows[] = {"windows-1250", "windows-1251", "windows-1252",
                                               "windows-1253", "windows-1254", "windows-1255",
                                               "windows-1256", "windows-1257", "windows-1258"};
        return {windows[codePage - 1250]};
    }
    return {};
}

bool isDoubleByte(int codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950
        || codePage == 1361 || codePage == 10001 || codePage == 65001;
}

QChar symbolFontChar(uchar b)
{
    // Symbol font glyphs live in the private use area, as Windows maps them;
    // the font draws them there.
    return b < 0x20 ? QChar(b) : QChar(0xF000 + b);
}

} // namespace

struct TextDecoder::Page {
    bool doubleByte = false;
    std::array<QChar, 256> table{};
    QStringDecoder decoder;
};

struct TextDecoder::Cache {
    QHash<int, Page *> pages;
    int lastCodePage = -1;
    Page *last = nullptr;
    ~Cache() { qDeleteAll(pages); }
};

// A byte that is no character of a double-byte page (a lone lead byte, as
// some writers leave for "\'a9") reads as code page 1252, as other readers do.
void TextDecoder::decodeDoubleByte(Page &p, QByteArrayView bytes, QString &out)
{
    QString whole = p.decoder.decode(bytes);
    p.decoder.resetState(); // a dangling lead byte must not join the next run
    if (!whole.contains(QChar(QChar::ReplacementCharacter))) {
        out += whole;
        return;
    }
    Page *fallback = page(1252);
    for (qsizetype i = 0; i < bytes.size();) {
        const uchar b = uchar(bytes[i]);
        if (b < 0x80) {
            out += QChar(b);
            ++i;
            continue;
        }
        QString one = p.decoder.decode(bytes.sliced(i, 1));
        p.decoder.resetState();
        if (one.size() == 1 && one.at(0) != QChar(QChar::ReplacementCharacter)) {
            out += one;
            ++i;
            continue;
        }
        if (i + 1 < bytes.size()) {
            const QString two = p.decoder.decode(bytes.sliced(i, 2));
            p.decoder.resetState();
            if (two.size() >= 1 && two.size() <= 2 && !two.contains(QChar(QChar::ReplacementCharacter))
                && QChar::isHighSurrogate(two.at(0).unicode()) == (two.size() == 2)) {
                out += two;
                i += 2;
                continue;
            }
        }
        out += fallback->table[b];
        ++i;
    }
}

TextDecoder::TextDecoder() : m_cache(std::make_unique<Cache>()) {}
TextDecoder::~TextDecoder() = default;

namespace {

QStringDecoder decoderFor(int codePage)
{
    for (const char *name : namesFor(codePage)) {
        QStringDecoder decoder(name);
        if (decoder.isValid())
            return decoder;
    }
    return QStringDecoder("windows-1252");
}

// What a single-byte page makes of each byte. Built once per process: a
// composition reads hundreds of snippets, each naming its code page, and
// asking the converter 256 times for each of them cost more than reading
// their text.
using ByteTable = std::array<QChar, 256>;

ByteTable buildTable(int codePage)
{
    ByteTable table{};
    if (codePage == 1250 && cp1250::available()) {
        for (int b = 0; b < 256; ++b)
            table[b] = cp1250::toChar(uchar(b)); // the program's own code page: its one table
        return table;
    }
    QStringDecoder decoder = decoderFor(codePage);
    for (int b = 0; b < 256; ++b) {
        if (codePage == SymbolCodePage) {
            table[b] = symbolFontChar(uchar(b));
            continue;
        }
        const char byte = char(b);
        const QString s = decoder.decode(QByteArrayView(&byte, 1));
        table[b] = s.size() == 1 ? s.at(0) : QChar(QChar::ReplacementCharacter);
        decoder.resetState();
    }
    return table;
}

struct SharedPages {
    QMutex lock;
    QHash<int, ByteTable> tables;
    QHash<int, bool> known;
};

SharedPages &sharedPages()
{
    static SharedPages pages;
    return pages;
}

ByteTable sharedTable(int codePage)
{
    SharedPages &shared = sharedPages();
    QMutexLocker locker(&shared.lock);
    auto it = shared.tables.find(codePage);
    if (it == shared.tables.end())
        it = shared.tables.insert(codePage, buildTable(codePage));
    return *it;
}

} // namespace

bool isKnownCodePage(int codePage)
{
    if (codePage == SymbolCodePage)
        return true;
    SharedPages &shared = sharedPages();
    QMutexLocker locker(&shared.lock);
    const auto it = shared.known.constFind(codePage);
    if (it != shared.known.constEnd())
        return *it;
    bool known = false;
    for (const char *name : namesFor(codePage))
        known = known || QStringDecoder(name).isValid();
    shared.known.insert(codePage, known);
    return known;
}

TextDecoder::Page *TextDecoder::page(int codePage)
{
    if (m_cache->lastCodePage == codePage)
        return m_cache->last;
    Page *p = m_cache->pages.value(codePage);
    if (!p) {
        p = new Page;
        p->doubleByte = isDoubleByte(codePage);
        if (p->doubleByte)
            p->decoder = decoderFor(codePage);
        else
            p->table = sharedTable(codePage);
        m_cache->pages.insert(codePage, p);
    }
    m_cache->lastCodePage = codePage;
    m_cache->last = p;
    return p;
}

void TextDecoder::decode(int codePage, QByteArrayView bytes, QString &out)
{
    Page *p = page(codePage);
    if (p->doubleByte) {
        decodeDoubleByte(*p, bytes, out);
        return;
    }
    const qsizetype at = out.size();
    out.resize(at + bytes.size());
    QChar *dst = out.data() + at;
    for (const char c : bytes)
        *dst++ = p->table[uchar(c)];
}

} // namespace rtf
