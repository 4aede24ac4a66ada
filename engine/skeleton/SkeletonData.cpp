/*
 * Turns a skeleton's JSON file and its texture atlas into regions, skins and animations, and
 * computes the pose of an animation at a given time. Loading goes through a cache first by the
 * names asked for, then by resolved paths, and only a miss in both reads the files. The atlas is
 * parsed before the JSON, because skins and animations hold plain pointers to the regions it
 * yields. The parsers also check what the sampling relies on, such as keys in time order. A failed
 * load empties the object and caches it as not valid, so callers test validity instead of a null
 * pointer.
 */
#include "engine/skeleton/SkeletonData.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <map>

#include "engine/core/Log.h"
#include "engine/services/FileUtils.h"
#include "engine/services/JsonUtil.h"

namespace engine {

// ---------------------------------------------------------------- sampling

void SkeletonCurve::sample(float t, float* out) const {
    // Relies on what readCurve ensures: times never decrease, and values holds exactly width
    // numbers for each time.
    const size_t n = times.size();
    if (n == 0) return;
    const size_t w = static_cast<size_t>(width);
    if (t <= times.front()) {
        std::copy_n(values.begin(), w, out);
        return;
    }
    // Besides holding the last values, this return guarantees that a key i + 1 exists for the
    // interpolation below.
    if (t >= times.back()) {
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>((n - 1) * w), w, out);
        return;
    }
    // times[i] <= t < times[i + 1]
    size_t i = static_cast<size_t>(std::upper_bound(times.begin(), times.end(), t) - times.begin()) - 1;
    // Where two keys share a time, the later one counts from that time on, which makes a jump:
    // with times 0, 1, 1, 2 and t = 1, upper_bound gives 3, so i = 2 and the second key at 1 is
    // used.
    float span = times[i + 1] - times[i];
    float a = span > 0 ? (t - times[i]) / span : 1.0f;
    for (size_t k = 0; k < w; ++k) {
        // Values lie key after key: with width 2 and i = 1, the loop mixes values[2] with
        // values[4], then values[3] with values[5].
        float v0 = values[i * w + k], v1 = values[(i + 1) * w + k];
        out[k] = v0 + (v1 - v0) * a;
    }
}

SkeletonPose SkeletonAnimation::sample(float t) const {
    SkeletonPose p;
    // These start as the neutral pose because a curve without keys writes nothing. The opacity and
    // rotation of p rely in the same way on the defaults of SkeletonPose.
    float uniform = 1, sx = 1, sy = 1, off[2] = {0, 0};
    scale.sample(t, &uniform);
    scaleX.sample(t, &sx);
    scaleY.sample(t, &sy);
    opacity.sample(t, &p.opacity);
    rotation.sample(t, &p.rotation);
    offset.sample(t, off);
    // The common scale multiplies each axis: scale 2 with scalex 0.5 gives 1 across and 2 down.
    p.scaleX = uniform * sx;
    p.scaleY = uniform * sy;
    p.offset = Vec2(off[0], off[1]);
    return p;
}

// Mixes each field on its own, alpha 0 giving from and alpha 1 giving to. Rotation is mixed as a
// plain number with no wrap at 360: from 350 to 10 at alpha 0.5 is 180, so the turn runs the long
// way round.
SkeletonPose SkeletonPose::blend(const SkeletonPose& from, const SkeletonPose& to, float alpha) {
    auto mix = [alpha](float a, float b) { return a + (b - a) * alpha; };
    SkeletonPose p;
    p.scaleX = mix(from.scaleX, to.scaleX);
    p.scaleY = mix(from.scaleY, to.scaleY);
    p.rotation = mix(from.rotation, to.rotation);
    p.opacity = mix(from.opacity, to.opacity);
    p.offset = Vec2(mix(from.offset.x, to.offset.x), mix(from.offset.y, to.offset.y));
    return p;
}

// ---------------------------------------------------------------- cache

