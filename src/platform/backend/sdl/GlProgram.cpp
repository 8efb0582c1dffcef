#include "platform/backend/sdl/GlProgram.h"

#include <vector>

namespace Tavrix::Platform::Gl {

namespace {
GLuint Compile(GLenum kind, const char* source, const char* name, std::string* error) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetShaderInfoLog(shader, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) {
        *error = std::string(name) + (kind == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                 " shader does not compile: " + log.data();
    }
    glDeleteShader(shader);
    return 0;
}
}  // namespace

GLuint BuildProgram(const char* name, const char* vertexSource, const char* fragmentSource, std::string* error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertexSource, name, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragmentSource, name, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return program;
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> log(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    glGetProgramInfoLog(program, static_cast<GLsizei>(log.size()), nullptr, log.data());
    if (error) *error = std::string(name) + " program does not link: " + log.data();
    glDeleteProgram(program);
    return 0;
}

// Meshes: banded ("toon") light from one sun, a rim glow for highlighted things, linear fog by depth.
// Copies of a mesh are drawn instanced: each brings its matrix, colour and highlight as attributes. Rigidly skinned
// meshes pick a bone's matrix per vertex instead.
// A software rasteriser sets up every value handed from vertex to fragment once per triangle, so the town's tens of
// thousands of triangles pay for each one: the glow (which only small highlighted things have) is worked out per
// vertex, and fog needs only the depth, which unlike the distance runs straight across a triangle however large.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aBone;
layout(location = 4) in vec4 iModel0;
layout(location = 5) in vec4 iModel1;
layout(location = 6) in vec4 iModel2;
layout(location = 7) in vec4 iModel3;
layout(location = 8) in vec4 iBaseColor;
layout(location = 9) in vec4 iHighlight;
uniform mat4 uViewProjection;
uniform mat4 uBones[32];
uniform int uSkinned;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
out vec3 vNormal;
out vec4 vColor;
out vec4 vGlowDepth;  // the highlight's glow (rgb) and the depth from the camera (a)
void main() {
    mat4 model;
    if (uSkinned != 0) {
        model = uBones[clamp(int(aBone + 0.5), 0, 31)];
    } else {
        model = mat4(iModel0, iModel1, iModel2, iModel3);
    }
    vec3 normal = transpose(inverse(mat3(model))) * aNormal;
    vec4 world = model * vec4(aPosition, 1.0);
    vNormal = normal;
    vColor = aColor * iBaseColor;
    vec3 glow = vec3(0.0);
    if (iHighlight.a > 0.001) {
        vec3 toCamera = normalize(uCameraPosition - world.xyz);
        float rim = pow(1.0 - abs(dot(normalize(normal), toCamera)), 2.0);
        glow = iHighlight.rgb * iHighlight.a * (0.28 + 1.1 * rim);
    }
    vGlowDepth = vec4(glow, dot(world.xyz - uCameraPosition, uCameraForward));
    gl_Position = uViewProjection * world;
}
)";

const char* const kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
in vec4 vGlowDepth;
uniform int uLit;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform float uTime;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogOn;
out vec4 fragColor;
void main() {
    vec4 albedo = vColor;
    vec3 color = albedo.rgb;
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    if (uLit != 0) {
        float ndl = dot(n, uToLight);
        // Three bands with soft, narrow steps between them: the cartoon look of the town.
        float band = 0.45 * smoothstep(-0.04, 0.04, ndl) + 0.55 * smoothstep(0.42, 0.5, ndl);
        // Shade runs from the ambient light (facing away from the sun) to the sun's own colour (facing it).
        color = albedo.rgb * mix(uAmbient, uLightColor, band);
        // A faint sky bounce on faces that look up keeps shaded sides from going flat.
        color += albedo.rgb * 0.06 * max(n.y, 0.0);
    }
    color += vGlowDepth.rgb * (0.75 + 0.25 * sin(uTime * 7.0));
    float fog = uFogOn * clamp((vGlowDepth.a - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
    color = mix(color, uFogColor, fog);
    fragColor = vec4(color, albedo.a);
}
)";

// Everything built on the CPU each frame: lines, trails, particles, sprites in the world and the whole interface.
// Mode 0 samples the atlas's colour; mode -1 too, tinting only its neutral greys; mode 1 reads a distance field from
// its alpha (glyphs and drawn shapes, with params.y the edge), mode 2 does the same with a dark outline for light text
// over the scene, mode 3 is a shadow (it fades out in the fog rather than taking its colour).
const char* const kDynamicVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aParams;
layout(location = 4) in vec4 aClip;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
out vec2 vParams;
out vec4 vClip;
out vec3 vWorld;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    vClip = aClip;
    vWorld = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kDynamicFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec2 vParams;
in vec4 vClip;
in vec3 vWorld;
uniform sampler2D uAtlas;
uniform vec3 uCameraPosition;
uniform vec3 uCameraForward;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
uniform float uFogOn;
uniform int uScreenSpace;
out vec4 fragColor;
void main() {
    if (uScreenSpace != 0) {
        if (vWorld.x < vClip.x || vWorld.y < vClip.y || vWorld.x > vClip.z || vWorld.y > vClip.w) discard;
    }
    vec4 texel = texture(uAtlas, vUv);
    vec4 color;
    if (vParams.x > 2.5) {
        float depth = dot(vWorld - uCameraPosition, uCameraForward);
        float fog = uFogOn * clamp((depth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        fragColor = vec4(vColor.rgb, vColor.a * (1.0 - fog));
        return;
    }
    if (vParams.x < -0.5) {
        float chroma = max(max(texel.r, texel.g), texel.b) - min(min(texel.r, texel.g), texel.b);
        float grey = 1.0 - smoothstep(0.02, 0.06, chroma);
        color = vec4(mix(texel.rgb, texel.rgb * vColor.rgb, grey), texel.a * vColor.a);
    } else if (vParams.x < 0.5) {
        color = vColor * texel;
    } else {
        float d = texel.a;
        float edge = vParams.y;
        float w = max(fwidth(d) * 0.75, 0.004);
        float fill = smoothstep(edge - w, edge + w, d);
        if (vParams.x < 1.5) {
            color = vec4(vColor.rgb, vColor.a * fill);
        } else {
            float outline = smoothstep(edge - 0.2 - w, edge - 0.2 + w, d);
            vec3 dark = vColor.rgb * 0.18;
            color = vec4(mix(dark, vColor.rgb, fill), vColor.a * max(fill, outline * 0.85));
        }
    }
    if (color.a <= 0.002) discard;
    if (uScreenSpace == 0) {
        float depth = dot(vWorld - uCameraPosition, uCameraForward);
        float fog = uFogOn * clamp((depth - uFogRange.x) / max(uFogRange.y - uFogRange.x, 0.001), 0.0, 1.0);
        color.rgb = mix(color.rgb, uFogColor, fog);
    }
    fragColor = color;
}
)";

// The sky: a full-screen triangle coloured by how far above the horizon each pixel looks.
const char* const kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* const kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyColor;
uniform vec3 uHorizonColor;
uniform int uHasCamera;
out vec4 fragColor;
void main() {
    if (uHasCamera == 0) {
        fragColor = vec4(uSkyColor, 1.0);
        return;
    }
    vec4 nearPoint = uInverseViewProjection * vec4(vNdc, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(vNdc, 1.0, 1.0);
    vec3 direction = normalize(farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w);
    float up = clamp(direction.y, -1.0, 1.0);
    float k = smoothstep(-0.02, 0.38, up);
    fragColor = vec4(mix(uHorizonColor, uSkyColor, k), 1.0);
}
)";

}  // namespace Tavrix::Platform::Gl
