#!/usr/bin/env bash
# Installs the pinned Supabase auth client from package-lock.json into DEST (a build folder) with
# `npm ci`; the repository itself stays free of node_modules.
# Usage: tests/devbackend/authjs/install.sh DEST
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dest="$1"
mkdir -p "$dest"
cp "$here/package.json" "$here/package-lock.json" "$here/check.mjs" "$dest/"
cd "$dest"
if [[ -f node_modules/.package-lock.json ]] && cmp -s package-lock.json .installed-lock.json; then
    exit 0 # already installed from this lock file
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json .installed-lock.json
