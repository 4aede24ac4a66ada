#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/Texture.h"

namespace engine {

// One keyed channel: `width` values per key, linearly interpolated; the first value holds before the
// first key and the last value after the last one.
struct SkeletonCurve {
    int width = 1;
    std::vector<float> times;
    std::vector<float> values;  // times.size() * width

    bool empty() const { return times.empty(); }
    // Writes `width` values at time t into out; leaves out untouched when there are no keys.
    void sample(float t, float* out) const;
};

struct SkeletonRegion {
    std::string name;
    int index = -1;  // the frame's number among regions of one name; -1 for a region of its own
    RefPtr<Texture> texture;
    Rect rect;             // the packed pixels in the page image: pixels, y down from the top
    bool rotated = false;  // packed a quarter-turn counter-clockwise: rect is size() turned on its side
    Size original;         // the region's frame before the packer stripped its empty border
    Vec2 offset;           // of the packed pixels inside that frame, from its bottom-left corner

    // The packed pixels the right way up.
    Size size() const { return rotated ? Size(rect.size.height, rect.size.width) : rect.size; }
};

struct SkeletonEvent {
    float time = 0;
    std::string name;
    std::string value;
};

// The drawn transform of the region at one moment: scale, then rotation (degrees, counter-clockwise),
// then offset (points, y up).
struct SkeletonPose {
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    float opacity = 1;
    Vec2 offset;

    static SkeletonPose blend(const SkeletonPose& from, const SkeletonPose& to, float alpha);
};

struct SkeletonAnimation {
    std::string name;
    float duration = 0;
    const SkeletonRegion* region = nullptr;  // drawn instead of the skin's region while it plays
    SkeletonCurve scale, scaleX, scaleY, opacity, rotation, offset;
    std::vector<SkeletonEvent> events;  // by time; equal times keep the file's order

    SkeletonPose sample(float t) const;
};

struct SkeletonSkin {
    std::string name;
    const SkeletonRegion* region = nullptr;
};

// A skeleton JSON and its atlas, read once per process for each pair of files. A missing or malformed
// file is reported with one log line and gives data that is not valid: no skins, no animations.
class SkeletonData {
public:
    // Never null.
    static std::shared_ptr<SkeletonData> load(const std::string& jsonFile, const std::string& atlasFile);
    // Forgets every pair read so far (tests; a reload of the assets).
    static void purgeCache();

    bool isValid() const { return valid_; }
    const std::string& getJsonFile() const { return jsonName_; }
    const SkeletonSkin* findSkin(const std::string& name) const;
    const SkeletonAnimation* findAnimation(const std::string& name) const;
    // The first region of that name in the atlas (of frames, the first listed), or the frame `index`.
    const SkeletonRegion* findRegion(const std::string& name) const;
    const SkeletonRegion* findRegion(const std::string& name, int index) const;
    // Every region of that name, by index.
    std::vector<const SkeletonRegion*> findRegions(const std::string& name) const;
    const std::unordered_map<std::string, SkeletonAnimation>& getAnimations() const { return animations_; }
    const std::unordered_map<std::string, SkeletonSkin>& getSkins() const { return skins_; }

    // Logs a request for a skin or animation this skeleton does not have, once per kind and name.
    void reportUnknown(const char* kind, const std::string& name);

private:
    // On a fault fills `fault` (what is wrong) and `faultFile` (where).
    bool read(const std::string& jsonPath, const std::string& atlasPath, std::string& fault,
              std::string& faultFile);
    bool readAtlas(const std::string& path, const std::string& text, std::string& fault);
    bool readJson(const std::string& text, std::string& fault);

    bool valid_ = false;
    std::string jsonName_;
    // In the atlas's order; a name's regions keep that order too.
    std::vector<std::unique_ptr<SkeletonRegion>> regionStore_;
    std::unordered_map<std::string, std::vector<const SkeletonRegion*>> regions_;
    std::unordered_map<std::string, SkeletonSkin> skins_;
    std::unordered_map<std::string, SkeletonAnimation> animations_;
    std::unordered_set<std::string> reported_;
};

}  // namespace engine
