#include "platform/texheap/texheap.h"

#include <algorithm>
#include <new>

#include "base/assertion.h"
#include "base/list.h"
#include "platform/gl/texture.h"

namespace {

int TilesPerPage(const TexHeap& heap) { return heap.cols * heap.rows; }

bool AppendPage(TexHeap& heap) {
    std::unique_ptr<TexPage> page(new (std::nothrow) TexPage{.heap = &heap});
    if (!page) return false;
    page->slot.reset(new (std::nothrow) std::unique_ptr<TexAlloc>[TilesPerPage(heap)]);
    page->user_storage.reset(new (std::nothrow) std::byte[heap.user_len]());
    if (!page->slot || !page->user_storage) return false;
    page->user = page->user_storage.get();

    for (int k = 0; k < heap.num_tex; ++k) {
        const TexDesc& desc = heap.descs[k];
        page->tex[k] = CreateTexture2D(desc.internal_format, heap.cols * desc.width, heap.rows * desc.height);
    }
    LinkLast(heap.first, heap.last, page.release());
    return true;
}

void DeleteLastPage(TexHeap& heap) {
    const std::unique_ptr<TexPage> page(heap.last);
    glDeleteTextures(heap.num_tex, page->tex.data());
    Unlink(heap.first, heap.last, page.get());
}

void CopyTexels(const TexAlloc& from, const TexAlloc& to) {
    const TexHeap& heap = *to.page->heap;
    for (int k = 0; k < heap.num_tex; ++k) {
        const int w = heap.descs[k].width;
        const int h = heap.descs[k].height;
        glCopyImageSubData(from.page->tex[k], GL_TEXTURE_2D, 0, from.x * w, from.y * h, 0,  //
                           to.page->tex[k], GL_TEXTURE_2D, 0, to.x * w, to.y * h, 0, w, h, 1);
    }
}

}  // namespace

void TexHeap::Create(int cols, int rows, int num_tex, const TexDesc desc[], int user_len) {
    ASSERT(cols > 0 && rows > 0 && num_tex >= 1 && num_tex <= kMaxHeapTextures && user_len >= 0);
    *this = {.cols = cols, .rows = rows, .user_len = user_len, .num_tex = num_tex};
    std::copy_n(desc, num_tex, descs.begin());
}

void TexHeap::Destroy() {
    while (last) DeleteLastPage(*this);
    count = 0;
}

TexAlloc* TexHeap::Alloc(const TexData data[]) {
    const int index = count % TilesPerPage(*this);
    if (index == 0 && !AppendPage(*this)) return nullptr;
    std::unique_ptr<TexAlloc>& tile = last->slot[index];
    tile = std::make_unique<TexAlloc>(TexAlloc{.page = last, .x = index % cols, .y = index / cols});
    ++count;
    tile->Update(0, num_tex, data);
    return tile.get();
}

void TexAlloc::Update(int first, int count, const TexData data[]) {
    const TexHeap& heap = *page->heap;
    for (int k = first; k < heap.num_tex && k - first < count; ++k) {
        const int w = heap.descs[k].width;
        const int h = heap.descs[k].height;
        const TexData& image = data[k - first];
        UploadTexels(page->tex[k], x * w, y * h, w, h, image.format, image.type, image.pixels);
    }
}

void TexAlloc::Free() {
    TexHeap& heap = *page->heap;
    --heap.count;
    const int last_index = heap.count % TilesPerPage(heap);
    std::unique_ptr<TexAlloc>& hole = page->slot[y * heap.cols + x];
    std::unique_ptr<TexAlloc>& last_tile = heap.last->slot[last_index];

    const std::unique_ptr<TexAlloc> self = std::move(hole);
    if (&hole != &last_tile) {
        CopyTexels(*last_tile, *self);
        *last_tile = *self;
        hole = std::move(last_tile);
    }
    if (last_index == 0) DeleteLastPage(heap);
}
