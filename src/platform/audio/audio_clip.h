// Sound clips: float PCM at the mixer's rate, loaded from WAV files or synthesised from recipes
// in the assets at start. Clips are immutable once made and live as long as the process.
#pragma once

#include "platform/core/registry.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace platform
{
inline constexpr int kMixRate = 48000; // frames per second of every clip and of the mixer

struct AudioClip
{
    std::string name;
    int channels = 1;           // 1 or 2, interleaved
    std::vector<float> samples; // frames * channels, nominally -1..1
    int frames() const { return static_cast<int>(samples.size()) / channels; }
    float length() const { return static_cast<float>(frames()) / kMixRate; } // seconds
};

// A clip as fields hold it: a clip of a library, which outlives every world that plays it; none
// by default. Data names it by its
// library name ("pistol_shot") or by a WAV file under assets/sounds ("sounds/horn.wav").
class AudioClipRef
{
public:
    AudioClipRef() = default;
    const AudioClip* get() const { return clip_; }
    const AudioClip* operator->() const { return clip_; }
    const AudioClip& operator*() const { return *clip_; } // only on a ref that tests true
    explicit operator bool() const { return clip_ != nullptr; }
    bool operator==(const AudioClipRef&) const = default;

private:
    friend class AudioClipLibrary;
    explicit AudioClipRef(const AudioClip* clip) : clip_(clip) {}
    const AudioClip* clip_ = nullptr;
};

// Every clip of a run, by name (Services::clips()). Shared by the run's worlds: clips are assets,
// not scene state.
class AudioClipLibrary
{
public:
    AudioClipLibrary();
    ~AudioClipLibrary();

    void set_assets_dir(std::string dir);
    const std::string& assets_dir() const { return assets_dir_; }

    // A name already present keeps its first clip: clips never change, voices may be playing one.
    AudioClipRef add(AudioClip clip);
    AudioClipRef find(std::string_view name) const; // none when unknown, or not yet made
    // A known name, else a recipe of sounds/synth.json in the assets folder (read on the first
    // call; each clip is made when first asked for, so a scene waits only for its own sounds),
    // else a ".wav" path under the assets folder loaded now. Fails with `error`.
    AudioClipRef load(std::string_view name, std::string& error);

    // Makes one clip per entry of a recipe object {"name": {"kind": ...}, ...}; see audio_clip.cpp.
    bool synthesise(const nlohmann::json& recipes, std::string& error);
    bool synthesise_file(const std::string& path, std::string& error);

private:
    std::string assets_dir_ = "assets";
    bool recipes_read_ = false;
    std::unique_ptr<nlohmann::json> recipes_;         // sounds/synth.json, an object of recipes
    std::string recipes_error_;                       // why that file could not be used
    std::vector<std::unique_ptr<AudioClip>> clips_{}; // index = ref id - 1
};

// Fields holding a clip load it by name: "pistol_shot", "sounds/horn.wav"; null for none.
template <> struct FieldCodec<AudioClipRef>
{
    static std::string name() { return "sound clip"; }
    static bool load(const Json& j, AudioClipRef& v, LoadContext& c);
    static void dump(const AudioClipRef& v, Json& out);
    static bool is_set(const AudioClipRef& v) { return static_cast<bool>(v); }
    static void hash(const AudioClipRef& v, StateHasher& h) { h.text(v ? v->name : std::string()); }
};

// Decodes a WAV file (through SDL) into a clip at kMixRate, mono or stereo.
bool load_wav(const std::string& path, AudioClip& out, std::string& error);
} // namespace platform
