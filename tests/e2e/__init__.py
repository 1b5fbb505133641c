# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The end-to-end suite: the real program, run as a user runs it."""
