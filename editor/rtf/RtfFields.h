#pragma once
// Fields ({\field{\*\fldinst ...}{\fldrslt ...}}): their instructions are
// read, and a HYPERLINK field makes its result a link. Links are kept here
// and named by index in the character state, which must stay cheap to copy.

#include <QString>
#include <QStringList>

#include <vector>

namespace rtf {

class Fields {
public:
    // A field group begins and ends; fields nest.
    void start() { m_instructions.emplace_back(); }
    void end();
    void instructionText(QStringView text);

    // The innermost field's result begins: the index of the link its text
    // carries, or 0 when it is no link (the text keeps the link it had).
    int startResult();
    // The target of a link index; empty for 0.
    QString link(int index) const { return index > 0 && index < m_links.size() ? m_links.at(index) : QString(); }

private:
    std::vector<QString> m_instructions; // of the open fields, innermost last
    QStringList m_links{QString()};
};

} // namespace rtf
