#ifndef GUIDEFINITIONFILE_H
#define GUIDEFINITIONFILE_H

#include <QByteArray>
#include <QString>

class QQmlAbstractUrlInterceptor;

/*
 * GUI definition files (".zgui"): a Qt binary resource image whose 4-byte
 * magic "qres" is replaced by a 10-byte signature, so the three area offsets
 * of its header are 6 larger than in the image. All numbers are big-endian.
 *
 *   0-9    signature 16 3A B5 1F D4 6D 59 C2 01 00
 *   10-13  resource format version
 *   14-17  tree offset   (+6)
 *   18-21  data offset   (+6)
 *   22-25  names offset  (+6)
 *   26-    the image's areas, unchanged
 *
 * The reader checks the file's size and signature and converts the header.
 * Qt registers a resource image without checking where its offsets point, so
 * RegisteredResource checks the whole image before it registers it: magic,
 * version 1-3, the flags, and a walk of the whole tree in which every node,
 * name, child range and data block must lie inside the image.
 */

// Reads the file and leaves the converted resource image in *image.
// On failure returns false and, when errorMessage is given, says why.
bool readGuiDefinitionFile(const QString &filePath, QByteArray *image, QString *errorMessage = nullptr);

// Converts the bytes of a GUI definition file into a resource image (not yet checked).
bool convertGuiDefinition(const QByteArray &file, QByteArray *image, QString *errorMessage = nullptr);

// Checks a Qt binary resource image as the resource system would read it.
bool validateResourceImage(const QByteArray &image, QString *errorMessage = nullptr);

// The 10 signature bytes that open a GUI definition file.
QByteArray guiDefinitionSignature();

/*
 * A resource image registered with Qt's resource system under a mapping root.
 * The object keeps the bytes alive, unchanged, for as long as they are
 * registered and unregisters them when it is destroyed.
 *
 * The image is registered a second time under its content root,
 * "/.zgui/<hash of the image>". The QML disk cache names compiled code by
 * the path of its source and trusts the source's time: two GUI definition
 * files with a "main.qml" of the same time (a reproducible build gives every
 * file one time) would share one compiled "qrc:/main.qml". The engines of
 * the host load an application's QML and JavaScript through the content
 * root instead (guiDefinitionUrlInterceptor()), so compiled code is cached
 * per content while the application still sees its files where they are
 * registered: relative URLs and "qrc:/" references work as written.
 */
class RegisteredResource
{
public:
    RegisteredResource() = default;
    ~RegisteredResource();
    RegisteredResource(const RegisteredResource &) = delete;
    RegisteredResource &operator=(const RegisteredResource &) = delete;

    // Checks and registers the image; a held image must be unregistered first.
    bool registerImage(const QByteArray &image, const QString &mapRoot, QString *errorMessage = nullptr);
    // Unregisters the held image; true when nothing is held afterwards.
    bool unregisterImage();

    bool isRegistered() const { return !m_image.isEmpty(); }
    QByteArray image() const { return m_image; }
    QString mapRoot() const { return m_mapRoot; }
    // "/.zgui/<hash>" while registered, else empty.
    QString contentRoot() const { return m_contentRoot; }

private:
    QByteArray m_image;
    QString m_mapRoot;
    QString m_contentRoot;
};

// The URL interceptor that gives QML and JavaScript files of a registered GUI
// definition their content root: "qrc:/main.qml" is loaded as
// "qrc:/.zgui/<hash>/main.qml" (the resource registered first wins, as in
// Qt's resource system). The engine keeps the URL as written as the file's
// base for relative URLs. Thread-safe, as the engine's loader thread calls
// it; one object for the whole program.
QQmlAbstractUrlInterceptor *guiDefinitionUrlInterceptor();

// Reads a GUI definition file and registers it under mapRoot, as start-up
// and the panel window do. On failure nothing is registered and
// *userMessage holds the text for the message box: "Error reading GUI
// definition file." or "GUI Definition file corrupted.", then the reason.
bool loadGuiDefinition(const QString &filePath, const QString &mapRoot, RegisteredResource *resource,
                       QString *userMessage = nullptr);

#endif // GUIDEFINITIONFILE_H
