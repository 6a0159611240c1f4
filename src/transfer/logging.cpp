/*
 * Defines the Qt logging category lcTransfer, whose messages filter rules can switch.
 */
#include "transfer/logging.h"

Q_LOGGING_CATEGORY(lcTransfer, "tornbelle.transfer")
