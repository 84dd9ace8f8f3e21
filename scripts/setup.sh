#!/bin/sh
# Installs the Debian packages of scripts/packages.txt that are missing.
# Runs apt-get (as root, or through sudo) only when something is missing, and
# generates the device locales the tests use.
set -eu
here=$(dirname "$0")
missing=""
for pkg in $(grep -v '^#' "$here/packages.txt"); do
    if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $pkg"
    fi
done
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends $missing
fi

# The tests read and write numbers under a German and a French device locale
# (a decimal comma, other group separators): generate those that are missing.
locales_missing=""
for wanted in de_DE fr_FR; do
    if ! locale -a 2>/dev/null | grep -qix "$wanted\.utf-\?8"; then
        locales_missing="$locales_missing $wanted"
    fi
done
if [ -n "$locales_missing" ]; then
    for wanted in $locales_missing; do
        if grep -q "^# *$wanted\.UTF-8 UTF-8" /etc/locale.gen; then
            $sudo sed -i "s/^# *\($wanted\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
        elif ! grep -q "^$wanted\.UTF-8 UTF-8" /etc/locale.gen; then
            echo "$wanted.UTF-8 UTF-8" | $sudo tee -a /etc/locale.gen > /dev/null
        fi
    done
    $sudo locale-gen > /dev/null
fi
