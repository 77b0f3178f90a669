/*
 * Maps control-word names to Kw values through one hash table that is built once. The table holds
 * the words the reader handles, some under several spellings, plus destination names that are
 * skipped with their content. keyword() is the only way in and returns Kw::Unknown for any name
 * not listed.
 */
#include "editor/rtf/RtfKeywords.h"

#include <string_view>
#include <unordered_map>

namespace rtf {

namespace {

using Table = std::unordered_map<std::string_view, Kw>;

// The keys are views onto string literals, which live for the whole program, so the static table
// built from them never points at freed text.
Table makeTable()
{
    // Several spellings share one value so the reader handles them alike: uldash, uldashd and
    // uldashdd all give UnderlineDash; cb and chcbpat give BackColor; li and lin give LeftIndent;
    // ri and rin give RightIndent; qj and qd give AlignJustify; and the six other picture kinds
    // give OtherBlip.
    Table t{
        {"rtf", Kw::Rtf}, {"ansi", Kw::Ansi}, {"mac", Kw::Mac}, {"pc", Kw::Pc}, {"pca", Kw::Pca},
        {"ansicpg", Kw::AnsiCodePage}, {"deff", Kw::DefaultFont}, {"uc", Kw::Uc}, {"u", Kw::U},
        {"upr", Kw::Upr}, {"ud", Kw::Ud},
        {"footnote", Kw::Footnote}, {"nonesttables", Kw::NoNestTables},
        {"fonttbl", Kw::FontTable}, {"colortbl", Kw::ColorTable}, {"listtable", Kw::ListTable},
        {"listoverridetable", Kw::ListOverrideTable}, {"list", Kw::List},
        {"listlevel", Kw::ListLevel}, {"listid", Kw::ListId}, {"levelnfc", Kw::LevelNumberFormat},
        {"levelnfcn", Kw::LevelNumberFormatN}, {"levelstartat", Kw::LevelStart},
        {"leveltext", Kw::LevelText}, {"listoverride", Kw::ListOverride},
        {"fcharset", Kw::FontCharset}, {"cpg", Kw::FontCodePage},
        {"red", Kw::Red}, {"green", Kw::Green}, {"blue", Kw::Blue},
        {"field", Kw::Field}, {"fldinst", Kw::FieldInstruction}, {"fldrslt", Kw::FieldResult},
        {"object", Kw::Object}, {"result", Kw::Result}, {"shp", Kw::Shape},
        {"shprslt", Kw::ShapeResult}, {"shppict", Kw::ShapePicture},
        {"nonshppict", Kw::NonShapePicture},
        {"pict", Kw::Picture}, {"pngblip", Kw::PngBlip}, {"jpegblip", Kw::JpegBlip},
        {"emfblip", Kw::OtherBlip}, {"wmetafile", Kw::OtherBlip}, {"macpict", Kw::OtherBlip},
        {"dibitmap", Kw::OtherBlip}, {"wbitmap", Kw::OtherBlip}, {"pmmetafile", Kw::OtherBlip},
        {"picwgoal", Kw::PicWidthGoal}, {"pichgoal", Kw::PicHeightGoal},
        {"picw", Kw::PicWidth}, {"pich", Kw::PicHeight},
        {"picscalex", Kw::PicScaleX}, {"picscaley", Kw::PicScaleY},
        {"plain", Kw::Plain}, {"b", Kw::Bold}, {"i", Kw::Italic}, {"ul", Kw::Underline},
        {"ulw", Kw::UnderlineWord}, {"uldb", Kw::UnderlineDouble}, {"uld", Kw::UnderlineDotted},
        {"uldash", Kw::UnderlineDash}, {"uldashd", Kw::UnderlineDash},
        {"uldashdd", Kw::UnderlineDash}, {"ulwave", Kw::UnderlineWave},
        {"ulth", Kw::UnderlineThick}, {"ulnone", Kw::UnderlineNone}, {"strike", Kw::Strike},
        {"striked", Kw::StrikeDouble}, {"fs", Kw::FontSize}, {"f", Kw::Font},
        {"cf", Kw::ForeColor}, {"highlight", Kw::Highlight}, {"cb", Kw::BackColor},
        {"chcbpat", Kw::BackColor}, {"super", Kw::Super}, {"sub", Kw::Sub},
        {"nosupersub", Kw::NoSuperSub}, {"up", Kw::Up}, {"dn", Kw::Down}, {"caps", Kw::Caps},
        {"scaps", Kw::SmallCaps}, {"v", Kw::Hidden}, {"chftn", Kw::FootnoteMark},
        {"pard", Kw::Pard}, {"ql", Kw::AlignLeft}, {"qc", Kw::AlignCentre},
        {"qr", Kw::AlignRight}, {"qj", Kw::AlignJustify}, {"qd", Kw::AlignJustify},
        {"fi", Kw::FirstIndent}, {"li", Kw::LeftIndent}, {"ri", Kw::RightIndent},
        {"lin", Kw::LeftIndent}, {"rin", Kw::RightIndent},
        {"sb", Kw::SpaceBefore}, {"sa", Kw::SpaceAfter}, {"sl", Kw::LineSpacing},
        {"slmult", Kw::LineMultiple}, {"intbl", Kw::InTable}, {"itap", Kw::TableDepth},
        {"pagebb", Kw::PageBreakBefore}, {"ls", Kw::ListOverrideNumber},
        {"ilvl", Kw::ListLevelNumber}, {"keepn", Kw::KeepWithNext},
        {"tx", Kw::TabPosition}, {"tb", Kw::BarTab}, {"tqr", Kw::TabRight}, {"tqc", Kw::TabCentre},
        {"tqdec", Kw::TabDecimal}, {"tldot", Kw::LeaderDots}, {"tlmdot", Kw::LeaderMiddleDots},
        {"tlhyph", Kw::LeaderHyphens}, {"tlul", Kw::LeaderUnderline}, {"tlth", Kw::LeaderThick},
        {"tleq", Kw::LeaderEquals},
        {"pn", Kw::LegacyNumbering}, {"pntext", Kw::LegacyText}, {"pntxta", Kw::LegacyTextAfter},
        {"pntxtb", Kw::LegacyTextBefore}, {"pnlvlblt", Kw::LegacyBullet},
        {"pnlvlbody", Kw::LegacyBody}, {"pnlvl", Kw::LegacyLevel}, {"pndec", Kw::LegacyDecimal},
        {"pnucltr", Kw::LegacyUpperLetter}, {"pnlcltr", Kw::LegacyLowerLetter},
        {"pnucrm", Kw::LegacyUpperRoman}, {"pnlcrm", Kw::LegacyLowerRoman},
        {"pnstart", Kw::LegacyStart}, {"pnf", Kw::LegacyFont}, {"listtext", Kw::ListText},
        {"par", Kw::Par}, {"sect", Kw::Sect}, {"line", Kw::Line}, {"tab", Kw::Tab},
        {"page", Kw::Page}, {"cell", Kw::Cell}, {"row", Kw::Row}, {"trowd", Kw::RowDefaults},
        {"cellx", Kw::CellRight}, {"nestcell", Kw::NestCell}, {"nesttableprops", Kw::NestTableProperties}, {"nestrow", Kw::NestRow},
        {"emdash", Kw::EmDash}, {"endash", Kw::EnDash}, {"bullet", Kw::Bullet},
        {"lquote", Kw::LeftQuote}, {"rquote", Kw::RightQuote},
        {"ldblquote", Kw::LeftDoubleQuote}, {"rdblquote", Kw::RightDoubleQuote},
        {"enspace", Kw::EnSpace}, {"emspace", Kw::EmSpace}, {"qmspace", Kw::QmSpace},
        {"zwj", Kw::ZeroWidthJoiner}, {"zwnj", Kw::ZeroWidthNonJoiner},
    };
    // Destinations that hold nothing to show; unknown ones under \* are skipped anyway.
    static const char *const skipped[] = {
        "stylesheet", "info", "header", "headerl", "headerr", "headerf", "footer", "footerl",
        "footerr", "footerf", "bkmkstart", "bkmkend", "xe", "tc", "txe", "rxe", "annotation",
        "atnid", "atnauthor", "atndate", "atnref", "atnparent", "template", "filetbl",
        "revtbl", "rsidtbl", "generator", "themedata", "colorschememapping", "latentstyles",
        "datastore", "xmlnstbl", "ftnsep", "ftnsepc", "ftncn", "aftnsep", "aftnsepc",
        "aftncn", "docvar", "userprops", "private", "pgdsctbl", "falt", "panose",
        "listpicture", "objdata", "fchars", "lchars", "background",
        "listname", "levelnumbers", "pnseclvl", "author", "title", "subject", "operator",
        "keywords", "comment", "doccomm", "creatim", "revtim", "printim", "buptim", "company",
        "category", "manager", "hlinkbase", "passwordhash", "protusertbl", "defchp", "defpap",
        "wgrffmtfilter", "mmathPr", "fname", "sp", "sn", "sv", "shpinst", "do", "blipuid",
        "picprop", "objclass", "objname", "fontemb", "fontfile", "gridtbl", "tcn", "pgptbl",
        "listoverridetablex", "ebcstart", "ebcend", "formfield", "datafield", "ffname",
        "ffdeftext", "ffentrymcr", "ffexitmcr", "ffformat", "ffhelptext", "ffl", "ffstattext",
        "mhtmltag", "htmltag", "factoidname", "oldcprops", "oldpprops", "oldtprops",
        "oldsprops", "revision", "xform", "xmlattrname", "xmlattrvalue", "xmlclose", "xmlname",
        "xmlopen", "pxe", "bkmkcolf", "bkmkcoll"};
    // emplace never overwrites a key, so a name placed in the table above keeps its own meaning
    // even if it is also listed here; every other listed name maps to SkipDestination.
    for (const char *name : skipped)
        t.emplace(name, Kw::SkipDestination);
    return t;
}

} // namespace

Kw keyword(QByteArrayView name)
{
    // A function-local static is built on the first call only, and C++ makes that first build
    // thread-safe; later calls reuse the same table.
    static const Table table = makeTable();
    // The lookup needs no copy of the name and is exact, so case matters: "B" is not "b". The name
    // must be the bare word, without the backslash or the numeric parameter.
    const auto it = table.find(std::string_view(name.data(), size_t(name.size())));
    // Unknown words are not an error: the caller decides what to do with Kw::Unknown, for example
    // ignoring the word or skipping a group marked with \*.
    return it == table.end() ? Kw::Unknown : it->second;
}

} // namespace rtf
