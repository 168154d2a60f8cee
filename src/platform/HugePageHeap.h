#pragma once

// Puts the main heap in huge pages where the system allows it: a plan of 100,000 files takes
// about 110 MB, and faulting that in page by page of 4 KiB cost a third of the planning time.
// Call it first in main, before the heap holds much.
void UseHugePageHeap();
