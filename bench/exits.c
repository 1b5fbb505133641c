// SPDX-FileCopyrightText: 2026 the altsum authors
// SPDX-License-Identifier: MIT
/* A static program that does nothing but exit 0, with no C library at all:
   the least that starting a program costs, which the tarball's program's
   start-up is timed against. */
#if !defined(__x86_64__)
#error "exits.c is written for x86-64 Linux"
#endif

/* The entry point that the linker gives the program, which a program with
   no C library defines itself. */
void _start(void) /* NOLINT(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp) */
{
    /* exit(0), by the system call itself */
    __asm__ volatile("mov $60, %eax\n\txor %edi, %edi\n\tsyscall");
}
