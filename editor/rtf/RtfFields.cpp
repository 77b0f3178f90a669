/*
 * Tracks open fields and turns a HYPERLINK instruction into a link index. start pushes an empty
 * instruction, instructionText appends to the innermost one, startResult parses that one when its
 * result begins, and end pops it.
 */
#include "editor/rtf/RtfFields.h"

namespace rtf {

namespace {

constexpr qsizetype MaxInstruction = 4096;
constexpr qsizetype MaxLinks = 100000;

// The arguments of a field instruction: words and quoted strings.
QStringList fieldArguments(const QString &instruction)
{
    QStringList args;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction.at(i).isSpace())
            ++i;
        if (i >= n)
            break;
        QString arg;
        if (instruction.at(i) == u'"') {
            ++i;
            while (i < n && instruction.at(i) != u'"')
                arg += instruction.at(i++);
            ++i;
        } else {
            while (i < n && !instruction.at(i).isSpace())
                arg += instruction.at(i++);
        }
        args.append(arg);
    }
    return args;
}

// The link target of a HYPERLINK field, or an empty text for other fields.
QString hyperlinkTarget(const QString &instruction)
{
    const QStringList args = fieldArguments(instruction);
    if (args.isEmpty() || args.first().compare(u"HYPERLINK", Qt::CaseInsensitive) != 0)
        return {};
    QString url, anchor;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString &a = args.at(i);
        // \l takes the next argument as the anchor, other two-letter switches but \h and \n
        // consume theirs, and the first plain argument is the target: HYPERLINK "page" \l "top"
        // gives page#top.
        if (a.startsWith(u'\\')) {
            if (a.compare(u"\\l", Qt::CaseInsensitive) == 0 && i + 1 < args.size())
                anchor = args.at(++i);
            else if (a.size() == 2 && i + 1 < args.size() && a != u"\\h" && a != u"\\n")
                ++i; // \o tooltip, \t frame, \m map: an argument we do not keep
        } else if (url.isEmpty()) {
            url = a;
        }
    }
    if (!anchor.isEmpty())
        url += u'#' + anchor;
    return url;
}

} // namespace

void Fields::end()
{
    if (!m_instructions.empty())
        m_instructions.pop_back();
}

void Fields::instructionText(QStringView text)
{
    // Text is appended only while the instruction is under 4096 characters, so one long run can
    // still carry it past that size.
    if (!m_instructions.empty() && m_instructions.back().size() < MaxInstruction)
        m_instructions.back() += text;
}

int Fields::startResult()
{
    if (m_instructions.empty())
        return 0;
    const QString target = hyperlinkTarget(m_instructions.back());
    // Index 0 is the empty entry m_links starts with, so link indexes begin at 1 and 0 always
    // means no link.
    if (target.isEmpty() || m_links.size() > MaxLinks)
        return 0;
    m_links.append(target);
    return int(m_links.size()) - 1;
}

} // namespace rtf
