/*
 * Turns the session's last error into an exception, first recording in Lost whether that error
 * ended the session.
 */
#include "MariaDbLink.h"

#include "MariaDbErrors.h"

EDatabaseError TMariaDbLink::Failure() {
    if (LosesConnection(mysql_errno(Get())))
        Lost = true;
    return MariaDbError(Get());
}
