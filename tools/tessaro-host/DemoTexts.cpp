/*
 * Defines the demo library: three contract schemas (lease, sale, contract for work), each a list
 * of snippets built by a few helpers, plus the snippet and schema group names. header makes an
 * unnumbered opening snippet, and section makes a numbered one with an optional group.
 * closingSections adds three shared closing sections, and signatures makes a snippet whose RTF is
 * written out by hand. Fields in the text appear in double braces, some with a value after a bar.
 * Group names used by snippets and schemas must match SnippetGroups and SchemaGroups exactly,
 * because the database code looks up group keys by name.
 */
#include "tools/tessaro-host/DemoTexts.h"

#include "editor/rtf/RtfWriterOutput.h"

namespace demo {

namespace {

// These constants serve both the sections and SnippetGroups, so every snippet group name has a
// matching group row.
const QString GroupCommon = QStringLiteral("Postanowienia końcowe");
const QString GroupPayments = QStringLiteral("Płatności i kary");

// The opening snippet is unnumbered and has no group. Its first paragraph gives the date and place
// fields, and its second paragraph names the parties, as passed by the caller.
SnippetText header(const QString &title, const QString &name, const QString &parties)
{
    // The aggregate order is title, heading, paragraphs, numbered, group, rtf.
    return {title, name,
            {QStringLiteral("zawarta w dniu {{Data zawarcia}} w {{Miejscowość|Warszawa}}, pomiędzy:"),
             parties},
            false, {}, {}};
}

// Numbered sections start with the "§" line. An empty group means no group, which is stored as the
// blank key.
SnippetText section(const QString &title, const QString &heading, const QStringList &paragraphs,
                    const QString &group = {})
{
    return {title, heading, paragraphs, true, group, {}};
}

// Text in the RTF of a rich-edit control under code page 1250.
QByteArray rtfText(const QString &text)
{
    // The converted bytes are spliced into the hand-written RTF in signatures, so role names with
    // Polish letters are encoded the way the rest of that RTF declares.
    rtf::RtfOutput out;
    out.text(text, true);
    return out.bytes();
}

// The parties' signature lines as a word processor sets them on an A4 page
// with 2.5 cm margins (a 16 cm text column): a dotted line from the margin
// to a left stop at 6 cm, a plain stop at 10 cm, a dotted line on to a right
// stop at 16 cm; under them each party's role, and under that its name (a
// field), on a centre stop in the middle of its line (3 cm and 13 cm).
SnippetText signatures(const QString &title, const QString &left, const QString &right)
{
    // Only the title matters here, because setting rtf makes the heading and paragraphs unused.
    SnippetText snippet{title, {}, {}, false, {}, {}};
    // Tab positions are in twips (about 567 per cm): 3402, 5670 and 9070 are the 6, 10 and 16 cm
    // stops, and 1701 and 7370 are the 3 and 13 cm centre stops. \fs24 is 12 pt. The three empty
    // paragraphs leave room above the lines, and the three tabs draw dots, a gap and dots. The
    // field under each role uses the role itself as its name, so "Najemca" gives "{{Najemca}}",
    // the same field the lease header fills.
    snippet.rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\froman\\fprq2\\fcharset238 "
                  "Times New Roman;}}\r\n"
                  "\\viewkind4\\uc1\\pard\\f0\\fs24\\par\r\n"
                  "\\par\r\n"
                  "\\par\r\n"
                  "\\pard\\tldot\\tx3402\\tx5670\\tqr\\tldot\\tx9070\\tab\\tab\\tab\\par\r\n"
                  "\\pard\\tqc\\tx1701\\tqc\\tx7370\\tab "
                  + rtfText(left) + "\\tab " + rtfText(right) + "\\par\r\n"
                  "\\tab " + rtfText(QStringLiteral("{{%1}}").arg(left)) + "\\tab "
                  + rtfText(QStringLiteral("{{%1}}").arg(right)) + "\\par\r\n}\r\n";
    return snippet;
}

// The titles carry the schema's prefix, so each schema stores its own three snippets with
// identical text, all in the common group.
QList<SnippetText> closingSections(const QString &prefix)
{
    return {
        section(prefix + QStringLiteral(" – zmiany umowy"), QStringLiteral("Zmiany umowy"),
                {QStringLiteral("Wszelkie zmiany niniejszej umowy wymagają formy pisemnej pod rygorem nieważności.")},
                GroupCommon),
        section(prefix + QStringLiteral(" – prawo właściwe i spory"), QStringLiteral("Spory"),
                {QStringLiteral("W sprawach nieuregulowanych niniejszą umową mają zastosowanie przepisy Kodeksu cywilnego."),
                 QStringLiteral("Spory wynikłe z niniejszej umowy strony poddają rozstrzygnięciu sądu właściwego "
                                "miejscowo dla pozwanego, o ile nie zdołają rozwiązać ich polubownie.")},
                GroupCommon),
        section(prefix + QStringLiteral(" – egzemplarze"), QStringLiteral("Egzemplarze umowy"),
                {QStringLiteral("Umowę sporządzono w dwóch jednobrzmiących egzemplarzach, po jednym dla każdej ze stron.")},
                GroupCommon),
    };
}

SchemaText lease()
{
    // The prefix keeps snippet titles distinct between schemas; titles over 80 characters would be
    // cut when stored.
    const QString p = QStringLiteral("Najem");
    // "Nieruchomości" must equal the name in SchemaGroups, or the schema gets an empty group key.
    SchemaText s{QStringLiteral("Umowa najmu lokalu mieszkalnego"), QStringLiteral("Nieruchomości"), {}};
    s.snippets = {
        header(QStringLiteral("Najem – nagłówek umowy"), QStringLiteral("UMOWA NAJMU LOKALU MIESZKALNEGO"),
               QStringLiteral("{{Wynajmujący}}, legitymującym się dowodem osobistym nr {{Dowód wynajmującego}}, "
                              "zwanym dalej „Wynajmującym”, a {{Najemca}}, legitymującym się dowodem "
                              "osobistym nr {{Dowód najemcy}}, zwanym dalej „Najemcą”.")),
        section(p + QStringLiteral(" – przedmiot najmu"), QStringLiteral("Przedmiot najmu"),
                {QStringLiteral("Wynajmujący oświadcza, że jest właścicielem lokalu mieszkalnego położonego pod "
                                "adresem {{Adres lokalu}}, o powierzchni {{Powierzchnia}} m², "
                                "składającego się z {{Liczba pokoi}} pokoi, kuchni, łazienki i przedpokoju."),
                 QStringLiteral("Wynajmujący oddaje Najemcy lokal do używania, a Najemca lokal ten przyjmuje "
                                "w stanie opisanym w protokole zdawczo-odbiorczym, stanowiącym załącznik do umowy.")}),
        section(p + QStringLiteral(" – czas trwania"), QStringLiteral("Czas trwania umowy"),
                {QStringLiteral("Umowa zostaje zawarta na czas oznaczony od dnia {{Początek najmu}} do dnia {{Koniec najmu}}."),
                 QStringLiteral("Każda ze stron może wypowiedzieć umowę z zachowaniem trzymiesięcznego okresu "
                                "wypowiedzenia, ze skutkiem na koniec miesiąca kalendarzowego.")}),
        section(p + QStringLiteral(" – czynsz"), QStringLiteral("Czynsz i opłaty"),
                {QStringLiteral("Najemca będzie płacił Wynajmującemu czynsz w wysokości {{Czynsz}} zł (słownie: {{Czynsz słownie}}) "
                                "miesięcznie, z góry do dziesiątego dnia każdego miesiąca, przelewem na rachunek "
                                "bankowy Wynajmującego."),
                 QStringLiteral("Oprócz czynszu Najemca ponosi opłaty za energię elektryczną, gaz, wodę i wywóz "
                                "nieczystości według wskazań liczników i rachunków dostawców.")},
                GroupPayments),
        section(p + QStringLiteral(" – kaucja"), QStringLiteral("Kaucja"),
                {QStringLiteral("Najemca wpłaca Wynajmującemu kaucję zabezpieczającą w wysokości dwumiesięcznego czynszu, "
                                "to jest {{Kaucja}} zł."),
                 QStringLiteral("Kaucja podlega zwrotowi w terminie miesiąca od dnia opróżnienia lokalu, po potrąceniu "
                                "należności Wynajmującego z tytułu najmu.")},
                GroupPayments),
        section(p + QStringLiteral(" – obowiązki najemcy"), QStringLiteral("Obowiązki Najemcy"),
                {QStringLiteral("Najemca zobowiązuje się używać lokalu zgodnie z jego przeznaczeniem, dbać o jego stan "
                                "techniczny oraz dokonywać na swój koszt drobnych napraw."),
                 QStringLiteral("Najemca nie może oddać lokalu w podnajem ani do bezpłatnego używania osobom trzecim "
                                "bez pisemnej zgody Wynajmującego.")}),
        section(p + QStringLiteral(" – obowiązki wynajmującego"), QStringLiteral("Obowiązki Wynajmującego"),
                {QStringLiteral("Wynajmujący zapewnia sprawne działanie istniejących instalacji i urządzeń technicznych "
                                "budynku oraz dokonuje napraw obciążających właściciela.")}),
        section(p + QStringLiteral(" – zwrot lokalu"), QStringLiteral("Zwrot lokalu"),
                {QStringLiteral("Po zakończeniu najmu Najemca zwróci lokal przy {{Adres lokalu}} w stanie niepogorszonym, "
                                "z uwzględnieniem normalnego zużycia, wraz z kompletem kluczy.")}),
    };
    // The shared closing sections follow the lease's own eight snippets, and the signatures come
    // last, for 12 snippets in all. This order is the order stored in the schema.
    s.snippets += closingSections(p);
    s.snippets << signatures(p + QStringLiteral(" – podpisy stron"), QStringLiteral("Wynajmujący"),
                             QStringLiteral("Najemca"));
    return s;
}

SchemaText sale()
{
    const QString p = QStringLiteral("Sprzedaż");
    // The sale has no schema group, so it is stored with the blank key.
    SchemaText s{QStringLiteral("Umowa sprzedaży"), {}, {}};
    s.snippets = {
        header(QStringLiteral("Sprzedaż – nagłówek umowy"), QStringLiteral("UMOWA SPRZEDAŻY"),
               QStringLiteral("{{Sprzedający}}, zwanym dalej „Sprzedającym”, a {{Kupujący}}, "
                              "zwanym dalej „Kupującym”.")),
        section(p + QStringLiteral(" – przedmiot umowy"), QStringLiteral("Przedmiot umowy"),
                {QStringLiteral("Sprzedający sprzedaje, a Kupujący kupuje {{Przedmiot sprzedaży}}, zwany dalej „towarem”, "
                                "o parametrach określonych w specyfikacji stanowiącej załącznik do umowy."),
                 QStringLiteral("Sprzedający oświadcza, że towar stanowi jego własność, jest wolny od wad prawnych "
                                "oraz nie jest obciążony prawami osób trzecich.")}),
        section(p + QStringLiteral(" – cena"), QStringLiteral("Cena i zapłata"),
                {QStringLiteral("Strony ustalają cenę sprzedaży na kwotę {{Cena}} zł brutto (słownie: {{Cena słownie}})."),
                 QStringLiteral("Kupujący zapłaci cenę przelewem w terminie czternastu dni od dnia wydania towaru, "
                                "na podstawie prawidłowo wystawionej faktury.")},
                GroupPayments),
        section(p + QStringLiteral(" – wydanie towaru"), QStringLiteral("Wydanie towaru"),
                {QStringLiteral("Wydanie towaru nastąpi w dniu {{Data wydania}} w siedzibie Kupującego, "
                                "na podstawie protokołu odbioru podpisanego przez obie strony."),
                 QStringLiteral("Z chwilą wydania towaru przechodzą na Kupującego korzyści i ciężary związane z towarem "
                                "oraz niebezpieczeństwo jego przypadkowej utraty lub uszkodzenia.")}),
        section(p + QStringLiteral(" – rękojmia"), QStringLiteral("Rękojmia i gwarancja"),
                {QStringLiteral("Sprzedający udziela Kupującemu gwarancji jakości na okres 24 miesięcy od dnia wydania towaru."),
                 QStringLiteral("Odpowiedzialność Sprzedającego z tytułu rękojmi za wady fizyczne towaru określają "
                                "przepisy Kodeksu cywilnego.")}),
        section(p + QStringLiteral(" – kary umowne"), QStringLiteral("Kary umowne"),
                {QStringLiteral("Za opóźnienie w wydaniu towaru Sprzedający zapłaci Kupującemu karę umowną w wysokości "
                                "0,2% ceny za każdy dzień opóźnienia, nie więcej niż 10% ceny."),
                 QStringLiteral("Strony mogą dochodzić odszkodowania przewyższającego wysokość kar umownych na zasadach ogólnych.")},
                GroupPayments),
    };
    // The sale's six own snippets plus the three closing sections and the signatures give 10
    // snippets.
    s.snippets += closingSections(p);
    s.snippets << signatures(p + QStringLiteral(" – podpisy stron"), QStringLiteral("Sprzedający"),
                             QStringLiteral("Kupujący"));
    return s;
}

SchemaText work()
{
    const QString p = QStringLiteral("Dzieło");
    // The contract for work also has no schema group.
    SchemaText s{QStringLiteral("Umowa o dzieło"), {}, {}};
    s.snippets = {
        header(QStringLiteral("Dzieło – nagłówek umowy"), QStringLiteral("UMOWA O DZIEŁO"),
               QStringLiteral("{{Zamawiający}}, zwanym dalej „Zamawiającym”, a {{Wykonawca}}, "
                              "zwanym dalej „Wykonawcą”.")),
        section(p + QStringLiteral(" – przedmiot umowy"), QStringLiteral("Przedmiot umowy"),
                {QStringLiteral("Zamawiający zamawia, a Wykonawca zobowiązuje się wykonać dzieło polegające na {{Opis dzieła}}."),
                 QStringLiteral("Wykonawca wykona dzieło osobiście, z należytą starannością, z materiałów własnych.")}),
        section(p + QStringLiteral(" – termin wykonania"), QStringLiteral("Termin wykonania"),
                {QStringLiteral("Wykonawca wykona dzieło i wyda je Zamawiającemu w terminie do dnia {{Termin wykonania}}."),
                 QStringLiteral("O każdej przeszkodzie w terminowym wykonaniu dzieła Wykonawca niezwłocznie zawiadomi Zamawiającego.")}),
        section(p + QStringLiteral(" – wynagrodzenie"), QStringLiteral("Wynagrodzenie"),
                {QStringLiteral("Za wykonanie dzieła Zamawiający zapłaci Wykonawcy wynagrodzenie ryczałtowe w kwocie "
                                "{{Wynagrodzenie}} zł brutto, płatne w terminie siedmiu dni od dnia odbioru dzieła.")},
                GroupPayments),
        section(p + QStringLiteral(" – odbiór dzieła"), QStringLiteral("Odbiór dzieła"),
                {QStringLiteral("Odbiór dzieła nastąpi na podstawie protokołu. Zamawiający może odmówić odbioru dzieła "
                                "wykonanego niezgodnie z umową, wskazując na piśmie stwierdzone wady.")}),
        section(p + QStringLiteral(" – prawa autorskie"), QStringLiteral("Prawa autorskie"),
                {QStringLiteral("Z chwilą zapłaty wynagrodzenia Wykonawca przenosi na Zamawiającego autorskie prawa "
                                "majątkowe do dzieła na wszystkich znanych polach eksploatacji.")}),
    };
    // The six own snippets plus three closing sections and the signatures give 10 snippets.
    s.snippets += closingSections(p);
    s.snippets << signatures(p + QStringLiteral(" – podpisy stron"), QStringLiteral("Zamawiający"),
                             QStringLiteral("Wykonawca"));
    return s;
}

} // namespace

// Fresh values are built on every call; this order is the order in which the schemas are inserted.
QList<SchemaText> DemoSchemas() { return {lease(), sale(), work()}; }

// Both snippet group names used by the sections, so each has a key before any snippet is stored.
QStringList SnippetGroups() { return {GroupCommon, GroupPayments}; }

// This literal must stay identical to the group given to the lease schema.
QStringList SchemaGroups() { return {QStringLiteral("Nieruchomości")}; }

} // namespace demo
