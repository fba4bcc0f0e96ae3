// The world section of a map file: a version, a count, and a record for each instance.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/bytes.h"
#include "base/file.h"
#include "base/numeric.h"
#include "engine/sprite/sprite.h"
#include "engine/world/internal/structures.h"

namespace {

/// A section opens with its version, negated. The oldest ones open with their count, and have no story ids.
constexpr int32_t kVersion = 1;

/// A record opens with one of these or, for a mesh instance, with the length of the mesh's name.
constexpr int32_t kSpriteRecord = -1;
constexpr int32_t kItemRecord = -2;

constexpr int32_t kMaxNameLength = 255;

/// A mesh that was stored under the first extension is looked for under the second.
constexpr std::string_view kStoredMeshExtension = ".ply";
constexpr std::string_view kLoadedMeshExtension = ".yrx";

/// False for a name that no reader would accept.
bool WriteName(ByteWriter& out, std::string_view name) {
    if (name.size() > kMaxNameLength) return false;
    WriteI32LE(out, static_cast<int32_t>(name.size()));
    WriteBytes(out, AsBytes(name));
    return true;
}

bool SaveInst(const Inst* inst, ByteWriter& out) {
    if (const auto* placed = As<MeshInst>(inst)) {
        if (!WriteName(out, placed->mesh->name) || !WriteName(out, placed->name)) return false;
        WriteLE(out, placed->tm);
    } else if (const auto* standing = As<SpriteInst>(inst)) {
        WriteI32LE(out, kSpriteRecord);
        if (!WriteName(out, standing->sprite->name.value_or(""))) return false;
        WriteLE(out, standing->pos);
        WriteF32LE(out, standing->yaw);
        WriteI32LE(out, standing->anim);
        WriteI32LE(out, standing->frame);
        WriteLE(out, standing->reps);
    } else if (const auto* lying = As<ItemInst>(inst)) {
        WriteI32LE(out, kItemRecord);
        WriteI32LE(out, static_cast<int32_t>(lying->item->proto - item_proto_lib));
        WriteI32LE(out, lying->item->count);
        WriteLE(out, lying->pos);
        WriteF32LE(out, lying->yaw);
    }
    WriteI32LE(out, inst->flags);
    WriteI32LE(out, inst->story_id);
    return true;
}

/// What the records of one section share while it is read.
struct Section {
    ByteReader& in;
    World* world;
    bool editor;
    bool has_story_ids;
    std::unordered_map<std::string, Mesh*> meshes;  ///< By OneSpelling of their names.
};

/// How every record ends.
struct RecordTail {
    int flags;
    int story_id;
};

RecordTail ReadTail(Section& section) {
    return {ReadI32LE(section.in), section.has_story_ids ? ReadI32LE(section.in) : kNoStoryId};
}

/// Names end up in paths and C strings, so a zero byte ends one.
std::string ReadName(ByteReader& in, int32_t length) {
    if (length < 0 || length > kMaxNameLength) in.failed = true;
    const std::string_view name = AsText(ReadBytes(in, length));
    return std::string(name.substr(0, name.find('\0')));
}

/// Null unless the prototype exists and can be shown both in the world and in an inventory.
const ItemProto* FindProto(int32_t index) {
    if (!item_proto_lib || index < 0) return nullptr;
    for (int32_t i = 0; i <= index; ++i)
        if (!item_proto_lib[i].desc) return nullptr;
    const ItemProto* proto = &item_proto_lib[index];
    return proto->sprite_3d && proto->sprite_2d ? proto : nullptr;
}

/// The same for "a.yrx", "./a.yrx" and ".//a.yrx", or a small map could fill the memory with copies of one mesh.
std::string OneSpelling(const std::filesystem::path& name) {
    std::string spelling;
    for (const std::filesystem::path& step : name.relative_path())
        if (step != ".") spelling += step.string() + '/';
    return spelling;
}

void ReadMeshRecord(Section& section, int32_t mesh_name_length) {
    ByteReader& in = section.in;
    std::string mesh_name = ReadName(in, mesh_name_length);
    const std::string name = ReadName(in, ReadI32LE(in));
    const auto tm = ReadLE<std::array<double, 16>>(in);
    const RecordTail tail = ReadTail(section);
    if (in.failed || !AllFinite(tm)) return;

    if (mesh_name.ends_with(kStoredMeshExtension))
        mesh_name.replace(mesh_name.size() - kStoredMeshExtension.size(), std::string::npos, kLoadedMeshExtension);
    Mesh*& mesh = section.meshes[OneSpelling(mesh_name)];
    if (!mesh) mesh = CreateMesh(section.world, mesh_name);
    CreateInst(mesh, tail.flags, tm.data(), name.c_str(), tail.story_id);
}

void ReadSpriteRecord(Section& section) {
    ByteReader& in = section.in;
    Sprite* sprite = FindSprite(ReadName(in, ReadI32LE(in)));
    const auto pos = ReadLE<std::array<float, 3>>(in);
    const float yaw = ReadF32LE(in);
    const int stored_anim = ReadI32LE(in);
    const int stored_frame = ReadI32LE(in);
    const auto reps = ReadLE<std::array<int, 4>>(in);
    const RecordTail tail = ReadTail(section);
    if (in.failed || !sprite || !AllFinite(pos) || !std::isfinite(yaw)) return;

    const int anim = std::clamp(stored_anim, 0, sprite->anims - 1);
    const int frame = std::clamp(stored_frame, 0, sprite->anim[anim].length - 1);
    CreateInst(section.world, sprite, tail.flags, pos.data(), yaw, anim, frame, reps.data(), nullptr, tail.story_id);
}

void ReadItemRecord(Section& section) {
    ByteReader& in = section.in;
    const ItemProto* proto = FindProto(ReadI32LE(in));
    const int32_t count = ReadI32LE(in);
    const auto pos = ReadLE<std::array<float, 3>>(in);
    const float yaw = ReadF32LE(in);
    const RecordTail tail = ReadTail(section);
    if (in.failed || !proto || !AllFinite(pos) || !std::isfinite(yaw)) return;

    const auto add_item = [&](Item::Purpose purpose, int flags) {
        Item* item = CreateItem();
        *item = {.proto = proto, .count = count, .purpose = purpose};
        item->inst = section.world->AddInst(item, flags, pos.data(), yaw, tail.story_id);
    };
    if (section.editor) add_item(Item::EDIT, tail.flags);
    add_item(Item::WORLD, tail.flags | INST_VOLATILE);
}

/// A record of an unknown kind has no body, and is skipped.
void ReadRecord(Section& section) {
    const int32_t kind = ReadI32LE(section.in);
    if (kind >= 0)
        ReadMeshRecord(section, kind);
    else if (kind == kSpriteRecord)
        ReadSpriteRecord(section);
    else if (kind == kItemRecord)
        ReadItemRecord(section);
}

}  // namespace

bool SaveWorld(const World* world, FILE* file) {
    if (!world || !file) return false;
    ByteWriter out;
    WriteI32LE(out, -kVersion);
    WriteI32LE(out, world->insts - world->temp_insts);
    for (const Inst* inst : ListInsts(world)) {
        if (inst->flags & INST_VOLATILE) continue;
        if (!SaveInst(inst, out)) {
            errno = ENAMETOOLONG;
            return false;
        }
    }
    return WriteToFile(file, out) && std::fflush(file) == 0;
}

World* LoadWorld(ByteReader& in, bool editor) {
    const int32_t marker = ReadI32LE(in);
    const bool versioned = marker < 0;
    const int32_t count = versioned ? ReadI32LE(in) : marker;

    Section section = {.in = in, .world = CreateWorld(), .editor = editor, .has_story_ids = versioned};
    for (int32_t i = 0; i < count && !in.failed; ++i) ReadRecord(section);
    if (!in.failed) return section.world;
    DeleteWorld(section.world);
    return nullptr;
}
