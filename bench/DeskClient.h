#pragma once
// One desk of bench_desks, in a process of its own: the store paths of the
// real commands (choosing a schema composes it, storing a snippet, saving a
// schema's list with the lost-update check, renaming a snippet) in random
// order with random pauses, on the shared server, for a given time. Each
// operation's kind, milliseconds and outcome go to the results file; what
// the desk was told was committed goes to its ledger (bench/DeskLedger.h).
// A failure is counted by kind and the desk carries on: after a lost
// connection the next statement connects again, as in the program.

#include "bench/DeskLedger.h"
#include "bench/SampleLibrary.h"
#include "editor/RichEdit.h"
#include "schemas/Composition.h"
#include "schemas/SchemaQueries.h"
#include "schemas/SchemaSave.h"
#include "store/FailureReasons.h"
#include "store/SchemaRows.h"
#include "store/SnippetRows.h"
#include "store/UnitOfWork.h"
#include "store/mojeDB.h"
#include "tests/common/TestDatabase.h"
#include "ui/DialogResponder.h"
#include "ui/ScriptedResponder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <optional>
#include <random>

class DeskClient {
public:
    // check false: saves without the lost-update check, as the older
    // clients made them (a control for the bench's own count).
    DeskClient(int desk, const QString &database, const QString &ledger, const QString &results, bool check)
        : m_desk(desk), m_database(database), m_ledger(ledger), m_results(results), m_random(quint32(desk) * 7919u),
          m_check(check)
    {
    }

    int run(int seconds)
    {
        ScopedDialogResponder use(&m_dialogs);
        if (!m_ledger.open(QIODevice::WriteOnly | QIODevice::Append)
            || !m_results.open(QIODevice::WriteOnly | QIODevice::Append))
            return 1;
        QElapsedTimer clock;
        clock.start();
        while (!ConnectDatabase(m_database, TestParameterText()) && clock.elapsed() < 30000)
            QThread::msleep(200);
        try {
            for (const KeyedEntry &e : AllSchemaEntries())
                m_schemas << e.key;
            CommitIfActive();
        } catch (const std::exception &) {
        }
        if (m_schemas.isEmpty())
            return 1;
        while (clock.elapsed() < qint64(seconds) * 1000) {
            step();
            pause(50, 600);
        }
        CloseDatabase();
        return 0;
    }

private:
    void step()
    {
        const int roll = pick(100);
        const QString kind = roll < 40 ? QStringLiteral("compose")
                             : roll < 60 ? QStringLiteral("store")
                             : roll < 85 ? QStringLiteral("save")
                                         : QStringLiteral("rename");
        if ((kind == QLatin1String("rename")) && m_own.isEmpty())
            return;
        m_dialogs.clear();
        m_thinking = 0;
        const quint64 serial = ConnectionSerial();
        QString outcome;
        QElapsedTimer clock;
        clock.start();
        try {
            if (kind == QLatin1String("compose"))
                outcome = compose();
            else if (kind == QLatin1String("store"))
                outcome = store();
            else if (kind == QLatin1String("save"))
                outcome = save();
            else
                outcome = rename();
        } catch (const StoreError &e) {
            outcome = errorKind(e);
        } catch (const SilentAbort &) {
            outcome = shownErrorKind();
        }
        const qint64 ms = clock.elapsed() - m_thinking;
        RollbackIfActive();
        // Connected again (before a unit of work or a read, after the server
        // went away): the program's reconnect rule at work.
        const int reconnected = ConnectionSerial() != serial ? 1 : 0;
        m_results.write(QStringLiteral("%1\t%2\t%3\t%4\n").arg(kind).arg(ms).arg(outcome).arg(reconnected).toUtf8());
        m_results.flush();
    }

    // Choosing a schema: its list with the texts in one pass, then composed.
    QString compose()
    {
        const StoredSchema schema = ReadStoredSchema(m_schemas[pick(int(m_schemas.size()))], true);
        QStringList keys;
        for (const KeyedEntry &e : schema.entries)
            keys << e.key;
        RichEdit document;
        DatabaseSnippetSource source(schema.rows);
        const CompositionResult result = ComposeSnippets(document, keys, source);
        CommitIfActive(); // the idle commit would, a minute later
        return result.complete ? QStringLiteral("ok") : shownErrorKind();
    }

    // "Zapisz wycinek": a new snippet, or a new text for one of this desk's.
    QString store()
    {
        ++m_serial;
        const QByteArray rtf = SampleSnippetRtf(m_desk * 100000 + m_serial, m_serial % 3 == 0);
        UnitOfWork work;
        QString key, title;
        if (m_own.isEmpty() || pick(2) == 0) {
            title = QStringLiteral("Biurko %1 wycinek %2").arg(m_desk).arg(m_serial);
            key = InsertSnippet(title, m_schemas[pick(int(m_schemas.size()))], rtf).key;
        } else {
            key = m_own[pick(int(m_own.size()))];
            if (UpdateSnippetText(key, rtf) != 1)
                return QStringLiteral("row gone");
        }
        const QStringList fields{key, LedgerHash(rtf), title};
        note(false, QStringLiteral("text"), fields);
        work.commit();
        note(true, QStringLiteral("text"), fields);
        if (!title.isEmpty())
            m_own << key;
        return QStringLiteral("ok");
    }

