#ifndef QZSIDREMOTE_H
#define QZSIDREMOTE_H

#include "qtzarvelsid_export.h"
#include "qzsiddocument.h"

// A document whose definition is downloaded from the control. open() asks the
// owner for it once in the document's life (requestInterfaceDefinition()) and
// handles events until the owner has handed over the compressed bytes
// (setCompressedInterfaceDefinition()), has reported failure
// (setSidFailed(true)), or the download time-out has run out. A remote
// document always reads with the cached reader.
class QZSidRemotePrivate;

class QTZARVELSID_EXPORT QZSidRemote : public QZSidDocument
{
    Q_OBJECT
    Q_PROPERTY(int downloadTimeout READ getDownloadTimeout WRITE setDownloadTimeout NOTIFY downloadTimeoutChanged)

public:
    static constexpr int DefaultDownloadTimeout = 60000;

    explicit QZSidRemote(QObject *parent = nullptr);
    ~QZSidRemote() override;

    int open() override;
    // Always true, whatever it is given.
    void setCached(bool cached) override;

    // Longest wait for the definition in open(), in milliseconds; 0 or below
    // restores the default.
    int getDownloadTimeout() const;
    void setDownloadTimeout(int milliseconds);

Q_SIGNALS:
    void downloadTimeoutChanged();

private:
    Q_DECLARE_PRIVATE(QZSidRemote)
};

#endif // QZSIDREMOTE_H
