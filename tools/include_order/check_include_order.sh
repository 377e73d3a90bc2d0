#!/usr/bin/env bash
# Checks that the topic folders of one source folder include each other one
# way only.
#
# Usage: check_include_order.sh FOLDER TOPIC...
#
# FOLDER is a library folder below Source/, whose files include each other as
# "<folder name>/<Topic>/<file>"; the TOPICs are its subfolders, lowest first.
# A file may include its own topic folder and those listed before it. The
# script names every include of a topic listed after the including file's own,
# every include of a topic the order does not list, and every subfolder the
# order leaves out, and then exits with status 1; with none it exits with 0.
set -euo pipefail

if [ $# -lt 2 ] || [ ! -d "$1" ]; then
  echo "usage: $0 FOLDER TOPIC..." >&2
  exit 2
fi
root=${1%/}
shift
name=$(basename "$root")

declare -A rank
position=0
for topic in "$@"; do
  rank[$topic]=$position
  position=$((position + 1))
done

faults=0
for dir in "$root"/*/; do
  topic=$(basename "$dir")
  if [ -z "${rank[$topic]+set}" ]; then
    echo "$root/$topic: a topic folder the order ($*) does not list"
    faults=$((faults + 1))
  fi
done

checked=0
include_pattern="^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"<]$name/[^/\">]+/"
while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  from=${file#"$root"/}
  from=${from%%/*}
  [[ $text =~ [\"\<]$name/([^/\"\>]+)/ ]]
  to=${BASH_REMATCH[1]}
  # Files at the folder's top level and the topics' own includes are free.
  if [ -z "${rank[$from]+set}" ] || [ "$from" = "$to" ]; then
    continue
  fi
  checked=$((checked + 1))
  if [ -z "${rank[$to]+set}" ]; then
    echo "$file:$line: includes $name/$to, a folder the order ($*) does not list"
    faults=$((faults + 1))
  elif [ "${rank[$to]}" -gt "${rank[$from]}" ]; then
    echo "$file:$line: $from includes $to, which comes after it in the order ($*)"
    faults=$((faults + 1))
  fi
done < <(grep -rnE "$include_pattern" "$root" --include='*.h' --include='*.cpp' | sort || true)

if [ "$faults" -gt 0 ]; then
  echo "$faults fault(s) against the order of $root's topic folders"
  exit 1
fi
echo "$checked include(s) between $root's topic folders, all of a lower folder"
