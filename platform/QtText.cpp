/*
 * Converts CString bytes to QString and back; both ways back build their result through FromBytes.
 */
#include "platform/QtText.h"

#include <QByteArray>
#include <QFile>

namespace {

CString FromBytes(const QByteArray& bytes) { return CString(bytes.constData(), static_cast<int>(bytes.size())); }

}  // namespace

// Invalid UTF-8 turns into replacement characters here, so TextFromQt cannot restore such bytes.
QString TextToQt(const CString& s) { return QString::fromUtf8(s.GetString(), s.GetLength()); }

CString TextFromQt(const QString& s) { return FromBytes(s.toUtf8()); }

QString PathToQt(const CString& s) { return QFile::decodeName(QByteArray(s.GetString(), s.GetLength())); }

CString PathFromQt(const QString& s) { return FromBytes(QFile::encodeName(s)); }
