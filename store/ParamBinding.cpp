// How values become parameters, in one place: the bytes a value binds as,
// a parameter taking a value by its type, and the binding of a value list by
// type letters. Query::run (FbExecute.cpp) then sends what is bound here.

#include "store/Blob.h"
#include "store/Cp1250.h"
#include "store/FbQuery.h"
#include "store/mojeDB.h"

// A null value gives a null byte array. A byte array passes unchanged, and anything else is turned
// into text and then into CP1250 bytes by toCp1250Strict.
QByteArray ValueBytes(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return toCp1250Strict(value.toString());
}

// ---- Param ----

void Param::setType(ParamType type, int size)
{
    m_type = type;
    m_size = size;
}

void Param::setText(const QString &text)
{
    setTextBytes(toCp1250Strict(text));
}

void Param::setTextBytes(const QByteArray &cp1250)
{
    m_type = ParamType::Text;
    // A null byte array is replaced by an empty one, so text set this way is bound as an empty
    // text rather than as no value.
    m_value = cp1250.isNull() ? QByteArray("") : cp1250;
}

void Param::setInteger(qint64 value)
{
    m_type = ParamType::Integer;
    m_value = value;
}

void Param::setFloat(double value)
{
    m_type = ParamType::Float;
    m_value = value;
}

void Param::setBlob(const QByteArray &bytes, ParamType type)
{
    m_type = type;
    // An empty byte array is stored as a null value, so an empty list or file binds as NULL.
    m_value = bytes.isEmpty() ? QVariant() : QVariant(bytes);
}

void Param::setValue(const QVariant &value)
{
    // A null value clears the parameter whatever its type. Otherwise the type set earlier decides
    // the conversion: an Integer parameter given "12" stores 12, and given "x" it throws
    // StoreError.
    if (value.isNull()) {
        clear();
        return;
    }
    bool ok = true;
    switch (m_type) {
    case ParamType::Integer: {
        const qint64 v = value.toLongLong(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("Wartość „%1” parametru %2 nie jest liczbą całkowitą")
                                 .arg(value.toString(), m_name));
        setInteger(v);
        break;
    }
    case ParamType::Float: {
        const double v = value.toDouble(&ok);
        if (!ok)
            throw StoreError(QStringLiteral("Wartość „%1” parametru %2 nie jest liczbą").arg(value.toString(), m_name));
        setFloat(v);
        break;
    }
    case ParamType::Blob:
    case ParamType::Memo:
        setBlob(ValueBytes(value), m_type);
        break;
    // A parameter whose type was never set takes the value as text.
    case ParamType::Unset:
    case ParamType::Text:
        setTextBytes(ValueBytes(value));
        break;
    }
}

// ---- a value list by type letters ----

void BindValues(Query &query, const QVariantList &values, const QString &letters)
{
    // Fewer values than parameters are allowed, and the parameters past the list are left as they
    // were.
    if (values.size() > query.paramCount())
        throw StoreError(QStringLiteral("Za dużo wartości parametrów: %1, a zapytanie ma %2 parametrów")
                             .arg(values.size())
                             .arg(query.paramCount()));
    for (int k = 0; k < values.size(); ++k) {
        Param &p = query.param(k);
        const QVariant &v = values[k];
        // A value beyond the letters is bound as a text, as without letters.
        const QChar letter = k < letters.size() ? letters[k] : QChar(u'S');
        switch (letter.unicode()) {
        case u'A':
        case u'S':
            p.setType(ParamType::Text);
            p.setValue(v);
            break;
        case u'I':
            p.setType(ParamType::Integer);
            p.setValue(v);
            break;
        case u'F':
            p.setType(ParamType::Float);
            p.setValue(v);
            break;
        // The letter picks the binding: for example, the letters "SmS" bind text, compressed text
        // and text. The f letter takes the value as a file name.
        case u'M':
        case u'T':
            BindMemoText(ValueBytes(v), p);
            break;
        case u'B':
            BindRawText(ValueBytes(v), p);
            break;
        case u'b':
        case u'm':
        case u't':
            BindCompressedText(ValueBytes(v), p);
            break;
        case u'f':
            BindCompressedFile(v.toString(), p);
            break;
        default:
            // An unknown letter binds NULL, and the value is ignored.
            p.setBlob({}); // a blob with no value
            break;
        }
    }
}
