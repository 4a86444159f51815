#!/bin/sh
# Runs a compile command that only checks its file (-fsyntax-only, which writes no
# object, while the dependency file is written as usual), then leaves an empty
# object where the command names one, so that the build dates the check by it.
# Usage: compile_syntax_only.sh COMPILER_LAUNCHER... COMPILER ARGUMENTS...
object=
previous=
for argument in "$@"; do
  [ "$previous" = -o ] && object=$argument
  previous=$argument
done
"$@" || exit
[ -z "$object" ] || : >"$object"
