#pragma once

#include <QString>
#include <QStringList>

// The disabled destinations kept across runs: each path followed by "|". A "|" or "%" inside a
// path is written as "%7C" or "%25", so that any path reads back as it was.
QString JoinDisabledDrives(const QStringList& drives);
QStringList SplitDisabledDrives(const QString& text);