    // "Zapisz schemat" over a list loaded a moment ago: one entry more or
    // less, and a first line of this save's own, so every stored list is
    // told apart by its fingerprint.
    QString save()
    {
        // The office's few common templates are where two desks meet.
        const QString schemaKey = m_schemas[pick(std::min(HotSchemas, int(m_schemas.size())))];
        const StoredSchema schema = ReadStoredSchema(schemaKey);
        QStringList keys;
        for (const KeyedEntry &e : schema.entries)
            keys << e.key;
        if (!keys.isEmpty() && pick(2) == 0)
            keys.removeAt(pick(int(keys.size())));
        else if (!m_own.isEmpty())
            keys.insert(pick(int(keys.size()) + 1), m_own[pick(int(m_own.size()))]);
        keys.prepend(QStringLiteral("Z%1N%2").arg(m_desk, 2, 10, QLatin1Char('0')).arg(++m_serial));
        const QByteArray text = SchemaListText(keys);
        QElapsedTimer thinking;
        thinking.start();
        pause(0, 200); // the user's edit between loading and saving: not the program's time
        m_thinking = thinking.elapsed();
        const QStringList fields{schemaKey, QString::fromLatin1(schema.fingerprint.toHex()),
                                 QString::fromLatin1(SchemaListFingerprint(text).toHex())};
        note(false, QStringLiteral("save"), fields);
        const SchemaSave saved =
            SaveSchemaList(schemaKey, text, QStringLiteral("desk%1").arg(m_desk),
                           m_check ? std::optional<QByteArray>(schema.fingerprint) : std::nullopt);
        switch (saved.outcome) {
        case SchemaSave::Saved:
            note(true, QStringLiteral("save"), fields);
            return QStringLiteral("ok");
        case SchemaSave::Changed:
            return QStringLiteral("question"); // "saved by someone else since": the user decides
        case SchemaSave::Missing:
            return QStringLiteral("row gone");
        case SchemaSave::Failed:
            break;
        }
        return shownErrorKind();
    }

    // "Zmień nazwę" of one of this desk's snippets.
    QString rename()
    {
        const QString key = m_own[pick(int(m_own.size()))];
        const QString title = QStringLiteral("Biurko %1 nazwa %2").arg(m_desk).arg(++m_serial);
        UnitOfWork work;
        if (RenameSnippet(key, title) != 1)
            return QStringLiteral("row gone");
        note(false, QStringLiteral("title"), {key, title});
        work.commit();
        note(true, QStringLiteral("title"), {key, title});
        return QStringLiteral("ok");
    }

    static QString errorKind(const StoreError &e)
    {
        if (IsLockConflict(e))
            return QStringLiteral("lock conflict");
        if (IsConnectionLost(e))
            return QStringLiteral("connection lost");
        if (!ConnectionFailureReason(e).isEmpty())
            return QStringLiteral("cannot connect");
        return QStringLiteral("other: ") + e.text().section(u'\r', 0, 0).left(60);
    }

    // The kind of a failure the command has already shown.
    QString shownErrorKind() const
    {
        const QString text = m_dialogs.texts().join(u' ');
        if (text.contains(QLatin1String("Połączenie z bazą zostało przerwane")))
            return QStringLiteral("connection lost");
        if (text.contains(QLatin1String("zmienia właśnie inny")))
            return QStringLiteral("lock conflict");
        if (text.contains(QLatin1String("serwer")) || text.contains(QLatin1String("połącz")))
            return QStringLiteral("cannot connect");
        return QStringLiteral("other: ") + text.section(u'\r', 0, 0).left(60);
    }

    void note(bool committed, const QString &kind, const QStringList &fields)
    {
        m_ledger.write(LedgerLine(committed, kind, fields).toUtf8());
        m_ledger.flush();
    }

    int pick(int n) { return n <= 1 ? 0 : int(m_random() % quint32(n)); }

    void pause(int fromMs, int toMs)
    {
        QElapsedTimer clock;
        clock.start();
        const int ms = fromMs + pick(toMs - fromMs + 1);
        while (clock.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(10);
        }
    }

    int m_desk;
    QString m_database;
    QFile m_ledger, m_results;
    std::mt19937 m_random;
    ScriptedResponder m_dialogs;
    QStringList m_schemas, m_own;
    int m_serial = 0;
    bool m_check = true;
    qint64 m_thinking = 0;
    static constexpr int HotSchemas = 8;
};