namespace {

// Both maps share ownership of the same objects, so data stays in memory after its last node is
// gone, until purgeCache.
struct Cache {
    // By the names asked for, so that a node made again from the same files does no file-system lookup.
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::shared_ptr<SkeletonData>>>>
        byName;
    // By resolved paths: two names of the same files share one reading.
    std::map<std::string, std::shared_ptr<SkeletonData>> byPath;
};

Cache& cache() {
    static Cache* c = new Cache();  // never destroyed: nodes may outlive static destruction
    return *c;
}

// Dropping the carriage return lets readAtlas take files with Windows line ends. Text of blanks
// alone comes back empty, which readAtlas treats as a blank line.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

// "a, b" or "a, b, c, d": exactly `count` whole numbers, commas between.
bool parseInts(const std::string& text, int count, long* out) {
    const char* p = text.c_str();
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            while (*p == ' ' || *p == '\t') ++p;
            // strtol skips blanks before a number by itself, so only those before the comma are
            // skipped by hand.
            if (*p != ',') return false;
            ++p;
        }
        char* end = nullptr;
        // strtol sets errno on overflow but does not clear it on success, so an old error would
        // make a good number look bad.
        errno = 0;
        out[i] = std::strtol(p, &end, 10);
        // An unmoved end means there were no digits. The range keeps every accepted number well
        // inside an int, so the cast of a region's index loses nothing.
        if (end == p || errno || out[i] <= INT_MIN / 2 || out[i] >= INT_MAX / 2) return false;
        p = end;
    }
    while (*p == ' ' || *p == '\t') ++p;
    // Anything left over is a failure: "1, 2, 3" read for two numbers stops at the second comma.
    return *p == '\0';
}

// The check comes after the narrowing to float, so 1e300, finite as a double, is refused for being
// infinite as a float. The output is written even then, so callers must heed the result.
bool finiteNumber(const rapidjson::Value& v, float& out) {
    if (!v.IsNumber()) return false;
    out = static_cast<float>(v.GetDouble());
    return std::isfinite(out);
}

}  // namespace

std::shared_ptr<SkeletonData> SkeletonData::load(const std::string& jsonFile, const std::string& atlasFile) {
    Cache& c = cache();
    // Creates an empty list for a JSON name not seen before. The reference is used again further
    // down; insertions into an unordered_map do not invalidate it.
    auto& sameJson = c.byName[jsonFile];
    for (const auto& [atlas, data] : sameJson)
        if (atlas == atlasFile) return data;

    FileUtils* files = FileUtils::getInstance();
    std::string jsonPath = files->fullPathForFilename(jsonFile);
    std::string atlasPath = files->fullPathForFilename(atlasFile);
    // The newline keeps the two paths apart, so that "ab" with "c" and "a" with "bc" get different
    // keys. A file that was not found goes in under the name asked for, which gives pairs with
    // different missing files entries of their own.
    std::string key =
        (jsonPath.empty() ? jsonFile : jsonPath) + '\n' + (atlasPath.empty() ? atlasFile : atlasPath);
    auto it = c.byPath.find(key);
    if (it != c.byPath.end()) {
        // Remembers this pair of names too, so that its next request ends in the loop above
        // without resolving paths.
        sameJson.emplace_back(atlasFile, it->second);
        return it->second;
    }

    auto data = std::make_shared<SkeletonData>();
    // Data found by path under other names is this same object, so getJsonFile and the log lines
    // show the JSON name of the first request.
    data->jsonName_ = jsonFile;
    std::string fault, where;
    bool ok = false;
    if (jsonPath.empty()) {
        fault = "not found", where = jsonFile;
    } else if (atlasPath.empty()) {
        fault = "not found", where = atlasFile;
    } else {
        ok = data->read(jsonPath, atlasPath, fault, where);
    }
    if (!ok) {
        // An empty fault was already reported by the image loader.
        if (!fault.empty()) log("skeleton: %s: %s", where.c_str(), fault.c_str());
        // The atlas may have been read in full before the JSON failed. All four go together, since
        // the lookup table, skins and animations point into regionStore_.
        data->regions_.clear();
        data->regionStore_.clear();
        data->skins_.clear();
        data->animations_.clear();
    }
    data->valid_ = ok;
    // Failed data is stored as well: later requests for the pair get the same empty object, with
    // no second reading and no second log line, until purgeCache.
    c.byPath.emplace(key, data);
    sameJson.emplace_back(atlasFile, data);
    return data;
}

