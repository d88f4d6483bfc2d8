#pragma once
#include <QPixmap>

// The system's stock icons for messages.
enum TSystemIcon { IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK };

// A system icon at 32 x 32: the application style's standard message-box icon of that meaning.
QPixmap LoadIcon(TSystemIcon icon);
