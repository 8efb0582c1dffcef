#pragma once
// Internal to the window backend: compiling GL shader programs and finding their uniforms.
#include <epoxy/gl.h>

#include <string>

namespace Tavrix::Platform::Gl {

// A linked program, or 0 with the compiler's or linker's log in `error`.
GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error);

// Sources of the backend's programs.
extern const char* const kMeshVertex;
extern const char* const kMeshFragment;
extern const char* const kDynamicVertex;
extern const char* const kDynamicFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace Tavrix::Platform::Gl
