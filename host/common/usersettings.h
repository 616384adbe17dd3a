#ifndef USERSETTINGS_H
#define USERSETTINGS_H

#include <QString>
#include <QVariant>

class QSettings;

/*
 * The per-user settings file: one ini file for the organisation "Zarvel" and
 * the application "Ostrand", opened everywhere with a default-constructed
 * QSettings once applyApplicationNames() has run. On Linux it is
 * $XDG_CONFIG_HOME/Zarvel/Ostrand.ini (~/.config/Zarvel/Ostrand.ini).
 *
 * Top level: Display/{Description,Platform,PanelType,Scale,MaxScale,Grid,
 * SoundEnable}, Translations/Current, Configurations/<id>/..., the array
 * ControlList/control and Overrides/<address>/<application>/...
 *
 * The checked readers below turn a value the file cannot sensibly hold (a
 * scale of 0, 1e308 or NaN, a list where a name belongs, "maybe" for a flag) into the
 * default with a warning, so nothing downstream divides by it or builds an
 * empty path from it.
 */
namespace UserSettings {

inline constexpr char OrganizationName[] = "Zarvel";
inline constexpr char OrganizationDomain[] = "zarvel.com";
inline constexpr char ApplicationName[] = "Ostrand";

inline constexpr char DisplayGroup[] = "Display";
inline constexpr char DescriptionKey[] = "Description";
inline constexpr char PlatformKey[] = "Platform";
inline constexpr char PanelTypeKey[] = "PanelType";
inline constexpr char ScaleKey[] = "Scale";
inline constexpr char MaxScaleKey[] = "MaxScale";
inline constexpr char GridKey[] = "Grid";
inline constexpr char SoundEnableKey[] = "SoundEnable";
inline constexpr char TranslationsCurrentKey[] = "Translations/Current";
inline constexpr char ConfigurationsGroup[] = "Configurations";
inline constexpr char ControlListGroup[] = "ControlList";
inline constexpr char ControlListArray[] = "control";
inline constexpr char OverridesGroup[] = "Overrides";

inline constexpr char DefaultPlatform[] = "Tamber";
inline constexpr char DefaultPanelType[] = "Default";
inline constexpr double DefaultScale = 1.0;
inline constexpr double DefaultMaxScale = 2.0;
inline constexpr bool DefaultGrid = false;
inline constexpr bool DefaultSoundEnable = false;
inline constexpr char DefaultLocale[] = "en";

// Names the organisation and application and makes ini the default format of
// QSettings. Call once, before the first QSettings is made.
void applyApplicationNames();

// Where the per-user file lies (after applyApplicationNames()). Asking
// QSettings reads the file.
QString filePath();
// Where Qt keeps the per-user file unless QSettings::setPath moved it,
// found without opening it: the place to check before the first read.
QString defaultFilePath();

// A per-user file that Qt cannot read whole (binary garbage, a cut-off
// write) loses what could not be read at the next write of any setting.
// keepUnreadableFile() keeps a copy of such a file beside it first, named
// <file>.unreadable (or .unreadable.2, .3, ... when an older, different copy
// already has that name) and returns the copy's path; an identical copy kept
// before is not made again, and its path is returned. It returns an empty
// path when the file is missing or reads fine, and when the copy cannot be
// made, with *error saying why.
QString keepUnreadableFile(const QString &path, QString *error = nullptr);

// A scale within the usable range, else the default.
double readScale(const QSettings &settings, const QString &key, double defaultValue);
// A flag stored as a boolean or as true/false/1/0, else the default.
bool readBool(const QSettings &settings, const QString &key, bool defaultValue);
// A single text (not a list or a group), else the default.
QString readString(const QSettings &settings, const QString &key, const QString &defaultValue);

// The range of a usable scale (and maximum scale) of the front panel: below
// it the panel is too small to read, above it the window outgrows any screen.
inline constexpr double SmallestScale = 0.1;
inline constexpr double LargestScale = 10.0;

// Whether a value is a usable scale: a number within the range above.
bool isValidScale(double value);

// The language of the host's own texts (Translations/Current), default "en".
QString translationLocale();

} // namespace UserSettings

#endif // USERSETTINGS_H
