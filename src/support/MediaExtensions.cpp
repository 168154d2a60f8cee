/*
 * Both lists are function-local statics, built on first call and returned by reference, so every
 * caller shares one copy for the program's life.
 */
#include "MediaExtensions.h"

const QString& AudioExtensionList() {
    static const QString list = QStringLiteral(
        "3g2;aa;aac;acelp;aif;aiff;ape;cda;flac;m4a;m4b;mid;midi;mp2;mp3;mpa;ogg;rm;wav;wma;wpl");
    return list;
}

const QString& VideoExtensionList() {
    static const QString list = QStringLiteral("3g2;3gp;amv;avi;f4a;f4b;f4p;f4v;flv;h264;m2v;m4p;m4v;mkv;mov;"
                                               "mp4;mpeg;mpg;ogv;qt;svi;swf;vob;webm;wmv");
    return list;
}
