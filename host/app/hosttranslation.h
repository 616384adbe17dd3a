#ifndef HOSTTRANSLATION_H
#define HOSTTRANSLATION_H

/*
 * The host's English texts compiled into the program (":/i18n/ostrand_en.qm").
 * They give the plural forms of the texts written with "%n" ("Loaded 1
 * application", "Loaded 2 applications"), which Qt would otherwise show as
 * written ("application(s)").
 */
namespace HostTranslation {

// Installs the English texts in the application object once (later calls
// only report). Call it before any other translator is installed: Qt asks the
// translator installed last first, so the file of another language wins over
// these. Returns whether the English texts are installed.
bool installEnglishBase();

} // namespace HostTranslation

#endif // HOSTTRANSLATION_H
