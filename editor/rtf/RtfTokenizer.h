#pragma once
// Splits RTF bytes into tokens: groups, control words, control symbols, \'hh
// bytes, \bin data and runs of plain text. It knows no control word's meaning
// except \bin, whose data must be taken as raw bytes.

#include <QByteArrayView>
#include <QString>

namespace rtf {

struct Token {
    enum Kind : quint8 {
        End,        // no more input
        GroupOpen,  // {
        GroupClose, // }
        Word,       // \name or \nameN; name in text (at most 32 letters)
        Symbol,     // \x for a non-letter x (\~ \- \_ \{ ...); the character in byte
        Hex,        // \'hh; the value in byte
        Text,       // a run of plain bytes (never holds \ { } CR LF)
        Binary,     // the data of \binN in text
    };
    Kind kind = End;
    bool hasParam = false;
    uchar byte = 0;
    int param = 0;        // clamped to the range of int
    QByteArrayView text;
    qint64 pos = 0;       // byte offset where the token starts
};

class Tokenizer {
public:
    static constexpr int MaxWordLength = 32;

    explicit Tokenizer(QByteArrayView data) : m_data(data) {}

    Token next();
    qint64 position() const { return m_pos; }
    bool atEnd() const { return m_pos >= m_data.size(); }

    // The first problem met in the input (empty when none).
    bool hasError() const { return !m_error.isEmpty(); }
    QString errorString() const { return m_error; }
    qint64 errorPos() const { return m_errorPos; }

private:
    Token readControl(qint64 start);
    Token readWord(qint64 start);
    void raiseError(const QString &message, qint64 pos);

    QByteArrayView m_data;
    qint64 m_pos = 0;
    QString m_error;
    qint64 m_errorPos = -1;
};

} // namespace rtf
