#pragma once

#include <QIcon>

// The programs' own icon (a small alarm clock, as data/icons/kanetoki.svg), drawn in code so it is
// sharp at every size.
QIcon appIcon();
