#!/usr/bin/env bash
# Installs the build into a scratch prefix and loads the module "Zarvel" from
# the prefix's QML folder with a program that does not link the plug-in.
set -euo pipefail
build_dir=$1
qml_dir=$2     # below the prefix
checker=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --install "$build_dir" --prefix "$work/prefix" > "$work/install.log"
test -f "$work/prefix/$qml_dir/Zarvel/qmldir"
# The type description QML tools read, named by the qmldir.
test -f "$work/prefix/$qml_dir/Zarvel/QtZarvelQml.qmltypes"
grep -qx "typeinfo QtZarvelQml.qmltypes" "$work/prefix/$qml_dir/Zarvel/qmldir"
QT_QPA_PLATFORM=offscreen "$checker" "$work/prefix/$qml_dir"
