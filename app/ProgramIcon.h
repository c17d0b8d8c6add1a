// The program's icon for its windows and the about box.
#pragma once

#include <QIcon>

// The desktop theme's "ulvaro" icon when installed, otherwise the built-in pictures
// in 16, 48, 64 and 128 pixels, so that every size is drawn sharp.
QIcon ProgramIcon();