// Drops only the cache's own references. Nodes that hold the old data keep it and their pointers
// into it, while the next load reads the files again into a new object.
void SkeletonData::purgeCache() {
    cache().byName.clear();
    cache().byPath.clear();
}

// The result points into this object, whose tables do not change once load has returned, so it is
// good for as long as the caller keeps the SkeletonData alive.
const SkeletonSkin* SkeletonData::findSkin(const std::string& name) const {
    auto it = skins_.find(name);
    return it == skins_.end() ? nullptr : &it->second;
}

const SkeletonAnimation* SkeletonData::findAnimation(const std::string& name) const {
    auto it = animations_.find(name);
    return it == animations_.end() ? nullptr : &it->second;
}

const SkeletonRegion* SkeletonData::findRegion(const std::string& name) const {
    auto it = regions_.find(name);
    // front() needs no check: a name's list is created in finishRegion, which puts a region in it
    // at once.
    return it == regions_.end() ? nullptr : it->second.front();
}

// Matches the number exactly, with no fallback to another frame; -1 finds the region that has no
// frame number.
const SkeletonRegion* SkeletonData::findRegion(const std::string& name, int index) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) return nullptr;
    for (const SkeletonRegion* r : it->second)
        if (r->index == index) return r;
    return nullptr;
}

std::vector<const SkeletonRegion*> SkeletonData::findRegions(const std::string& name) const {
    auto it = regions_.find(name);
    if (it == regions_.end()) return {};
    // Sorts a copy, because findRegion(name) depends on the atlas's order in the table. With
    // frames listed as 2, 0, 1 that call gives frame 2, while this one returns 0, 1, 2.
    std::vector<const SkeletonRegion*> all = it->second;
    std::stable_sort(all.begin(), all.end(),
                     [](const SkeletonRegion* l, const SkeletonRegion* r) { return l->index < r->index; });
    return all;
}

void SkeletonData::reportUnknown(const char* kind, const std::string& name) {
    // insert tells whether the pair is new. The kind is part of the entry, so a skin and an
    // animation of the same name get a line each. The set belongs to the data, so nodes sharing it
    // share the one report.
    if (!reported_.insert(std::string(kind) + '\n' + name).second) return;
    log("skeleton: %s has no %s \"%s\"", jsonName_.c_str(), kind, name.c_str());
}

// ---------------------------------------------------------------- reading

bool SkeletonData::read(const std::string& jsonPath, const std::string& atlasPath, std::string& fault,
                        std::string& faultFile) {
    std::string text;
    // Regions first: the skins and animations name them.
    faultFile = atlasPath;
    if (!FileUtils::readWholeFile(atlasPath, text, FileKind::Skeleton, &fault)) {
        // An empty fault tells load to log nothing, so a read that failed without a message is
        // given one here.
        if (fault.empty()) fault = "cannot be read";
        return false;
    }
    if (!readAtlas(atlasPath, text, fault)) return false;
    // Switched before the JSON is touched, so that load's log line blames the right file.
    faultFile = jsonPath;
    if (!FileUtils::readWholeFile(jsonPath, text, FileKind::Skeleton, &fault)) {
        if (fault.empty()) fault = "cannot be read";
        return false;
    }
    return readJson(text, fault);
}

