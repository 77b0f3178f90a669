#pragma once
// The main window's client area: the left panel (snippet column, schema
// column, preview below them) and the editor area (toolbar, then the ruler
// strip over the document, and the fields pane beside them), side by side
// under splitters.

class FormatToolBar;
class QWidget;
class RichEdit;
class Ruler;
class SchemaComposer;
class SnippetLibrary;

namespace Unit1 {

// Sizes at start, in pixels.
inline constexpr int LeftPanelWidth = 376;
inline constexpr int SnippetColumnWidth = 185;
inline constexpr int ColumnMinimumWidth = 100;
inline constexpr int ColumnHeaderHeight = 46;
inline constexpr int PreviewHeight = 94;
inline constexpr int SplitterWidth = 3;

// Moves the controls into a new client area and returns it (unparented).
QWidget *BuildClientArea(SnippetLibrary &snippets, SchemaComposer &schemas,
                         FormatToolBar &toolBar, Ruler &ruler, QWidget &editor, QWidget &fieldsPane);

// Puts the splitters at their start positions for the area's present size;
// called once the window has its size, since a splitter shares out only the
// space it has. The left panel takes the width the user last dragged it to
// (kept in the program's settings under LeftPanelWidthKey), within what the
// window leaves for the editor.
void SetStartSizes(QWidget &clientArea);

inline constexpr char LeftPanelWidthKey[] = "okno/szerokoscBiblioteki";
inline constexpr int EditorMinimumWidth = 200;

} // namespace Unit1
