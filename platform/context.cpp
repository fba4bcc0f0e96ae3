// Frame buffer configurations and GL contexts.
#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "platform/internal/x11.h"

namespace {

constexpr char kNoConfigMessage[] = "Failed to retrieve a framebuffer config";

struct ChannelBits {
    int red, green, blue, alpha;
};

// Splits the colour depth into channels. 16 bits have the fixed layouts 5-5-5-1 and 5-6-5, and at
// 32 the alpha is 8 bits or none, whatever size was asked for. Any other depth includes its alpha:
// 30 bits without alpha give 10 a channel.
ChannelBits WantedChannels(const GraphicsDesc& request) {
    const bool has_alpha = request.alpha_bits != 0;
    if (request.color_bits == 16) return has_alpha ? ChannelBits{5, 5, 5, 1} : ChannelBits{5, 6, 5, 0};
    if (request.color_bits == 32) return {8, 8, 8, has_alpha ? 8 : 0};
    const int each = (request.color_bits - request.alpha_bits) / 3;
    return {each, each, each, request.alpha_bits};
}

// GLX treats the sizes in this list as minimums, so it may offer configurations with more than was
// asked for; Mismatch ranks them afterwards.
auto MinimumAttributes(const GraphicsDesc& request) {
    const ChannelBits wanted = WantedChannels(request);
    // clang-format off
    return std::to_array<int>({
        GLX_X_RENDERABLE, True,
        GLX_DRAWABLE_TYPE, GLX_WINDOW_BIT,
        GLX_RENDER_TYPE, GLX_RGBA_BIT,
        GLX_X_VISUAL_TYPE, GLX_TRUE_COLOR,
        GLX_RED_SIZE, wanted.red,
        GLX_GREEN_SIZE, wanted.green,
        GLX_BLUE_SIZE, wanted.blue,
        GLX_ALPHA_SIZE, wanted.alpha,
        GLX_DEPTH_SIZE, request.depth_bits,
        GLX_STENCIL_SIZE, request.stencil_bits,
        GLX_DOUBLEBUFFER, True,
        None});
    // clang-format on
}

// A window needs an X visual, and a configuration may come without one. Xlib allocates the
// description for the caller, so it is freed here.
bool HasVisual(GLXFBConfig config) {
    XVisualInfo* visual = glXGetVisualFromFBConfig(dpy, config);
    if (!visual) return false;
    XFree(visual);
    return true;
}

/// How far a configuration is from the request, with a penalty for everything it has that nobody asked for.
int Mismatch(GLXFBConfig config, const GraphicsDesc& request) {
    constexpr int kNotTrueColorPenalty = 1;
    constexpr int kNotOnlyWindowsPenalty = 2;
    constexpr int kStereoPenalty = 4;
    const auto get = [config](int attribute) {
        int value = 0;
        glXGetFBConfigAttrib(dpy, config, attribute, &value);
        return value;
    };
    const auto off = [&get](int attribute, int bits) { return std::abs(get(attribute) - bits); };

    const ChannelBits wanted = WantedChannels(request);
    // Multisampling counts by its samples: one sample buffer with 4 samples adds 4, and without a
    // sample buffer the product is 0.
    const int distance = off(GLX_RED_SIZE, wanted.red) + off(GLX_GREEN_SIZE, wanted.green) +
                         off(GLX_BLUE_SIZE, wanted.blue) + off(GLX_ALPHA_SIZE, wanted.alpha) +
                         off(GLX_DEPTH_SIZE, request.depth_bits) + off(GLX_STENCIL_SIZE, request.stencil_bits) +
                         get(GLX_SAMPLE_BUFFERS) * get(GLX_SAMPLES);
    const int accumulation_bits =
        get(GLX_ACCUM_RED_SIZE) + get(GLX_ACCUM_GREEN_SIZE) + get(GLX_ACCUM_BLUE_SIZE) + get(GLX_ACCUM_ALPHA_SIZE);
    // The + 1 makes an auxiliary buffer cost something even at distance 0. With 8 unrequested
    // alpha bits and one auxiliary buffer the score is 8 + 9 * 1 = 17, before accumulation bits
    // and penalties.
    return distance + (distance + 1) * get(GLX_AUX_BUFFERS) + accumulation_bits +
           kNotTrueColorPenalty * (get(GLX_X_VISUAL_TYPE) != GLX_TRUE_COLOR) +
           kNotOnlyWindowsPenalty * (get(GLX_DRAWABLE_TYPE) != GLX_WINDOW_BIT) + kStereoPenalty * get(GLX_STEREO);
}

/// Whether a GL_VERSION string, which begins like "4.5", reaches the version requested.
bool MeetsVersion(std::string_view version, const GraphicsDesc& request) {
    const auto digit = [version](size_t i) {
        return i < version.size() && std::isdigit(static_cast<unsigned char>(version[i])) ? version[i] - '0' : -1;
    };
    // "4.5" meets 4.3 by its minor digit, and "5.0" meets 4.5 by its major digit alone. An empty
    // string and "OpenGL ES 3.2" both stop here, as neither has a dot in second place.
    if (version.size() < 2 || version[1] != '.' || digit(0) < request.version_major) return false;
    return digit(0) > request.version_major || digit(2) >= request.version_minor;
}

// glGetString answers for the current context, so the context must be made current before the
// check. If the version falls short, it is still current on return and the caller has to release
// it.
bool MakeCurrentAndCheckVersion(Window window, GLXContext context, const GraphicsDesc& request) {
    if (!IgnoringXErrors([&] { return glXMakeCurrent(dpy, window, context); })) {
        std::puts("CANNOT MAKE GL CONTEXT CURRENT");
        return false;
    }
    const GLubyte* answer = glGetString(GL_VERSION);
    const char* version = answer ? reinterpret_cast<const char*>(answer) : "";
    if (MeetsVersion(version, request)) return true;
    std::printf("GL_VERSION (%d.%d.x) requirement is not met by %s\n", request.version_major, request.version_minor,
                version);
    return false;
}

}  // namespace

