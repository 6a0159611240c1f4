/*
 * Defines the logging category that the start-up code's qCDebug and qCWarning calls name.
 */
#include "startup/logging.h"

Q_LOGGING_CATEGORY(lcStartup, "tornbelle.startup")
