#include "assets/packer/internal/sprites/design.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace {

/// As a colour, transparency; as a glyph, a space.
constexpr const char* kNothing = ".";
/// In the upper right of a cell: the upper left is a glyph, and below are its ink and its background.
constexpr const char* kGlyphMark = "'";
/// Pixels. Far beyond any sprite; it keeps a slip of the finger from asking for a huge frame.
constexpr int kMaxOffset = 100;

struct Part {
    std::string family;  ///< The picture's name up to its first dot.
    Picture picture;
};
using Frames = std::vector<std::vector<Part>>;

struct Library {
    Named<uint8_t> colors{{kNothing, kTransparent}};
    Named<Part> pictures;
    Named<Frames> animations;  ///< Each picture is here too, as an animation of one frame.
    Named<SpriteDesign> sprites;
};

// Pictures

/// Puts the cells in the next word of two rows on top of `view`.
void AddCellRow(SpriteView& view, const Library& library, Statement& upper, Statement& lower) {
    const std::vector<std::string> top = upper.TakeLetters(), bottom = lower.TakeLetters();
    const auto top_color = [&](int x) { return upper.Find(library.colors, top[x], "colour"); };
    const auto bottom_color = [&](int x) { return lower.Find(library.colors, bottom[x], "colour"); };
    if (view.height == 0) view.width = static_cast<int>(top.size());
    if (view.width % kPixelsPerCell != 0) upper.Fail("a picture needs an even number of columns");
    if (std::ssize(top) != view.width) upper.Fail("the row is not as wide as the first");
    if (std::ssize(bottom) != view.width) lower.Fail("the row is not as wide as the first");

    view.height += kPixelsPerCell;
    view.pixels.insert(view.pixels.begin(), view.width * kPixelsPerCell, SpritePixel());
    for (int x = 0; x < view.width; ++x) {
        const int left = x - x % kPixelsPerCell, right = left + 1;
        SpritePixel &below = view.pixels[x], &above = view.pixels[view.width + x];
        if (top[right] == kGlyphMark) {
            const uint8_t glyph = top[left] == kNothing ? ' ' : upper.Glyph(top[left]);
            below = above = {.color = bottom_color(right), .glyph = glyph, .ink = bottom_color(left)};
        } else {
            above.color = top_color(x);
            below.color = bottom_color(x);
        }
    }
}

/// Each word of a row belongs to a view of its own.
Picture TakeViews(const Library& library, Statement& statement) {
    std::vector<Statement> rows = statement.TakeRows();
    if (rows.size() % kPixelsPerCell != 0) statement.Fail("a picture needs an even number of rows");
    Picture picture;
    while (rows.front().HasMore()) {
        SpriteView& view = picture.emplace_back();
        for (size_t y = 0; y < rows.size(); y += kPixelsPerCell) AddCellRow(view, library, rows[y], rows[y + 1]);
    }
    for (Statement& row : rows) row.Finish();
    if (picture.size() != 1 && picture.size() != kDrawnViews) statement.Fail("a picture has one view or five");
    return picture;
}

struct Offset {
    int x, y;
};

Offset TakeOffset(Statement& statement) {
    return {statement.TakeInteger(-kMaxOffset, kMaxOffset), statement.TakeInteger(-kMaxOffset, kMaxOffset)};
}

void Shift(SpriteView& view, Offset offset) {
    view.left += offset.x;
    view.bottom += offset.y;
}

void GiveEachSideAView(Picture& picture) { picture.resize(kDrawnViews, SpriteView(picture.front())); }

/// `[at X Y...] [behind VIEW...]`
void TakePlacing(Statement& statement, Picture& picture) {
    if (statement.Take("at")) {
        std::vector<Offset> places{TakeOffset(statement)};
        while (statement.HasNumber()) places.push_back(TakeOffset(statement));
        if (places.size() != 1 && places.size() != kDrawnViews) statement.Fail("'at' takes one place or five");
        if (places.size() > 1) GiveEachSideAView(picture);
        for (size_t i = 0; i < picture.size(); ++i) Shift(picture[i], places[i % places.size()]);
    } else {
        for (SpriteView& view : picture) view.left = -(view.width / kPixelsPerCell / 2) * kPixelsPerCell;
    }
    if (!statement.Take("behind")) return;
    GiveEachSideAView(picture);
    do picture[statement.TakeInteger(0, kDrawnViews - 1)].behind = true;
    while (statement.HasNumber());
}

// Outfits

/// How a sprite wears its animations.
struct Outfit {
    std::vector<std::string> without;  ///< Families of parts.
    std::array<uint8_t, 256> swaps;    ///< What each colour is drawn as.
};

