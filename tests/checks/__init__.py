# SPDX-FileCopyrightText: 2026 the altsum authors
# SPDX-License-Identifier: MIT
