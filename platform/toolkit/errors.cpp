/*
 * Keeps the message in UTF-8 too, so what()'s pointer lasts as long as the exception.
 */
#include "platform/toolkit/errors.h"

Exception::Exception(const QString& message) : message_(message), utf8_(message.toUtf8()) {}
