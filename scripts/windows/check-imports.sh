#!/usr/bin/env bash
# check-imports.sh DIR: lists what every .exe and .dll under DIR imports, and fails when an
# import is neither shipped in DIR itself nor a DLL that every Windows system has. A DLL that
# stands only in a subfolder (platforms/, styles/) does not count: the loader looks for imports
# in the program's folder and the system's, never beside a plugin.
set -euo pipefail
dir=${1:?usage: check-imports.sh DIR}
[[ -d "$dir" ]] || { echo "check-imports: no folder $dir" >&2; exit 2; }
objdump=x86_64-w64-mingw32-objdump
command -v "$objdump" >/dev/null || { echo "check-imports: no $objdump" >&2; exit 2; }

# Windows' own DLLs, compared without regard to case. The api-ms-win-* and ext-ms-win-* API
# sets are resolved by the loader itself.
system_dlls=(
    advapi32 authz bcrypt comctl32 comdlg32 crypt32 d2d1 d3d9 d3d11 d3d12 d3dcompiler_47 dbghelp
    dnsapi dwmapi dwrite dxgi gdi32 gdiplus imm32 iphlpapi kernel32 mpr msimg32 msvcrt ncrypt
    netapi32 ntdll ole32 oleacc oleaut32 opengl32 powrprof psapi rpcrt4 secur32 setupapi shcore
    shell32 shlwapi user32 userenv usp10 uxtheme version winhttp wininet winmm winspool.drv
    wldap32 ws2_32 wtsapi32
)
is_system() {
    local name=${1,,}
    [[ "$name" == api-ms-win-* || "$name" == ext-ms-win-* ]] && return 0
    name=${name%.dll}
    local s
    for s in "${system_dlls[@]}"; do
        [[ "$name" == "$s" ]] && return 0
    done
    return 1
}

declare -A shipped
while IFS= read -r -d '' f; do
    base=$(basename "$f")
    shipped[${base,,}]=1
done < <(find "$dir" -maxdepth 1 -type f -iname '*.dll' -print0)

binaries=()
while IFS= read -r -d '' f; do
    binaries+=("$f")
done < <(find "$dir" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
[[ ${#binaries[@]} -gt 0 ]] || { echo "check-imports: no .exe or .dll in $dir" >&2; exit 1; }

missing=0
for f in "${binaries[@]}"; do
    echo "${f#"$dir"/}:"
    imports=$("$objdump" -p "$f" | sed -n 's/^\s*DLL Name: *//p' | sort -u) ||
        { echo "  cannot read its imports" >&2; missing=1; continue; }
    while IFS= read -r name; do
        [[ -n "$name" ]] || continue
        if [[ -n "${shipped[${name,,}]:-}" ]]; then
            echo "  $name (shipped)"
        elif is_system "$name"; then
            echo "  $name (system)"
        else
            echo "  $name MISSING: neither in $dir nor a Windows system DLL"
            missing=1
        fi
    done <<<"$imports"
done
if [[ $missing -ne 0 ]]; then
    echo "check-imports: some imports are not there" >&2
    exit 1
fi
echo "check-imports: every import of ${#binaries[@]} files is shipped or part of Windows"
