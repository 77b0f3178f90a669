#pragma once
// A small library of Polish legal snippets for the search tests, stored as
// the program stores snippets (RTF in the rich-edit dialect, compressed),
// under the schema S1DS "Umowa najmu lokalu"; W06 was typed without Polish
// letters, as old snippets often were. W09 and W10 have the same text and
// differ in their titles only.

#include "tests/schemas/LibraryRows.h"

#include <QStringEncoder>

namespace LegalLibrary {

struct Snippet {
    const char *key;
    const char *title;
    const char *text; // UTF-8; '\n' between paragraphs
};

inline const QList<Snippet> &snippets()
{
    static const QList<Snippet> all{
        {"W01DW", "Kaucja",
         "Najemca wpłaci kaucję w wysokości dwumiesięcznego czynszu.\n"
         "Kaucja zwracana jest w terminie miesiąca od opróżnienia lokalu."},
        {"W02DW", "Czynsz",
         "Czynsz najmu płatny jest z góry do dziesiątego dnia każdego miesiąca na rachunek Wynajmującego."},
        {"W03DW", "Wypowiedzenie",
         "Każda ze stron może wypowiedzieć umowę z zachowaniem trzymiesięcznego okresu wypowiedzenia."},
        {"W04DW", "Przedmiot", "Przedmiotem umowy najmu jest lokal mieszkalny położony w Warszawie."},
        {"W05DW", "Zwrot kaucji", "Wynajmujący dokona zwrotu kaucji po potrąceniu należności wynikających z umowy."},
        {"W06DW", "Zrodlo finansowania", "Zrodlo finansowania inwestycji stanowia srodki wlasne Inwestora."},
        {"W07DW", "Podstawa zobowiązania", "Źródłem zobowiązania jest niniejsza umowa."},
        {"W08DW", "Oświadczenie najemcy",
         "Najemca oświadcza, że zapoznał się ze stanem lokalu zgodnie z umową najmu."},
        {"W09DW", "Kara umowna", "Za każdy dzień zwłoki strona zapłaci karę w wysokości stu złotych."},
        {"W10DW", "Odsetki umowne", "Za każdy dzień zwłoki strona zapłaci karę w wysokości stu złotych."},
        {"W11DW", "Postanowienia końcowe",
         "W sprawach nieuregulowanych niniejszą umową mają zastosowanie przepisy Kodeksu cywilnego."},
    };
    return all;
}

// Rich text of paragraphs, Polish letters as CP1250 escapes.
inline QByteArray rtfOf(const QString &text)
{
    QStringList lines;
    for (const QString &paragraph : text.split(u'\n')) {
        QStringEncoder encode("windows-1250");
        const QByteArray bytes = encode.encode(paragraph);
        QString line;
        for (const char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            if (b >= 0x80)
                line += QStringLiteral("\\'%1").arg(b, 2, 16, QLatin1Char('0'));
            else if (c == '\\' || c == '{' || c == '}')
                line += u'\\' + QChar::fromLatin1(c);
            else
                line += QChar::fromLatin1(c);
        }
        lines << line;
    }
    return LibraryRows::rtfOf(lines);
}

inline void fill()
{
    LibraryRows::insertSchema("S1DS", QStringLiteral("Umowa najmu lokalu"), QByteArray());
    for (const Snippet &s : snippets())
        LibraryRows::insertSnippet(QLatin1String(s.key), QString::fromUtf8(s.title), "S1DS", " ",
                                   rtfOf(QString::fromUtf8(s.text)));
}

} // namespace LegalLibrary
