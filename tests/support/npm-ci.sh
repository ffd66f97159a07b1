#!/usr/bin/env bash
# Installs the pinned npm packages of SOURCE (its package.json and package-lock.json, with its .mjs
# scripts) into DEST, a build folder, with `npm ci`; the repository itself stays free of node_modules.
# Usage: tests/support/npm-ci.sh SOURCE DEST
set -euo pipefail
source="$(cd "$1" && pwd)"
dest="$2"
mkdir -p "$dest"
cp "$source/package.json" "$source/package-lock.json" "$source"/*.mjs "$dest/"
cd "$dest"
if [[ -f node_modules/.package-lock.json ]] && cmp -s package-lock.json .installed-lock.json; then
    exit 0 # already installed from this lock file
fi
npm ci --no-audit --no-fund --loglevel=error
cp package-lock.json .installed-lock.json
