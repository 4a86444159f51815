#!/bin/sh
# Makes the symbolic links the link-safety tests need, with `ln -s`, under the
# folder given (wine cannot create links itself). Each test owns one subfolder.
set -eu
root=$1
rm -rf "$root"
mkdir -p "$root"
cd "$root"

# A tree to delete: real files, and links to a folder and a file outside it.
mkdir -p tree/keep tree/doomed/sub
echo precious > tree/keep/precious.txt
echo doomed > tree/doomed/sub/file.txt
ln -s ../keep tree/doomed/dirlink
ln -s ../keep/precious.txt tree/doomed/filelink

# A link whose target is missing.
mkdir dangling
ln -s nowhere dangling/missing

# A folder reached through a link inside the install folder.
mkdir -p junction/base junction/real
ln -s ../real junction/base/through

# An install folder recorded through a link that now leads elsewhere.
mkdir -p alias/real/marovela-piano
echo MZ > alias/real/marovela-piano/marovela-piano.exe
ln -s real alias/link

# An installed VST3 bundle with a link inside, and a bundle name that is itself a link.
mkdir -p vst3/inner/QivZelt.vst3/Contents vst3/outer/real
echo mine > vst3/inner/QivZelt.vst3/Contents/plugin.bin
echo outside > vst3/outside.txt
ln -s ../../../outside.txt vst3/inner/QivZelt.vst3/Contents/linked.txt
ln -s real vst3/outer/QivZelt.vst3
