#pragma once
// The commands of the "Schematy" menu that keep templates: store the list
// as a new schema, save it over the chosen schema, rename and delete a
// schema. They work on the composer's controls (CBSchem, LBSchem) and keep
// the snippet selector (CBWyc, another room's) in step through
// SnippetSelectorLink.
//
// Saving never overwrites a colleague's work unasked: when the stored list
// has changed since it was loaded, or the list on screen came from another
// schema than the one chosen, "Zapisz" asks first (see ZmienSchematClick).

#include <QObject>
#include <QString>

#include <functional>

class SchemaComposer;
class SchemaGroups;
class TNVXComboBox;

// What the schema commands need of the snippet library: its selector, whether
// it lists schemas (rather than snippet groups), its refill with the schemas
// and its reload of the snippet list.
struct SnippetSelectorLink {
    TNVXComboBox *selector = nullptr;
    std::function<bool()> listsSchemas;
    std::function<void()> refillWithSchemas;
    std::function<void()> reloadList;
};

class SchemaCommands : public QObject {
    Q_OBJECT
public:
    SchemaCommands(SchemaComposer *composer, SchemaGroups *groups, QObject *parent = nullptr);

    void setSnippetSelector(SnippetSelectorLink link) { m_snippets = std::move(link); }
    // The user who stores schemas (GIDA), asked when a command runs.
    void setUserId(std::function<QString()> userId) { m_userId = std::move(userId); }
    // Whether renaming is allowed now ("Zmień nazwę" of "Schematy" is
    // enabled); renaming does nothing while it says no.
    void setRenameAllowed(std::function<bool()> allowed) { m_renameAllowed = std::move(allowed); }

    // The questions "Zapisz" asks before overwriting.
    static QString ChangedQuestion(const QString &title, const QString &changedBy);
    static QString OtherSchemaQuestion(const QString &listTitle, const QString &schemaTitle);
    // What the rename and the delete say when a colleague was first, and the
    // question before a second schema of one name.
    static QString GoneMessage(const QString &title);
    static QString RenamedQuestion(const QString &title);
    static QString SameNameQuestion();
    // The delete's question: the plain one when no other schema lists the
    // snippets that go with it; else their number and the first five
    // schemas that list them ("i <k> innych" for the rest).
    static QString DeleteQuestion(const QString &title, qsizetype snippets, const QStringList &usedIn);

public slots:
    void ZapamitajjakonowySchematClick();
    void ZmienSchematClick();
    void ZmienazweSchematuClick();
    void UsunSchematClick();

private:
    // The selectors are switched off while their entries change.
    void enableSelectors(bool enabled);
    // Whether another schema has this title; if so asks whether to store it
    // anyway. True to go on.
    bool mayTakeName(const QString &title, const QString &exceptKey);
    // Takes a schema a colleague deleted off the selectors.
    void forgetSchema(const QString &key);
    // The titles of the other schemas that list any of the snippets, sorted.
    static QStringList schemasListing(const QStringList &snippetKeys, const QString &exceptKey);
    QString userId() const { return m_userId ? m_userId() : QString(); }

    SchemaComposer *m_composer;
    SchemaGroups *m_groups;
    SnippetSelectorLink m_snippets;
    std::function<QString()> m_userId;
    std::function<bool()> m_renameAllowed;
};
