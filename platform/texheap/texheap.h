// A texture heap keeps many small tiles of equal size in a few large GL textures, so that all the tiles of a page can
// be drawn with one set of bindings. A tile has an image in each of the page's textures.
//
// Tiles stay packed: freeing one moves the heap's last tile into the hole. A TexAlloc keeps its address through such
// a move, but its page and position change, so read them anew for every frame. Allocating and freeing take constant
// time. Everything but TexHeap::Create needs a current GL context, and a heap must not move while it has tiles.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

#include "platform/gl/gl.h"

struct TexHeap;
struct TexPage;

constexpr int kMaxHeapTextures = 4;

/// One kind of data in a heap.
struct TexDesc {
    int width;   ///< Of a tile, in texels.
    int height;  ///< Of a tile, in texels.
    GLenum internal_format;
};

/// One tile's image for one texture. Its rows are packed without alignment.
struct TexData {
    GLenum format;
    GLenum type;
    const void* pixels;
};

/// A tile. It belongs to its heap.
struct TexAlloc {
    TexPage* page;
    int x;  ///< Column on the page, in tiles.
    int y;  ///< Row on the page, in tiles.

    /// Uploads data[0], data[1], ... into `count` textures from `first` on, as far as the heap has them.
    void Update(int first, int count, const TexData data[]);
    /// Gives the tile back and frees this record.
    void Free();
};

struct TexPage {
    void* user;  ///< `user_len` bytes for the heap's owner, aligned for any type and zero in a new page.
    TexHeap* heap;
    TexPage* next;
    TexPage* prev;
    std::array<GLuint, kMaxHeapTextures> tex;
    std::unique_ptr<std::unique_ptr<TexAlloc>[]> slot;  ///< The page's tiles, row by row.
    std::unique_ptr<std::byte[]> user_storage;
};

struct TexHeap {
    int cols;
    int rows;
    int user_len;
    int count;  ///< Tiles in use. Every page but the last is full, and none is empty.
    TexPage* first;
    TexPage* last;
    int num_tex;
    std::array<TexDesc, kMaxHeapTextures> descs;

    /// Sets up an empty heap whose pages have `cols` x `rows` tiles in `num_tex` textures.
    void Create(int cols, int rows, int num_tex, const TexDesc desc[], int user_len);
    /// Frees every page and tile.
    void Destroy();
    /// Takes a tile and uploads one image per texture. Returns null, and changes nothing, if a page cannot be had.
    TexAlloc* Alloc(const TexData data[]);
};
