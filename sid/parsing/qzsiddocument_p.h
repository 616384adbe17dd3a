#ifndef QZSIDDOCUMENT_P_H
#define QZSIDDOCUMENT_P_H

#include "qzsiddocument.h"

#include <QIODevice>
#include <QString>
#include <QUrl>

#include <memory>

class QZSidParser;

class QZSidDocumentPrivate
{
public:
    virtual ~QZSidDocumentPrivate();

    // What a handler asked for while a parse ran, carried out after it; the
    // last request made during the parse wins.
    enum class Deferred { None, Close, Reopen };

    QUrl fileName;
    bool open = false;
    bool cached = false;
    bool sidReady = false;
    bool sidFailed = false;
    QString applicationId;
    // Shared so that a parse under way keeps its reader and input alive even
    // when the document goes away from inside it.
    std::shared_ptr<QIODevice> input;
    std::shared_ptr<QZSidParser> parser;
    int parsing = 0;
    Deferred deferred = Deferred::None;
    int lastOpenResult = 1;
};

class QZSidFilePrivate : public QZSidDocumentPrivate
{
public:
    bool openFailed = false;
};

class QZSidRemotePrivate : public QZSidDocumentPrivate
{
public:
    bool requested = false;
    int downloadTimeout = 0;
};

#endif // QZSIDDOCUMENT_P_H