// Reads both layouts of the texture packer's atlas: the classic one (region settings indented, "xy",
// "size", "orig", "offset") and the newer one ("bounds" and "offsets", defaults left out). A region may be
// packed turned ("rotate: true" or "rotate: 90") and may be one frame of several under one name
// ("index").
bool SkeletonData::readAtlas(const std::string& path, const std::string& text, std::string& fault) {
    // Works line by line. A blank line closes the page, the next text names a page image, a line
    // without a colon opens a region, and a line with one sets a property of the open region, or
    // of the page when none is open.
    const std::string dir = FileUtils::directoryOf(path);
    // A region can be opened only after a page image has loaded, so finishRegion may use page
    // without a null check.
    Texture* page = nullptr;
    bool expectPage = true;
    SkeletonRegion* region = nullptr;
    bool havePosition = false, haveSize = false, haveOrig = false;
    int lineNo = 0;

    auto at = [&lineNo](const std::string& what) { return "line " + std::to_string(lineNo) + ": " + what; };
    // Closes the open region and files it under its name; does nothing when none is open. It runs
    // at a blank line, at the next region's name and at the end of the text, because the settings
    // may come in any order and can be judged only once all are read.
    auto finishRegion = [&]() {
        if (!region) return true;
        // The comma stores the message and then yields false as the result, a form used throughout
        // the reading.
        if (!havePosition || !haveSize)
            return fault = "region " + quoted(region->name) + " has no xy or size", false;
        // The size is the region's upright one; a turned region lies on its side in the page.
        if (region->rotated) region->rect.size = Size(region->rect.size.height, region->rect.size.width);
        // The bounds are tested after the turn: a region of size 30, 10 packed turned is now 10
        // wide and 30 tall, so at x = 90 it just fits a page 100 wide.
        const Rect& r = region->rect;
        if (r.getMinX() < 0 || r.getMinY() < 0 || r.getMaxX() > page->getWidth() ||
            r.getMaxY() > page->getHeight())
            return fault = "region " + quoted(region->name) + " lies outside its page image (" +
                           std::to_string(page->getWidth()) + "x" + std::to_string(page->getHeight()) + ")",
                   false;
        // With no frame given, nothing counts as stripped. size() undoes the turn made above, so
        // the frame is upright like one read from the file.
        if (!haveOrig) region->original = region->size();
        // One name may hold several regions as long as their indices differ; two without an index
        // both have -1 and clash.
        auto& same = regions_[region->name];
        for (const SkeletonRegion* other : same)
            if (other->index == region->index) {
                const std::string what =
                    region->index < 0 ? quoted(region->name)
                                      : quoted(region->name) + " index " + std::to_string(region->index);
                return fault = "region " + what + " appears twice", false;
            }
        // The table only borrows the region. Its address stays good while regionStore_ grows,
        // because the vector moves the unique_ptrs and not the regions.
        same.push_back(region);
        region = nullptr;
        return true;
    };

    size_t pos = 0;
    // The <= lets the loop run once more on the empty rest after a final newline. When no newline
    // is left, nl becomes the text's size and pos steps past it, which ends the loop.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string::npos) nl = text.size();
        std::string line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        std::string t = trim(line);
        if (t.empty()) {
            if (!finishRegion()) return false;
            expectPage = true;
            continue;
        }
        if (expectPage) {
            // Page images sit beside the atlas.
            std::string image = dir + t;
            // Given a null buffer, realpath allocates its result, which is copied and then freed
            // here. It returns null for a path that does not exist, which ends up as the empty
            // string tested below.
            char* real = ::realpath(image.c_str(), nullptr);
            std::string full = real ? real : "";
            std::free(real);
            if (full.empty() || !FileUtils::isRegularFile(full))
                return fault = at("page image " + quoted(t) + " not found"), false;
            page = TextureCache::getInstance()->addImage(full);
            if (!page) return fault.clear(), false;
            expectPage = false;
            continue;
        }
        size_t colon = t.find(':');
        if (colon == std::string::npos) {
            if (!finishRegion()) return false;
            regionStore_.push_back(std::make_unique<SkeletonRegion>());
            region = regionStore_.back().get();
            region->name = t;
            region->texture.reset(page);
            // The flags describe the open region, so they start over with it, after finishRegion
            // has judged the previous one by them.
            havePosition = haveSize = haveOrig = false;
            continue;
        }
        // The first colon splits the line, so a value may contain others. A line that ends in its
        // colon gives an empty value.
        std::string key = trim(t.substr(0, colon)), value = trim(t.substr(colon + 1));
        if (!region) continue;  // page settings: size, format, filter, repeat, pma; the image itself rules
        long n[4] = {0, 0, 0, 0};
        auto numbers = [&](int count) {
            if (parseInts(value, count, n)) return true;
            fault = at("bad " + key + " " + quoted(value));
            return false;
        };
        auto setSize = [&](long w, long h) {
            if (w <= 0 || h <= 0) return fault = at("bad " + key + " " + quoted(value)), false;
            // Stored upright even if the region is turned: "rotate" may follow on a later line, so
            // the swap waits for finishRegion.
            region->rect.size = Size(static_cast<float>(w), static_cast<float>(h));
            return haveSize = true;
        };
        if (key == "rotate") {
            if (value == "true" || value == "90") {
                region->rotated = true;
            } else if (value == "false" || value == "0") {
                region->rotated = false;
            } else {
                return fault = at("region " + quoted(region->name) + " is turned by " + quoted(value) +
                                  ", which is not supported"),
                       false;
            }
        } else if (key == "xy") {
            if (!numbers(2)) return false;
            region->rect.origin = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
            havePosition = true;
        } else if (key == "size") {
            if (!numbers(2) || !setSize(n[0], n[1])) return false;
        } else if (key == "bounds") {
            // The four numbers are x, y, width and height: "2, 4, 30, 10" puts a 30 by 10 region
            // at (2, 4), the same as an "xy" and a "size" line together.
            if (!numbers(4) || !setSize(n[2], n[3])) return false;
            region->rect.origin = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
            havePosition = true;
        } else if (key == "orig") {
            if (!numbers(2)) return false;
            region->original = Size(static_cast<float>(n[0]), static_cast<float>(n[1]));
            haveOrig = true;
        } else if (key == "offset") {
            if (!numbers(2)) return false;
            region->offset = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
        } else if (key == "offsets") {
            if (!numbers(4)) return false;
            // Offset first, then the frame's size, so this one line stands for both "offset" and
            // "orig".
            region->offset = Vec2(static_cast<float>(n[0]), static_cast<float>(n[1]));
            region->original = Size(static_cast<float>(n[2]), static_cast<float>(n[3]));
            haveOrig = true;
        } else if (key == "index") {
            if (!numbers(1)) return false;
            // All negative numbers become -1, so two regions of one name with indices -1 and -5
            // count as the same one twice.
            region->index = n[0] < 0 ? -1 : static_cast<int>(n[0]);
        }
        // Other region settings (split, pad, and values of the packer's users) do not change how we draw.
    }
    // A text without a final newline leaves its last region open, and it must pass the same checks
    // as the others.
    if (!finishRegion()) return false;
    if (regions_.empty()) return fault = "no regions", false;
    return true;
}

