// The standard dialogs (file and folder dialogs, message box buttons) in Japanese:
// Qt's own translations, and in front of them the few texts those lack.
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "app/UlvaroApp.h"

namespace {

// Texts of Qt's file dialogs that its Japanese translations do not have: the kinds
// of entry its file icon provider names in the type column.
class CMissingDialogTexts : public QTranslator {
public:
    using QTranslator::QTranslator;
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        Q_UNUSED(disambiguation);
        Q_UNUSED(n);
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 || source == nullptr) return QString();
        static const struct {
            const char* source;
            const char* text;
        } s_texts[] = {
            {"Drive", "ドライブ"},
            {"Folder", "フォルダー"},
            {"Shortcut", "ショートカット"},
            {"Unknown", "不明"},
        };
        for (const auto& entry : s_texts)
            if (qstrcmp(source, entry.source) == 0) return QString::fromUtf8(entry.text);
        return QString();
    }
};

}  // namespace

BOOL LoadStandardDialogTexts() {
    static QTranslator* s_translator = nullptr;
    if (s_translator != nullptr) return TRUE;
    const QLocale japanese(QLocale::Japanese, QLocale::Japan);
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(japanese, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return FALSE;
    }
    // Installed last, so asked first; it answers only what Qt's texts lack.
    QCoreApplication::installTranslator(new CMissingDialogTexts(QCoreApplication::instance()));
    QLocale::setDefault(japanese);
    s_translator = translator;
    return TRUE;
}
