#pragma once
// Which words of a text a query hit (search/SearchQuery.h): a word whose
// terms (search/SearchWords.h) meet the query's terms, or begin with one of
// its prefixes.

#include <QSet>
#include <QString>
#include <QStringList>

namespace search {

class MatchTerms {
public:
    void addTerms(const QStringList &terms);
    void addPrefix(const QString &prefix);
    void add(const MatchTerms &other);
    bool isEmpty() const { return m_terms.isEmpty() && m_prefixes.isEmpty(); }
    bool matches(const QStringList &wordTerms) const;

private:
    QSet<QString> m_terms;
    QStringList m_prefixes;
};

} // namespace search
