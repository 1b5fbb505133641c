#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Readies or stops the Wine prefix that the Windows end-to-end tests run in.
#
#   wine-server.sh start PREFIX PROGRAM.exe
#   wine-server.sh stop PREFIX
#
# The services that Wine starts on a prefix's first calls inherit those calls'
# standard streams and hold them open for seconds. So the runs here write only
# to /dev/null, and a persistent server is left running so that each captured
# run after them starts quickly and ends cleanly. The server itself must not
# hold the caller's streams either, or CTest waits on it.
set -eu

export WINEPREFIX="$2"
export WINEDEBUG=-all
# No prompts to install Mono or Gecko: the program needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="

case "$1" in
start)
    # A server left behind by an interrupted run would keep the wait below
    # from ever ending.
    wineserver -k 2>/dev/null || true
    mkdir -p "$WINEPREFIX"
    # Empty input makes the program exit 1; only Wine's own failure matters.
    wine "$3" </dev/null >/dev/null 2>&1 || true
    wineserver -w
    wineserver -p </dev/null >/dev/null 2>&1
    # This run starts the services under the persistent server, and fails
    # here, once, rather than in every test, when Wine cannot run the program.
    if ! echo 1 | wine "$3" >/dev/null 2>&1; then
        echo "wine-server.sh: wine cannot run $3" >&2
        exit 1
    fi
    ;;
stop)
    wineserver -k || true
    ;;
*)
    echo "usage: wine-server.sh start PREFIX PROGRAM.exe | stop PREFIX" >&2
    exit 2
    ;;
esac
