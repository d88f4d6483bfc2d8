/*
 * Loads Qt's Slovenian catalogue once, in the constructor, and then answers each lookup from it:
 * first under the context asked for and, when that yields nothing, under the context's older name
 * if it has one.
 */
#include "SlovenianTexts.h"

#include "Exception.h"

#include <QLibraryInfo>

#include <cstring>

namespace {
const char* OldContext(const char* context) {
    if (std::strcmp(context, "QWidgetTextControl") == 0)
        return "QTextControl";
    if (std::strcmp(context, "QPlatformTheme") == 0)
        return "QDialogButtonBox";
    return nullptr;
}
} // namespace

TSlovenianTexts::TSlovenianTexts() {
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    if (!load("qt_sl", folder))
        throw Exception("Qt's Slovenian texts (qt_sl.qm) are missing from " + folder.toStdString() +
                        "; install the package qt6-translations-l10n");
}

QString TSlovenianTexts::translate(const char* context, const char* sourceText,
                                   const char* disambiguation, int n) const {
    QString text = QTranslator::translate(context, sourceText, disambiguation, n);
    const char* old = OldContext(context);
    // The current context is asked first, so an entry the catalogue does have under it is never
    // replaced by the older one.
    if (text.isEmpty() && old)
        text = QTranslator::translate(old, sourceText, disambiguation, n);
    return text;
}
