#pragma once

#include <QString>

// The one-line totals of a plan or of a destination, such as "120 files in 8 folders (1.5GB)
// - not copied: 2 duplicates". Size2 > 0 shows "Size of Size2"; Highlight marks the not-copied
// counts in red for the HTML views; AltLang takes the texts in English for the logs.
QString PlanTotalsText(int Files, int Folders, int Duplicates, int Excluded, qint64 Size, qint64 Size2,
                       bool Highlight, bool AltLang);
