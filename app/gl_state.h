// app/gl_state.h — the GL state every new context starts with and nothing changes afterwards.
#pragma once

// Smooth shading, depth test on, back faces (of counter-clockwise fronts) culled, the sky's clear colour.
void setFixedGlState();
