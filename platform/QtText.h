// Conversions between CString and Qt's QString, for the Qt parts of the program only.
// A CString holds one of two kinds of bytes, and each has its own pair:
//   text  (labels, messages, the list's cells): UTF-8;
//   paths (file and program names): the file system's bytes, decoded and encoded
//         the way QFile names files, so that any name survives the round trip.
#pragma once

#include <QString>

#include "platform/CString.h"

QString TextToQt(const CString& s);
CString TextFromQt(const QString& s);
QString PathToQt(const CString& s);
CString PathFromQt(const QString& s);