namespace {

// Appends keys of the form [time, value...] to the curve and establishes what
// SkeletonCurve::sample relies on. An empty list is accepted and leaves the channel at its neutral
// value.
bool readCurve(const rapidjson::Value& list, int width, SkeletonCurve& curve, std::string& fault) {
    curve.width = width;
    if (!list.IsArray()) return fault = "is not a list", false;
    for (const auto& key : list.GetArray()) {
        // Must come before the copy below: v has room for a time and two values, so the key's
        // length has to be known to match, and width can be at most 2.
        if (!key.IsArray() || key.Size() != static_cast<unsigned>(width) + 1)
            return fault = "needs keys of " + std::to_string(width + 1) + " numbers", false;
        float v[3] = {0, 0, 0};
        for (unsigned i = 0; i < key.Size(); ++i)
            if (!finiteNumber(key[i], v[i])) return fault = "has a key that is not numbers", false;
        // Equal times pass, so that a channel can jump from one value to another. Keys out of
        // order are refused, because sample searches the times by halving.
        if (!curve.times.empty() && v[0] < curve.times.back())
            return fault = "has keys out of time order", false;
        curve.times.push_back(v[0]);
        for (int i = 1; i <= width; ++i) curve.values.push_back(v[i]);
    }
    return true;
}

}  // namespace

