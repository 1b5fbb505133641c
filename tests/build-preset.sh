#!/bin/sh
# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
# Builds the program as PRESET ships it in BUILD_DIR, for a row of the test
# matrix; CMAKE_ARGS add to the preset (the unit tests, say), and warnings
# are errors. Run from the source folder, where CMakePresets.json is.
#
#   build-preset.sh PRESET BUILD_DIR [CMAKE_ARGS...]
#
# The linux preset takes its CPU from the environment's ALTSUM_CPU.
set -eu
preset=$1
dir=$2
shift 2
cmake --preset "$preset" -B "$dir" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "$@"
cmake --build "$dir"
