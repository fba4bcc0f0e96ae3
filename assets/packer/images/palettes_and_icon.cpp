// The editor's palettes and the window icon.
#include "assets/packer/internal/images/png.h"
#include "assets/packer/internal/statement.h"
#include "assets/packer/stages.h"
#include "base/bytes.h"

namespace {

constexpr int kPaletteColumns = 16;
constexpr size_t kPaletteSize = kPaletteColumns * kPaletteColumns;
constexpr int kSwatchPixels = 8;
/// Pixels along the side of each one that the icon's source draws.
constexpr int kIconScale = 4;

// Repeats each pixel as a square of `scale` by `scale`. The division rounds down, so at scale 4
// the columns 0 to 3 all copy source column 0.
Image Enlarge(const Image& image, int scale) {
    const size_t channels = static_cast<size_t>(image.format);
    Image large{image.width * scale, image.height * scale, image.format, {}};
    for (int y = 0; y < large.height; ++y)
        for (int x = 0; x < large.width; ++x)
            WriteBytes(large.bytes,
                       std::span(image.bytes).subspan((y / scale * image.width + x / scale) * channels, channels));
    return large;
}

/// `ramp COUNT COLOUR...`: that many entries, evenly spread over the colours.
void AddRamp(std::vector<Rgb>& palette, Statement& statement) {
    // At least 2, because the places below are divided by `count - 1`.
    const int count = statement.TakeInteger(2, kPaletteSize);
    std::vector<Rgb> stops{statement.TakeColor()};
    while (statement.HasMore()) stops.push_back(statement.TakeColor());
    for (int i = 0; i < count; ++i) {
        // Measured in stops: 5 entries over 3 colours fall at 0, 0.5, 1, 1.5 and 2, so entry 3 is
        // halfway between colours 1 and 2. The last entry lands on the last colour, where the next
        // stop is clamped to stay inside the list. A single colour gives a flat run.
        const double place = static_cast<double>(i * (stops.size() - 1)) / (count - 1);
        const size_t stop = static_cast<size_t>(place);
        palette.push_back(Blend(stops[stop], stops[std::min(stop + 1, stops.size() - 1)], place - stop));
    }
}

/// `cube INTENSITY...`: every mixture of those intensities, blue changing fastest.
void AddCube(std::vector<Rgb>& palette, Statement& statement) {
    std::vector<uint8_t> levels;
    while (statement.HasMore()) levels.push_back(static_cast<uint8_t>(statement.TakeInteger(0, UINT8_MAX)));
    // The number of entries is the cube of the number of levels: 6 levels make 216, which leaves
    // 40 for ramps.
    for (const uint8_t red : levels)
        for (const uint8_t green : levels)
            for (const uint8_t blue : levels) palette.push_back({red, green, blue});
}

Image ReadPalette(const std::filesystem::path& path) {
    std::vector<Rgb> palette;
    for (Statement& statement : ReadSource(path)) {
        if (statement.Take("ramp"))
            AddRamp(palette, statement);
        else if (statement.Take("cube"))
            AddCube(palette, statement);
        // A verb that neither branch took is still waiting here, so Finish stops on it.
        statement.Finish();
    }
    // The statements append to one list in source order, and together they must fill the 16 x 16
    // square exactly.
    if (palette.size() != kPaletteSize)
        Fail(path, "has " + std::to_string(palette.size()) + " colours, not " + std::to_string(kPaletteSize));
    Image image{kPaletteColumns, kPaletteColumns, PixelFormat::kRgb, {}};
    for (const Rgb& color : palette) WriteBytes(image.bytes, color);
    return image;
}

using Inks = Named<std::array<uint8_t, 4>>;

/// `colour LETTER COLOUR`
void AddInk(Inks& inks, Statement& statement) {
    const std::string& letter = statement.TakeWord();
    const auto [red, green, blue] = statement.TakeColor();
    statement.Define(inks, letter, {red, green, blue, UINT8_MAX});
}

/// `picture`, and rows of pixels.
Image TakePicture(const Inks& inks, Statement& statement) {
    Image image{0, 0, PixelFormat::kRgba, {}};
    for (Statement& row : statement.TakeRows()) {
        const std::vector<std::string> letters = row.TakeLetters();
        row.Finish();
        if (image.height++ == 0) image.width = static_cast<int>(letters.size());
        if (std::ssize(letters) != image.width) row.Fail("the row is not as wide as the first");
        for (const std::string& letter : letters) WriteBytes(image.bytes, row.Find(inks, letter, "colour"));
    }
    return image;
}

Image ReadIcon(const std::filesystem::path& path) {
    // The dot starts out as four zero bytes, a fully transparent pixel. A source that defines it
    // again is stopped by Define.
    Inks inks{{".", {}}};
    Image icon{};
    // Inks are looked up while the picture is read, so a colour has to come before the picture
    // that uses it.
    for (Statement& statement : ReadSource(path)) {
        if (statement.Take("colour"))
            AddInk(inks, statement);
        else if (statement.Take("picture"))
            icon = TakePicture(inks, statement);
        statement.Finish();
    }
    // The image stays empty until a picture with rows has been taken.
    if (icon.bytes.empty()) Fail(path, "has no picture");
    return icon;
}

}  // namespace

void PackPalettes(const Folders& folders) {
    // Each source gives a PNG of the same name, 128 pixels square: 16 columns of 8 pixels.
    for (const std::filesystem::path& path : ListSources(folders.sources / "palettes"))
        WritePng(folders.out / "palettes" / path.filename().replace_extension("png"),
                 Enlarge(ReadPalette(path), kSwatchPixels));
}

void PackIcon(const Folders& folders) {
    WritePng(folders.out / "icons/app.png", Enlarge(ReadIcon(folders.sources / "icons/app.txt"), kIconScale));
}
