#pragma once

class TVelmoProject;

// Whether two projects are the same project, so that it is not opened twice: same file, same
// title when both are untitled, the same persisted options (the player's structure, drive
// filters, hash method and bookkeeping aside) and the same file specs in order.
// Either may be nullptr.
bool IsSameProject(const TVelmoProject* a, const TVelmoProject* b);
