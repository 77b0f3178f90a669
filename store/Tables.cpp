#include "store/Tables.h"

#include "store/Cp1250.h"
#include "store/FbClient.h"

#include <QFile>

using namespace Firebird;

QStringList TableDefinitions(TableShape shape)
{
    // Texts are CP1250 (WIN1250); blobs are binary, since they hold zlib
    // streams. A text column is given the least width the program's values
    // need, and the width the wide tables give it.
    const auto text = [shape](int least, int wide) {
        switch (shape) {
        case TableShape::Wide:
            return QStringLiteral("varchar(%1) character set WIN1250").arg(wide);
        case TableShape::Narrowest:
            return QStringLiteral("varchar(%1) character set WIN1250").arg(least);
        case TableShape::NarrowestChar:
            break;
        }
        return QStringLiteral("char(%1) character set WIN1250").arg(least);
    };
    const QString snippetKey = text(34, 34);
    const QString groupKey = text(32, 34);
    const QString name = text(NameLength, NameLength);
    const QString userId = text(32, 64);
    return {
        QStringLiteral("create table KD_WYCINKI (GID %1 not null primary key, TYTUL %2, GIDS %1, GIDG %3,"
                       " WYCINEK blob sub_type 0)")
            .arg(snippetKey, name, groupKey),
        QStringLiteral("create table KD_SCHEMATY (GID %1 not null primary key, TYTUL %2, GIDA %3, GIDG %4,"
                       " SCHEMAT blob sub_type 0)")
            .arg(snippetKey, name, userId, groupKey),
        QStringLiteral("create table KD_GRUPYWYC (GID %1 not null primary key, GRUPA %2)").arg(groupKey, name),
        QStringLiteral("create table KD_GRUPYSCHEM (GID %1 not null primary key, GRUPA %2)").arg(groupKey, name),
        QStringLiteral("create table uzytkownicy (GIDP %1, STATUS integer, DATAINIT timestamp)").arg(userId),
        QStringLiteral("create table ini (KLUCZ %1, WARTOSC %2)").arg(text(20, 64), text(20, 255)),
        QStringLiteral("create table podprogramy (NAZWA %1, PODPROGRAM blob sub_type 0)").arg(text(20, 128)),
    };
}

void CreateDatabaseFile(const QString &fileName, const QString &userName, const QString &password, TableShape shape)
{
    const QByteArray dpb = fb::buildDpb({toCp1250(userName), toCp1250(password)}, {.creating = true});
    const QByteArray name = fileName.toUtf8(); // the block says UTF-8
    fb::call([&] {
        fb::Status status;
        fb::Ref<IAttachment> att(fb::provider()->createDatabase(
            &status, name.constData(), unsigned(dpb.size()), reinterpret_cast<const unsigned char *>(dpb.constData())));
        // Table definitions must be committed one by one before the next
        // statement may use them; a transaction each keeps that simple.
        for (const QString &ddl : TableDefinitions(shape)) {
            const QByteArray text = ddl.toLatin1();
            fb::Ref<ITransaction> tra(att->startTransaction(&status, 0, nullptr));
            att->execute(&status, tra.get(), unsigned(text.size()), text.constData(), 3, nullptr, nullptr, nullptr,
                         nullptr);
            tra->commit(&status);
            tra.take();
        }
        att->detach(&status);
        att.take();
    });
}

namespace Sql {

QString SnippetsOfList(bool byGroup)
{
    return QStringLiteral("select tytul, gid from kd_wycinki where ")
           + (byGroup ? QStringLiteral("gidg") : QStringLiteral("gids")) + QStringLiteral("=:gid order by tytul");
}

namespace {

QString keysIn(int count)
{
    QString list;
    list.reserve(count * 6);
    for (int i = 0; i < count; ++i)
        list += (i ? QStringLiteral(",:k") : QStringLiteral(":k")) + QString::number(i);
    return QStringLiteral(" from kd_wycinki where gid in (") + list + u')';
}

} // namespace

QString SnippetStampsOf(int count)
{
    return QStringLiteral("select gid, tytul, rdb$record_version, octet_length(wycinek)") + keysIn(count);
}

QString SnippetTextsOf(int count, int inlineBytes)
{
    if (inlineBytes <= 0)
        return QStringLiteral("select gid, tytul, rdb$record_version, octet_length(wycinek), null, wycinek")
               + keysIn(count);
    return QStringLiteral("select gid, tytul, rdb$record_version, octet_length(wycinek), "
                          "case when octet_length(wycinek) <= %1 then cast(wycinek as varchar(%1) character set octets) end, "
                          "case when octet_length(wycinek) > %1 then wycinek end")
               .arg(inlineBytes)
           + keysIn(count);
}

QString SnippetContentsOf(int count)
{
    return QStringLiteral("select gid, wycinek") + keysIn(count);
}

QString TitleSearchPattern(const QString &userText)
{
    // The user's own % and _ are matched literally. Letters are upper-cased
    // as the database upper-cases titles, Polish ones too; a letter whose
    // capital the code page lacks (µ) stays as typed, as it does there.
    QString escaped;
    for (const QChar typed : userText) {
        const QChar upper = typed.toUpper();
        const QChar c = isCp1250Encodable(QString(upper)) ? upper : typed;
        if (c == u'\\' || c == u'%' || c == u'_')
            escaped += u'\\';
        escaped += c;
    }
    return u'%' + escaped + u'%';
}

} // namespace Sql
