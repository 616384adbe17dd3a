#ifndef QZSIDERROR_P_H
#define QZSIDERROR_P_H

#include "qzsiderror.h"

// Clears a kept error when it is the one named, or whatever it is for
// NoError. True when it was cleared, so the owner announces the change.
inline bool clearMatchingSidError(QZSidError &error, QZSidError::ErrorCode code)
{
    const QZSidError::ErrorCode current = error.getCode();
    if (current == QZSidError::NoError || (code != QZSidError::NoError && code != current))
        return false;
    error = QZSidError();
    return true;
}

#endif // QZSIDERROR_P_H
