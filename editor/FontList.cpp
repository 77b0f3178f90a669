#include "editor/FontList.h"

#include <QComboBox>
#include <QHash>
#include <QFontDatabase>
#include <QRegularExpression>
#include <QSignalBlocker>

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>

namespace FontList {

namespace {

struct PatternFree {
    void operator()(FcPattern *p) const { FcPatternDestroy(p); }
};
using Pattern = std::unique_ptr<FcPattern, PatternFree>;

bool lessIgnoringCase(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}

// After fontconfig's substitution, the family list of a request holds the
// name itself and its stand-ins (metric aliases) bound strongly, and the
// general fallbacks bound weakly. A match among the strong ones means the
// name is drawn as intended.
bool matchedStrongly(FcPattern *request, FcPattern *match)
{
    for (int i = 0;; ++i) {
        FcValue value;
        FcValueBinding binding;
        if (FcPatternGetWithBinding(request, FC_FAMILY, i, &value, &binding) != FcResultMatch)
            return false;
        if (binding == FcValueBindingWeak || value.type != FcTypeString)
            continue;
        FcChar8 *family = nullptr;
        for (int j = 0; FcPatternGetString(match, FC_FAMILY, j, &family) == FcResultMatch; ++j)
            if (FcStrCmpIgnoreCase(value.u.s, family) == 0)
                return true;
    }
}

bool askFontconfig(const QString &family)
{
    if (family.trimmed().isEmpty() || !FcInit())
        return false;
    const QByteArray name = family.toUtf8();
    Pattern request(FcPatternCreate());
    if (!request || !FcPatternAddString(request.get(), FC_FAMILY, reinterpret_cast<const FcChar8 *>(name.constData())))
        return false;
    FcConfigSubstitute(nullptr, request.get(), FcMatchPattern);
    FcDefaultSubstitute(request.get());
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, request.get(), &result));
    return match && result == FcResultMatch && matchedStrongly(request.get(), match.get());
}

} // namespace

QStringList InstalledFamilies()
{
    // Qt names a family made by several foundries "Family [Foundry]" once
    // per foundry; the user chooses the family.
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList families;
    for (QString family : QFontDatabase::families())
        families << family.remove(foundry);
    std::sort(families.begin(), families.end(), lessIgnoringCase);
    families.erase(std::unique(families.begin(), families.end(),
                               [](const QString &a, const QString &b) {
                                   return QString::compare(a, b, Qt::CaseInsensitive) == 0;
                               }),
                   families.end());
    return families;
}

bool IsAvailable(const QString &family)
{
    // The toolbar asks after every key release and click in text whose font
    // the list lacks: fontconfig's answer is kept for the run, per name
    // (fontconfig ignores case in family names).
    static QHash<QString, bool> answers;
    const QString key = family.toCaseFolded();
    const auto known = answers.constFind(key);
    if (known != answers.constEnd())
        return *known;
    const bool available = askFontconfig(family);
    answers.insert(key, available);
    return available;
}

void Fill(QComboBox *list)
{
    const QSignalBlocker quiet(list);
    list->clear();
    list->addItems(InstalledFamilies());
    list->setCurrentIndex(-1);
}

void Show(QComboBox *list, const QString &name)
{
    const QSignalBlocker quiet(list);
    int index = list->findText(name, Qt::MatchFixedString);
    if (index < 0 && IsAvailable(name)) {
        index = 0;
        while (index < list->count() && lessIgnoringCase(list->itemText(index), name))
            ++index;
        list->insertItem(index, name);
    }
    list->setCurrentIndex(index);
}

} // namespace FontList
