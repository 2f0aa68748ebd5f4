// render/screen.cpp — the window size.
#include "render/screen.h"

int32_t screenWidth = 800;
int32_t screenHeight = 600;
