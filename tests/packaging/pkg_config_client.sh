#!/bin/sh
# Installs the build tree to a prefix of its own, builds the consumer through
# pkg-config against it and runs it; then moves the whole tree elsewhere and
# does the same again: the .pc file must follow wherever the tree lies.
# Arguments: cmake, build tree, consumer source, work folder, C compiler.
set -eu
cmake=$1 build=$2 source=$3 work=$4 cc=$5
rm -rf "$work"
mkdir -p "$work"

client() {
    tree=$1
    pc=$(find "$tree" -name quorvan.pc)
    [ -n "$pc" ] || { echo "no quorvan.pc under $tree"; exit 1; }
    pcdir=$(dirname "$pc")
    libdir=$(PKG_CONFIG_LIBDIR="$pcdir" pkg-config --variable=libdir quorvan)
    case $(cd "$libdir" && pwd) in
        "$(cd "$tree" && pwd)"/*) ;;
        *) echo "libdir $libdir lies outside $tree"; exit 1 ;;
    esac
    # shellcheck disable=SC2046
    "$cc" "$source" $(PKG_CONFIG_LIBDIR="$pcdir" pkg-config --cflags --libs quorvan) \
        -Wl,-rpath,"$libdir" -o "$work/client"
    "$work/client"
}

"$cmake" --install "$build" --prefix "$work/prefix" >/dev/null
client "$work/prefix"
mv "$work/prefix" "$work/moved"
client "$work/moved"
