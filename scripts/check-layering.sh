#!/usr/bin/env bash
# The rooms call downwards only. Four rules no compiler checks:
#  - store/, lang/, search/, editor/rtf/ and core/ include no widget header;
#  - core/, at the bottom, includes nothing of the other rooms;
#  - no SQL text outside store/ (the statements live in its catalogue);
#  - the program starts other programs only through core/ChildProgram.h,
#    which keeps the database's open files from being inherited.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 1
fail=0

widgets='#include\s*[<"](QtWidgets/|Q(Widget|Application|MainWindow|Dialog|MessageBox|PushButton|Label|LineEdit|TextEdit|ComboBox|ListWidget|ToolBar|ToolButton|Menu|MenuBar|Splitter|StatusBar|SpinBox|FileDialog|Style|AbstractButton|AbstractScrollArea|Frame|Layout|BoxLayout|GridLayout)\b)'
hits=$(grep -rnE "$widgets" store lang search editor/rtf core 2>/dev/null)
if [ -n "$hits" ]; then
  echo "layering: store/, lang/, search/, editor/rtf/ and core/ must not include widget headers:"
  echo "$hits"
  fail=1
fi

hits=$(grep -rnE '#include\s*"(app|snippets|schemas|editor|ui|store|lang|search)/' core 2>/dev/null)
if [ -n "$hits" ]; then
  echo "layering: core/ is the bottom room and includes no other:"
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

rooms=(app snippets schemas editor ui store lang search core)
starts='QDesktopServices|startDetached|QProcess::execute|(^|[^[:alnum:]_])v?fork\s*\(|(^|[^[:alnum:]_])exec(l|lp|le|v|vp|vpe|ve)\s*\(|posix_spawn|(std::|^|[^:.>[:alnum:]_])(system|popen)\s*\('
direct=$(grep -rnE "$starts" --include='*.cpp' --include='*.h' "${rooms[@]}" 2>/dev/null | grep -v '^core/ChildProgram\.')
unrouted=$(for f in $(grep -rlE '#include\s*<QProcess>' --include='*.cpp' --include='*.h' "${rooms[@]}" 2>/dev/null); do
  case $f in core/ChildProgram.*) ;; *) grep -q 'childprogram::Start' "$f" || echo "$f: a QProcess not started by childprogram::Start";; esac
done)
hits=$(printf '%s\n%s\n' "$direct" "$unrouted" | sed '/^$/d')
if [ -n "$hits" ]; then
  echo "layering: other programs are started through childprogram::Start (core/ChildProgram.h) only:"
  echo "$hits"
  fail=1
fi

[ $fail -eq 0 ] && echo "layering: ok"
exit $fail
