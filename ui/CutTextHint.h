#pragma once
// A label placed in a narrow column (the headers above the lists) can show
// only part of its text; while it does, pointing at it shows the whole text.

class QLabel;

// Installs the hint on label; it follows the label's text and width.
void ShowCutTextAsHint(QLabel *label);

// True when the label's text is wider than the part of it its parent shows.
bool IsTextCut(const QLabel &label);
