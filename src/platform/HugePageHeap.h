#pragma once

// Starts the program again, at once, with its heap in huge pages where the C library allows it.
// A plan of 100,000 files takes about 110 MB; faulting that in page by page of 4 KiB cost a third
// of the planning time. The C library takes that choice from the environment only, when a program
// starts. Call it first in main, before anything else runs; a program started with the variable
// GLIBC_TUNABLES set (to anything, even empty) keeps the caller's choice and goes on at once,
// which is also how to run it under a tool that does not follow the program into its new start.
void StartWithHugePageHeap(char** argv);
