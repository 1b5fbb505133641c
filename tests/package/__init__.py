# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
"""The packaging check: what ships, download by download (the test_*
modules over a release that packaging/release.sh has made), and the
comparisons it makes, on small fixtures of their own (test_fixture_*)."""
