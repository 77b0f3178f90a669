#pragma once
// The files that keep a document with unsaved edits against a crash or a
// host's close: the document as RTF (the program's own writer) and a small
// description in JSON beside it, both in the recovery folder, each replaced
// only once its new content is complete.
//
// One pair per database, user and running program: a program takes the
// first free slot (a lock file held while it runs), so two programs of one
// user on one database never write over each other, and the files of a slot
// whose lock is free were left by a program that is gone. A document the
// user declined is moved to the "stare" folder inside and removed from there
// after 30 days.

#include "store/KeyedEntry.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>

class QLockFile;

struct RecoveryRecord {
    QString database;   // the database's identity (or its connection string when that cannot be read)
    QString connection; // the connection string, for whoever reads the file
    QString user;
    QString schemaKey;  // where the list came from; empty when not from a schema
    QString schemaTitle;
    QByteArray listFingerprint;
    KeyedEntries entries; // the schema list, in order
    bool editable = true;
    QMap<QString, QString> fields; // values of the document's fields
    QDateTime written;
    QByteArray rtf;

    // The description as written, without the time: equal ones need no new write.
    QByteArray description() const;
};

class RecoveryFiles {
public:
    static constexpr int DaysKept = 30;

    explicit RecoveryFiles(const QString &folder);
    ~RecoveryFiles();

    // Takes the first free slot for the database and user; false when none
    // of the few there are is free (nothing is then read or written).
    bool claim(const QString &database, const QString &user);
    bool isClaimed() const { return bool(m_lock); }

    // The claimed slot's files: the RTF and the description.
    QString documentFile() const;
    QString descriptionFile() const;

    // Writes both files; "" on success, else the reason.
    QString write(const RecoveryRecord &record) const;
    // What the claimed slot holds, when it holds a document of this database
    // and user. A description that cannot be read leaves the document with
    // the file's time and no list.
    std::optional<RecoveryRecord> read() const;
    bool exists() const;
    void remove() const;
    // Moves the slot's files into "stare", named with the time.
    void moveToOld(const QDateTime &now) const;
    // Removes what "stare" has held for more than DaysKept days.
    void pruneOld(const QDateTime &now) const;

    QString oldFolder() const;

private:
    QString m_folder;
    QString m_database;
    QString m_user;
    QString m_base; // the slot's file name without extension
    std::unique_ptr<QLockFile> m_lock;
};
