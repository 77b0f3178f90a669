#!/usr/bin/env bash
# The rooms call downwards only. Two rules no compiler checks:
#  - store/, lang/, search/ and editor/rtf/ include no widget header;
#  - no SQL text outside store/ (the statements live in its catalogue).
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
fail=0

widgets='#include\s*[<"](QtWidgets/|Q(Widget|Application|MainWindow|Dialog|MessageBox|PushButton|Label|LineEdit|TextEdit|ComboBox|ListWidget|ToolBar|ToolButton|Menu|MenuBar|Splitter|StatusBar|SpinBox|FileDialog|Style|AbstractButton|AbstractScrollArea|Frame|Layout|BoxLayout|GridLayout)\b)'
hits=$(grep -rnE "$widgets" store lang search editor/rtf 2>/dev/null)
if [ -n "$hits" ]; then
  echo "layering: store/, lang/, search/ and editor/rtf/ must not include widget headers:"
  echo "$hits"
  fail=1
fi

sql='"[^"]*\b(select\s+[a-z_*]+.*\bfrom|insert\s+into|delete\s+from|update\s+[a-z_]+\s+set|create\s+(table|database))\b'
hits=$(grep -rniE "$sql" --include='*.cpp' --include='*.h' app ui editor search snippets schemas tools 2>/dev/null)
if [ -n "$hits" ]; then
  echo "layering: SQL belongs in store/ only:"
  echo "$hits"
  fail=1
fi

[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
