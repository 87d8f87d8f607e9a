#pragma once
// The window's own words (its menu, dialogs and notices) in the user's language, from the
// program's message catalogue. The texts the window is specified with (its captions, the status
// lines) are written as they are, not through here.

#include "message_catalogue.h"

#include <QString>

// The message `source` (English) of `context`; the message collector reads the calls of this name.
inline QString windowText(const char* context, const char* source)
{
    return QString::fromStdString(translate(context, source));
}
