#pragma once
// A small glTF 2.0 reader for the game's models: one mesh (every primitive of the first mesh merged),
// positions, normals, texture coordinates and indices, buffers embedded as base64 data URIs, in .bin
// files beside the model, or in a .glb container. glTF is right-handed; the mesh comes out in our
// left-handed space (x mirrored, winding reversed).
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/mesh.h"
#include "engine/core/registry.h"

namespace engine {

// Parses a .gltf (JSON) or .glb file; throws ContentError naming the file and the problem. `meshName`
// picks the mesh of that name (a model holding a weapon's parts); empty: the first mesh.
std::shared_ptr<Mesh> LoadGltf(const std::filesystem::path& file, const std::string& meshName = {});
// Parses glTF JSON already read; relative buffer URIs resolve against baseDir; `binChunk` is a .glb's BIN.
std::shared_ptr<Mesh> ParseGltf(const json& doc, const std::filesystem::path& baseDir, const std::string& where,
                                const std::vector<uint8_t>* binChunk = nullptr, const std::string& meshName = {});

// A mesh by primitive name ("cube", "sphere", "capsule", "cylinder", "plane", "quad") or by model
// reference ("asset:models/x.gltf", ".glb", with "#name" for one named mesh of the file:
// "asset:models/weapons/pistol.gltf#slide"); models are loaded once. Throws ContentError.
std::shared_ptr<const Mesh> LoadMesh(const std::string& nameOrRef);

// Standard base64 (padding optional); throws ContentError on a bad character.
std::vector<uint8_t> DecodeBase64(std::string_view text);

}  // namespace engine
