// Numbers as the user reads them in rows, the status bar and boxes.
#pragma once

#include "platform/CString.h"

// n with a comma between each group of three digits: 1234567 -> "1,234,567".
CString WithThousands(long long n);
