#pragma once
#include <QTranslator>

// Qt's own texts in Slovenian (Debian's qt6-translations-l10n): the file dialog, the context
// menus of edit controls, the standard buttons. That catalogue was made for an older Qt, whose
// text control and standard buttons had other contexts (QTextControl, QDialogButtonBox) than
// today's (QWidgetTextControl, QPlatformTheme), so those are looked up under their old names.
// Installed once at start-up; it changes no text that the program sets itself.
class TSlovenianTexts : public QTranslator {
public:
    // Raises Exception when the catalogue is not installed.
    TSlovenianTexts();

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override;
};
