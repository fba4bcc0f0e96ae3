// The one light of a frame.
#pragma once

#include "engine/render/internal/samples.h"

struct Light {
    float x, y, z;  ///< Towards the light. Its length is its strength.
    float ambient;

    /// The diffuse byte of a surface with the given normal, of any length, brightened by `extra`.
    int Diffuse(float nx, float ny, float nz, float extra) const {
        const float facing = (nx * x + ny * y + nz * z) / SquareRoot(nx * nx + ny * ny + nz * nz);
        const float share = extra + 0.5f * ambient + facing * (1 - 0.5f * ambient);
        return Truncate(Clamp(Float4{share}, 0, 1) * kFullLight)[0];
    }
};
