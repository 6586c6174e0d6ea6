#pragma once
// OpenGL 3.3 core entry points, linked straight from libGL (Mesa and the vendor drivers export them).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
