#ifndef QZSIDFILE_H
#define QZSIDFILE_H

#include "qtzarvelsid_export.h"
#include "qzsiddocument.h"

// A document read from the file its fileName names: a local file, a Qt
// resource (scheme "qrc") or any other path. A file with the suffix "sid" is a
// compressed definition (a 10-byte header, then a zlib or gzip stream) and is
// always read with the cached reader; other files are plain XML.
//
// A document whose open failed once stays failed for its whole life: later
// opens return -3 at once without touching the disk.
class QZSidFilePrivate;

class QTZARVELSID_EXPORT QZSidFile : public QZSidDocument
{
    Q_OBJECT

public:
    explicit QZSidFile(QObject *parent = nullptr);
    ~QZSidFile() override;

    int open() override;

    // Size of the header in front of the compressed stream of a ".sid" file.
    static constexpr int CompressedHeaderSize = 10;

private:
    Q_DECLARE_PRIVATE(QZSidFile)
};

#endif // QZSIDFILE_H