bool SkeletonData::readJson(const std::string& text, std::string& fault) {
    rapidjson::Document doc;
    std::string error;
    if (!parseJson(text, doc, &error)) return fault = "not valid JSON (" + error + ")", false;
    if (!doc.IsObject()) return fault = "not a JSON object", false;

    // Resolves a region name to a pointer into regionStore_. For a name with several frames it
    // gives the first one the atlas lists.
    auto regionNamed = [this](const rapidjson::Value& v, const SkeletonRegion*& out) {
        if (!v.IsString()) return false;
        out = findRegion(std::string(v.GetString(), v.GetStringLength()));
        return out != nullptr;
    };

    if (const rapidjson::Value* skins = jsonMember(doc, "skins")) {
        if (!skins->IsObject()) return fault = "\"skins\" is not an object", false;
        for (const auto& m : skins->GetObject()) {
            std::string name(m.name.GetString(), m.name.GetStringLength());
            const rapidjson::Value* region = jsonMember(m.value, "region");
            SkeletonSkin skin;
            skin.name = name;
            if (!region || !regionNamed(*region, skin.region))
                return fault = "skin " + quoted(name) + " names no region of the atlas", false;
            // Assignment rather than insertion: if a name comes twice, the later skin replaces the
            // earlier.
            skins_[name] = skin;
        }
    }

    const rapidjson::Value* animations = jsonMember(doc, "animations");
    // A skeleton with skins alone is valid.
    if (!animations) return true;
    if (!animations->IsObject()) return fault = "\"animations\" is not an object", false;
    for (const auto& m : animations->GetObject()) {
        SkeletonAnimation anim;
        anim.name.assign(m.name.GetString(), m.name.GetStringLength());
        const std::string where = "animation " + quoted(anim.name) + ": ";
        const rapidjson::Value& a = m.value;
        if (!a.IsObject()) return fault = where + "is not an object", false;
        const rapidjson::Value* duration = jsonMember(a, "duration");
        // Zero is accepted; SkeletonNode never loops such an animation, since a loop of no length
        // would use up no time.
        if (!duration || !finiteNumber(*duration, anim.duration) || anim.duration < 0)
            return fault = where + "\"duration\" must be a number >= 0", false;
        if (const rapidjson::Value* region = jsonMember(a, "region"))
            if (!regionNamed(*region, anim.region))
                return fault = where + "\"region\" names no region of the atlas", false;

        if (const rapidjson::Value* keys = jsonMember(a, "keys")) {
            if (!keys->IsObject()) return fault = where + "\"keys\" is not an object", false;
            for (const auto& k : keys->GetObject()) {
                std::string channel(k.name.GetString(), k.name.GetStringLength());
                // Set by each known channel below. An unknown one returns with a fault, so the
                // pointer is not null when readCurve gets it.
                SkeletonCurve* curve = nullptr;
                int width = 1;
                if (channel == "scale")
                    curve = &anim.scale;
                else if (channel == "scalex")
                    curve = &anim.scaleX;
                else if (channel == "scaley")
                    curve = &anim.scaleY;
                else if (channel == "opacity")
                    curve = &anim.opacity;
                else if (channel == "rotation")
                    curve = &anim.rotation;
                else if (channel == "offset")
                    curve = &anim.offset, width = 2;
                else
                    return fault = where + "unknown key " + quoted(channel), false;
                std::string why;
                if (!readCurve(k.value, width, *curve, why))
                    return fault = where + quoted(channel) + " " + why, false;
            }
        }

        if (const rapidjson::Value* events = jsonMember(a, "events")) {
            if (!events->IsArray()) return fault = where + "\"events\" is not a list", false;
            for (const auto& e : events->GetArray()) {
                SkeletonEvent ev;
                const rapidjson::Value* time = jsonMember(e, "time");
                // The node fires events only up to the animation's end, so a later one would not
                // be reached. With a duration of 1, an event at 1 is accepted and one at 1.01
                // refused.
                if (!time || !finiteNumber(*time, ev.time) || ev.time < 0 || ev.time > anim.duration)
                    return fault = where + "an event needs a \"time\" within the duration", false;
                if (!jsonString(e, "name", ev.name))
                    return fault = where + "an event needs a \"name\"", false;
                // Asking for the member first tells an absent "string", which leaves the value
                // empty, from one of the wrong type, which is a fault.
                if (jsonMember(e, "string") && !jsonString(e, "string", ev.value))
                    return fault = where + "an event's \"string\" is not text", false;
                anim.events.push_back(std::move(ev));
            }
            // The node walks the events with a single index and stops at the first one still
            // ahead, so they must be in time order. Unlike curve keys, events listed out of order
            // are sorted and not refused.
            std::stable_sort(anim.events.begin(), anim.events.end(),
                             [](const SkeletonEvent& l, const SkeletonEvent& r) { return l.time < r.time; });
        }
        // The name is copied into the map as the key before the assignment moves the animation's
        // contents, so using both in one statement is sound.
        animations_[anim.name] = std::move(anim);
    }
    return true;
}

}  // namespace engine
