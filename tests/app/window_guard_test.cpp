// Which renderers the window guard holds other X clients off for (no window needed).
#include "app/window_guard.h"

#include <gtest/gtest.h>

// Only the software rasterisers get the server grab around the swap: a hardware swap may wait for the
// display's refresh, and every other X client would wait with it.
TEST(WindowGuard, OnlySoftwareRenderersSwapUnderAServerGrab) {
    struct Case {
        const char* renderer;
        bool software;
    } cases[] = {{"llvmpipe (LLVM 15.0.6, 256 bits)", true},
                 {"softpipe", true},
                 {"Software Rasterizer", true},
                 {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
                 {"AMD Radeon RX 580 (radeonsi, polaris10, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
                 {"NVIDIA GeForce GTX 1060/PCIe/SSE2", false},
                 {"", false},
                 {nullptr, false}};
    for (auto c : cases)
        EXPECT_EQ(isSoftwareRenderer(c.renderer), c.software) << (c.renderer ? c.renderer : "null");
}
