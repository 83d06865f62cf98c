#!/usr/bin/env bash
# copy-runtime.sh QT_PREFIX DIR MODULE...: puts beside a Windows program in DIR what it needs to
# start: the DLLs of the Qt modules named (Core, Gui, Widgets, Network, Test), the Windows
# platform plugin in platforms/, the native style in styles/, and the runtime DLLs of the posix
# compiler, taken from where the compiler says they are.
set -euo pipefail
source "$(dirname "$0")/common.sh"
qt=${1:?usage: copy-runtime.sh QT_PREFIX DIR MODULE...}
dir=${2:?usage: copy-runtime.sh QT_PREFIX DIR MODULE...}
shift 2
[[ -f "$qt/.complete" ]] || fail "no finished Qt build in '$qt'"
mkdir -p "$dir/platforms" "$dir/styles"

for module in "$@"; do
    cp -p "$qt/bin/Qt6$module.dll" "$dir/"
done
cp -p "$qt/plugins/platforms/qwindows.dll" "$dir/platforms/"
cp -p "$qt"/plugins/styles/*.dll "$dir/styles/"
for runtime in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    path=$("$mingw_target-g++-posix" -print-file-name="$runtime")
    [[ -f "$path" ]] || fail "the compiler does not know where $runtime is"
    cp -p "$path" "$dir/"
done
