#pragma once

#include <QIcon>

// The programs' own icon (a small alarm clock), drawn in code so it is sharp at every size.
QIcon appIcon();
