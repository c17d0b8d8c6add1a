// How a run of the engine writes its output; the settings of the program give them.
#pragma once

#include "platform/TextEncoding.h"

struct CShrinkOptions {
    bool keepComments = true;  // license notices and conditional compilation stay where they stand
    // The encoding files are read in: found for each file, or the one the user named.
    TextEncoding::Choice encoding = TextEncoding::Choice::Auto;
};