// Returns null if the display has no GLX or if no configuration offered has a visual. If GLX finds
// no match at all, the process ends instead.
GLXFBConfig ChooseConfig(const GraphicsDesc& request) {
    // Made from the first request of the process and kept: see GraphicsDesc.
    static const auto visual_attribs = MinimumAttributes(request);

    if (!glXQueryExtension(dpy, nullptr, nullptr)) {
        std::puts(kNoConfigMessage);
        return nullptr;
    }
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(dpy, DefaultScreen(dpy), visual_attribs.data(), &count);
    if (!configs) {
        std::puts(kNoConfigMessage);
        std::exit(EXIT_FAILURE);
    }

    GLXFBConfig best = nullptr;
    int least_mismatch = INT_MAX;
    for (const GLXFBConfig config : std::span(configs, count)) {
        const int mismatch = Mismatch(config, request);
        // The strict comparison keeps the earlier of two equals, so the order from GLX breaks
        // ties. A visual is looked up only for a configuration that would win.
        if (mismatch < least_mismatch && HasVisual(config)) {
            best = config;
            least_mismatch = mismatch;
        }
    }
    // Frees the array alone. The handles that were in it stay valid, so `best` can be returned.
    XFree(configs);
    return best;
}

// On success the new context is already current. Null means that the ARB function is absent, that
// creation failed or that the context did not pass the version check, in which case it has been
// destroyed again.
GLXContext CreateCurrentContext(Window window, GLXFBConfig config, const GraphicsDesc& request, GLXContext share) {
    const auto create = FindGLXFunction<PFNGLXCREATECONTEXTATTRIBSARBPROC>("glXCreateContextAttribsARB");
    if (!create) return nullptr;
    // clang-format off
    const int attributes[] = {
        GLX_CONTEXT_FLAGS_ARB, request.flags & kGraphicsDebugContext ? GLX_CONTEXT_DEBUG_BIT_ARB : 0,
        GLX_CONTEXT_MAJOR_VERSION_ARB, request.version_major,
        GLX_CONTEXT_MINOR_VERSION_ARB, request.version_minor,
        None};
    // clang-format on
    const GLXContext context = IgnoringXErrors([&] { return create(dpy, config, share, True, attributes); });
    if (!context) {
        std::puts("CANNOT CREATE GL CONTEXT");
        return nullptr;
    }
    if (MakeCurrentAndCheckVersion(window, context, request)) return context;
    DestroyContext(context);
    return nullptr;
}

// GLX puts off destroying a context for as long as it is current, so it is released first. The
// test sees only the calling thread.
void DestroyContext(GLXContext context) {
    if (glXGetCurrentContext() == context) glXMakeCurrent(dpy, None, nullptr);
    glXDestroyContext(dpy, context);
}

void vykPushContext(VYK_PUSH_CONTEXT* saved) { *saved = {dpy, glXGetCurrentDrawable(), glXGetCurrentContext()}; }

// The window is looked up again by the saved drawable. If none matches, no context is left
// current; otherwise the context comes from the window's record, not from `saved`.
void vykPopContext(const VYK_PUSH_CONTEXT* saved) {
    if (!dpy) return;
    if (const VYK_WND* owner = FindWindow([saved](const VYK_WND& wnd) { return wnd.window == saved->drawable; }))
        vykSwitchContext(owner);
    else
        glXMakeCurrent(dpy, None, nullptr);
}

void vykSwitchContext(const VYK_WND* wnd) {
    if (dpy) glXMakeCurrent(dpy, wnd->window, wnd->context);
}