/// `[without FAMILIES] [swap PAIRS]`
Outfit TakeOutfit(const Library& library, Statement& statement) {
    Outfit outfit;
    if (statement.Take("without")) outfit.without = statement.TakeList();
    for (const std::string& family : outfit.without) {
        const auto belongs = [&](const auto& entry) { return entry.second.family == family; };
        if (std::none_of(library.pictures.begin(), library.pictures.end(), belongs))
            statement.Fail("no picture is called '" + family + "' or '" + family + ".*'");
    }
    std::iota(outfit.swaps.begin(), outfit.swaps.end(), 0);
    if (!statement.Take("swap")) return outfit;
    for (const std::string& pair : statement.TakeList()) {
        if (pair.size() != 2) statement.Fail("'" + pair + "' is not two colours");
        const auto color = [&](int i) { return statement.Find(library.colors, {pair[i]}, "colour"); };
        outfit.swaps[color(0)] = color(1);
    }
    return outfit;
}

SpritePose Dress(const std::vector<Part>& parts, const Outfit& outfit) {
    SpritePose pose;
    for (const Part& part : parts) {
        if (std::count(outfit.without.begin(), outfit.without.end(), part.family)) continue;
        for (SpriteView& view : pose.emplace_back(part.picture))
            for (SpritePixel& pixel : view.pixels)
                pixel = {outfit.swaps[pixel.color], pixel.glyph, outfit.swaps[pixel.ink]};
    }
    return pose;
}

// Statements

/// `colour LETTER COLOUR`
void DefineColor(Library& library, const std::string& letter, Statement& statement) {
    if (letter.size() != 1) statement.Fail("a colour is named by one character");
    const auto [red, green, blue] = statement.TakeColor();
    const uint8_t color = NearestPaletteIndex(red, green, blue);
    if (color == PaletteIndex(5, 0, 5)) statement.Fail("sprite files take pure magenta for a hole");
    statement.Define(library.colors, letter, color);
}

/// `picture NAME PLACING`, and rows of pixels.
void DefinePicture(Library& library, const std::string& name, Statement& statement) {
    Part part{name.substr(0, name.find('.')), TakeViews(library, statement)};
    TakePlacing(statement, part.picture);
    statement.Define(library.pictures, name, part);
    statement.Define(library.animations, name, Frames{{part}});
}

/// `animation NAME`, and for each frame a row of `PICTURE [X Y]`...
void DefineAnimation(Library& library, const std::string& name, Statement& statement) {
    Frames frames;
    for (Statement& row : statement.TakeRows()) {
        std::vector<Part>& parts = frames.emplace_back();
        while (row.HasMore()) {
            Part& part = parts.emplace_back(row.TakeFrom(library.pictures, "picture"));
            const Offset offset = row.HasNumber() ? TakeOffset(row) : Offset{};
            for (SpriteView& view : part.picture) Shift(view, offset);
        }
    }
    statement.Define(library.animations, name, std::move(frames));
}

/// `sprite NAME KIND shows ANIMATIONS OUTFIT`, or `sprite NAME KIND PLACING OUTFIT` and rows of pixels.
void DefineSprite(Library& library, const std::string& name, Statement& statement) {
    static const Named<bool> kStandsInWorld = {{"world", true}, {"flat", false}};
    SpriteDesign sprite{.place = statement.place, .in_world = statement.TakeFrom(kStandsInWorld, "kind of sprite")};
    std::vector<std::string> shown{name};
    if (statement.Take("shows"))
        shown = statement.TakeList();
    else
        DefinePicture(library, name, statement);

    const Outfit outfit = TakeOutfit(library, statement);
    for (const std::string& animation : shown) {
        Animation& poses = sprite.animations.emplace_back();
        for (const std::vector<Part>& parts : statement.Find(library.animations, animation, "animation or picture"))
            if (poses.emplace_back(Dress(parts, outfit)).empty()) statement.Fail("a frame has no parts");
    }
    statement.Define(library.sprites, name, std::move(sprite));
}

/// Statements are taken verb by verb in this order, so one may use what an earlier verb defines in any file.
constexpr struct {
    std::string_view word;
    void (*define)(Library&, const std::string& name, Statement&);
} kVerbs[] = {
    {"colour", DefineColor}, {"picture", DefinePicture}, {"animation", DefineAnimation}, {"sprite", DefineSprite}};

}  // namespace

Named<SpriteDesign> ReadSpriteDesigns(const std::filesystem::path& folder) {
    std::vector<Statement> statements;
    for (const std::filesystem::path& path : ListSources(folder))
        for (Statement& statement : ReadSource(path)) statements.push_back(std::move(statement));

    Library library;
    for (const auto& verb : kVerbs) {
        for (Statement& statement : statements) {
            if (!statement.Take(verb.word)) continue;
            verb.define(library, statement.TakeWord(), statement);
            statement.Finish();
        }
    }
    for (Statement& statement : statements) statement.Finish();
    return std::move(library.sprites);
}
