#!/usr/bin/env bash
# Fails when a C++ file of ours differs from what clang-format makes of it.
# Run `tools/checks/format.sh --fix` to format them all in place.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files -- 'app/*.cpp' 'app/*.h' 'runner/*.cpp' 'runner/*.h' \
  'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'script_host/*.c' 'script_host/*.cpp' 'script_host/*.h' \
  'tools/*.cpp' 'tools/*.h' 2>/dev/null || true)
if [ ${#files[@]} -eq 0 ]; then
  # Outside a git checkout (an exported tree): every file below the folders.
  mapfile -t files < <(find app runner tests bench script_host tools -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.c' \) 2>/dev/null)
fi
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
clang-format --dry-run --Werror "${files[@]}"
echo "All ${#files[@]} files are formatted."
