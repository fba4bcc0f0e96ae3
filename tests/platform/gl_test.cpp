// The loader, the shader builder and the texture heap, against a real driver.
#include "platform/gl/gl.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <random>
#include <vector>

#include "platform/gl/shader.h"
#include "platform/texheap/texheap.h"
#include "platform/window.h"
#include "tests/platform/virtual_display.h"

namespace {

// Gives each test a window with a 4.5 context. `display` is constructed before SetUp runs, so it
// is there when vykOpen needs one.
struct Gl : testing::Test {
    void SetUp() override {
        const PlatformInterface no_callbacks = {};
        const GraphicsDesc request = {.version_major = 4, .version_minor = 5, .color_bits = 32};
        wnd = vykOpen(&no_callbacks, &request, nullptr);
        ASSERT_TRUE(wnd);
    }
    void TearDown() override {
        // TearDown runs even if the assertion in SetUp failed.
        if (!wnd) return;
        // Must precede vykClose, since glGetError needs a current context. It fails a test that
        // left a GL error behind.
        EXPECT_EQ(glGetError(), GLenum{GL_NO_ERROR});
        vykClose(wnd);
        vykLoop();
    }

    VirtualDisplay display;
    VYK_WND* wnd = nullptr;
};

// Googletest allows one capture of stdout at a time, so this must not be called while another is
// open.
std::string Counters() {
    testing::internal::CaptureStdout();
    DumpLeakCounter();
    return testing::internal::GetCapturedStdout();
}

TEST_F(Gl, APointerLeavesItsStubUnlessItCounts) {
    EXPECT_EQ(_glptr_glLineWidth, _impl_glLineWidth);
    glLineWidth(1);
    EXPECT_NE(_glptr_glLineWidth, _impl_glLineWidth);
    // Deletes nothing, but is a call. The pointer must stay on its stub, because a pointer
    // straight to the driver would bypass the counting.
    glDeleteTextures(0, nullptr);
    EXPECT_EQ(_glptr_glDeleteTextures, _impl_glDeleteTextures);
}

TEST_F(Gl, EveryKindOfObjectIsCounted) {
    const std::string before = Counters();
    const struct {
        int32_t& counter;
        // One signature serves both columns. glCreateTextures and glCreateQueries take a target
        // first, so lambdas fill it in.
        PFNGLGENBUFFERSPROC gen, create;
        PFNGLDELETEBUFFERSPROC destroy;
    } kinds[] = {
        {leak_samplers, glGenSamplers, glCreateSamplers, glDeleteSamplers},
        {leak_textures, glGenTextures, [](int n, GLuint* ids) { glCreateTextures(GL_TEXTURE_2D, n, ids); },
         glDeleteTextures},
        {leak_framebuffers, glGenFramebuffers, glCreateFramebuffers, glDeleteFramebuffers},
        {leak_renderbuffers, glGenRenderbuffers, glCreateRenderbuffers, glDeleteRenderbuffers},
        {leak_transformfeedbacks, glGenTransformFeedbacks, glCreateTransformFeedbacks, glDeleteTransformFeedbacks},
        {leak_buffers, glGenBuffers, glCreateBuffers, glDeleteBuffers},
        {leak_vertexarrays, glGenVertexArrays, glCreateVertexArrays, glDeleteVertexArrays},
        {leak_queries, glGenQueries, [](int n, GLuint* ids) { glCreateQueries(GL_TIMESTAMP, n, ids); },
         glDeleteQueries},
        {leak_programpipelines, glGenProgramPipelines, glCreateProgramPipelines, glDeleteProgramPipelines},
    };
    for (const auto& kind : kinds) {
        GLuint ids[5];
        kind.gen(2, ids);
        kind.create(3, ids + 2);
        // Two names from `gen` and three from `create`. The sum is 5 only if the counter began at
        // 0.
        EXPECT_EQ(kind.counter, 5) << Counters();
        kind.destroy(5, ids);
    }
    EXPECT_EQ(Counters(), before);

    const char* const source = "#version 450\nvoid main() {}";
    // Counted under two names: creation adds 1 to the shaderprograms, and deletion takes 1 from
    // the programs.
    glDeleteProgram(glCreateShaderProgramv(GL_VERTEX_SHADER, 1, &source));
    // As a library would that loads GL by itself.
    const auto delete_shader = reinterpret_cast<PFNGLDELETESHADERPROC>(FindGLCommand("glDeleteShader"));
    // The shaders end at 1 - 1 - 1 - 1 = -2, since each deletion counts, that of name 0 too.
    delete_shader(glCreateShader(GL_VERTEX_SHADER));
    delete_shader(0);
    delete_shader(0);
    EXPECT_EQ(Counters(),
              "samplers: 0\ntextures: 0\nframebuffers: 0\nrenderbuffers: 0\ntransformfeedbacks: 0\nbuffers: 0\n"
              "vertexarrays: 0\nqueries: 0\nshaderprograms: 1\nprograms: -1\nshaders: -2\nprogrampipelines: 0\n");
    EXPECT_FALSE(FindGLCommand("glBegin"));
}

TEST_F(Gl, OnlyAFaultyShaderPrintsALog) {
    // Compared with a start value, since another test in the same process may leave this counter
    // at -2.
    const int shaders_before = leak_shaders;
    for (const bool faulty : {false, true}) {
        testing::internal::CaptureStdout();
        const GLuint program =
            BuildProgram({{GL_VERTEX_SHADER, {"#version 450\n", "void main() {", faulty ? "unheard_of();}" : "}"}}});
        const std::string log = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(faulty ? log.find("unheard_of") != std::string::npos : log.empty()) << log;
        // GL ignores the name 0, so this holds whether or not a faulty build yields a program.
        glDeleteProgram(program);
    }
    EXPECT_EQ(leak_shaders, shaders_before);
}

// The sizes differ, so that using one texture's tile size for the other would show in the texels.
constexpr TexDesc kDescs[] = {{5, 3, GL_R16UI}, {2, 4, GL_R16UI}};

/// Texels that count up from `first`.
std::vector<uint16_t> TileImage(int texture, uint16_t first) {
    std::vector<uint16_t> texels(kDescs[texture].width * kDescs[texture].height);
    std::iota(texels.begin(), texels.end(), first);
    return texels;
}

std::vector<uint16_t> ReadTile(const TexAlloc& tile, int texture) {
    const int w = kDescs[texture].width, h = kDescs[texture].height;
    std::vector<uint16_t> texels(w * h);
    // A row of 5 texels has 10 bytes, which the default alignment of 4 would pad to 12.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // `x` and `y` count tiles: x = 2 and y = 1 in the first texture begin at texel (10, 3).
    glGetTextureSubImage(tile.page->tex[texture], 0, tile.x * w, tile.y * h, 0, w, h, 1, GL_RED_INTEGER,
                         GL_UNSIGNED_SHORT, texels.size() * sizeof(uint16_t), texels.data());
    return texels;
}

TEST_F(Gl, HeapTilesKeepTheirTexelsAndStayPacked) {
    constexpr int kTilesPerPage = 3 * 2;
    TexHeap heap;
    heap.Create(3, 2, 2, kDescs, sizeof(uint64_t));
    struct Tile {
        TexAlloc* alloc;
        uint16_t first[2];
    };
    std::vector<Tile> tiles;
    std::mt19937 random(7);

    // The heap grows and shrinks by turns, so that it passes through being empty and through several pages.
    for (int step = 0; step < 330; ++step) {
        // Reaches at most 32,900, so it fits. Steps lie 100 apart and a tile has at most 15
        // texels, so images of different steps share no value and a misplaced tile is noticed.
        const uint16_t first = step * 100;
        const auto image0 = TileImage(0, first), image1 = TileImage(1, first);
        const TexData data[] = {{GL_RED_INTEGER, GL_UNSIGNED_SHORT, image0.data()},
                                {GL_RED_INTEGER, GL_UNSIGNED_SHORT, image1.data()}};
        // The 1 avoids a division by zero. With no tiles, `chosen` is the end, and the next branch
        // does not use it.
        const auto chosen = tiles.begin() + random() % std::max<size_t>(tiles.size(), 1);
        // The first 40 of each 100 steps allocate four times in five, the other 60 once in ten.
        if (tiles.empty() || random() % 10 < (step % 100 < 40 ? 8u : 1u)) {
            tiles.push_back({heap.Alloc(data), {first, first}});
        } else if (const int texture = step % 2; random() % 4 == 0) {
            chosen->alloc->Update(texture, texture == 0 ? 1 : 5, &data[texture]);
            // Only one of the two values changes, so the check below also proves that the other
            // texture was left alone.
            chosen->first[texture] = first;
        } else {
            // To stay packed, the heap may have to move another tile into the gap. The test
            // therefore keeps pointers and reads page, x and y afresh at each step.
            chosen->alloc->Free();
            tiles.erase(chosen);
        }

        std::map<const TexPage*, int> page_numbers;
        for (const TexPage* page = heap.first; page; page = page->next) {
            ASSERT_EQ(*static_cast<uint64_t*>(page->user), 0u);
            // The size is taken before the insertion, so the pages are numbered 0, 1, 2 in list
            // order.
            page_numbers.emplace(page, page_numbers.size());
        }
        ASSERT_EQ(heap.count, std::ssize(tiles));
        // Rounds up: 7 tiles need (7 + 5) / 6 = 2 pages, and none need 0.
        ASSERT_EQ(std::ssize(page_numbers), (heap.count + kTilesPerPage - 1) / kTilesPerPage);
        ASSERT_EQ(leak_textures, 2 * std::ssize(page_numbers));
        for (const Tile& tile : tiles) {
            const TexAlloc& alloc = *tile.alloc;
            // A tile's place in page order must be below the count. With 7 tiles, the second page
            // may use only its first slot, as 1 * 6 + 0 * 3 + 0 = 6.
            ASSERT_LT(page_numbers.at(alloc.page) * kTilesPerPage + alloc.y * 3 + alloc.x, heap.count);
            for (const int k : {0, 1}) ASSERT_EQ(ReadTile(alloc, k), TileImage(k, tile.first[k])) << "step " << step;
        }
    }
    ASSERT_GT(heap.count, kTilesPerPage);
    // Tiles are still allocated on more than one page, and Destroy must delete the textures of
    // them all.
    heap.Destroy();
    EXPECT_EQ(leak_textures, 0);
}

}  // namespace
