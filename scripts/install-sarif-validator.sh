#!/usr/bin/env bash
# What make test's check of oskel_check's SARIF logs needs: ajv and the published SARIF 2.1.0
# JSON schema, from the npm registry at the versions that sarif-validator/package-lock.json
# pins, installed by npm ci into ${XDG_CACHE_HOME:-~/.cache}/oskel-editor/sarif-validator/
# (outside the repository), again only when the lock changes; Node.js and npm from Debian where
# the machine has none. The test runs sarif-validator/validate.js with that folder.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source=$here/sarif-validator
folder=${XDG_CACHE_HOME:-$HOME/.cache}/oskel-editor/sarif-validator

if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
    bash "$here/install-packages.sh" nodejs npm
fi

mkdir -p "$folder"
# Two builds of the same machine install one at a time.
exec 9>"$folder.lock"
flock 9
if [[ -d $folder/node_modules ]] && cmp -s "$source/package-lock.json" "$folder/installed.json"; then
    exit 0
fi
rm -f "$folder/installed.json"
cp "$source/package.json" "$source/package-lock.json" "$folder/"
echo "Installing the SARIF validator into $folder"
(cd "$folder" && npm ci --no-audit --no-fund --ignore-scripts --loglevel=error)
cp "$source/package-lock.json" "$folder/installed.json"
