#pragma once
// Stored snippets as the benchmarks use them: rich text of about 3 KB in the
// dialect a rich-edit control writes (font and colour tables, CP1250
// escapes, bold runs, several paragraphs).

#include <QByteArray>

inline QByteArray SampleSnippetRtf(int n, bool numbered)
{
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1250\\deff0\\deflang1045{\\fonttbl{\\f0\\froman\\fcharset238 Times New "
                     "Roman;}{\\f1\\fswiss\\fcharset238 Arial;}}\r\n{\\colortbl ;\\red0\\green0\\blue128;}\r\n"
                     "\\viewkind4\\uc1\\pard\\qj\\f0\\fs24 ";
    rtf += numbered ? "\\'a7 " : "";
    rtf += "\\b Postanowienie " + QByteArray::number(n) + "\\b0\\par\r\n";
    const QByteArray sentence = "Strony zgodnie o\\'9cwiadczaj\\'b9, \\'bfe przedmiot umowy zosta\\'b3 "
                                "wydany w stanie przydatnym do um\\'f3wionego u\\'bfytku, a wszelkie "
                                "zastrze\\'bfenia zg\\'b3oszone zostan\\'b9 na pi\\'9cmie. ";
    int paragraph = 0;
    while (rtf.size() < 3000) {
        rtf += "\\pard\\fi-283\\li283\\qj ";
        rtf += QByteArray::number(++paragraph) + ". ";
        rtf += paragraph % 2 ? "\\cf1 " : "\\cf0 ";
        rtf += sentence + sentence + "\\par\r\n";
    }
    rtf += "}\r\n";
    return rtf;
}
