/*
 * Records the terms and prefixes of a query's words and tests the terms of a text's word against
 * them; terms are kept in a set, and prefixes in a list without duplicates.
 */
#include "search/MatchTerms.h"

namespace search {

void MatchTerms::addTerms(const QStringList &terms)
{
    for (const QString &term : terms)
        m_terms.insert(term);
}

void MatchTerms::addPrefix(const QString &prefix)
{
    if (!m_prefixes.contains(prefix))
        m_prefixes << prefix;
}

void MatchTerms::add(const MatchTerms &other)
{
    m_terms.unite(other.m_terms);
    for (const QString &prefix : other.m_prefixes)
        addPrefix(prefix);
}

bool MatchTerms::matches(const QStringList &wordTerms) const
{
    for (const QString &term : wordTerms) {
        if (m_terms.contains(term))
            return true;
        // A prefix hits any term it begins: the prefix "kot" hits "kotek".
        for (const QString &prefix : m_prefixes)
            if (term.startsWith(prefix))
                return true;
    }
    return false;
}

} // namespace search
