#!/usr/bin/env bash
# Checks that every C and C++ file under version control is formatted as
# .clang-format says; lists the files that are not and exits 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
clang-format --version
unformatted=()
while IFS= read -r file; do
  if ! clang-format --dry-run --Werror "$file" > /dev/null 2>&1; then
    unformatted+=("$file")
  fi
done < <(git ls-files '*.c' '*.cpp' '*.h')
if [[ ${#unformatted[@]} -gt 0 ]]; then
  echo "not formatted (run clang-format -i on them):"
  printf '  %s\n' "${unformatted[@]}"
  exit 1
fi
echo "every file is formatted"
