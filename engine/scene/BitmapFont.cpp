/*
 * Turns a BMFont text file and its page images into a font object, and answers glyph, kerning and
 * text-size queries from it. The parser takes the text line by line into local tables, checks the
 * records against each other once all are read, and only then loads the pages and checks each
 * glyph against its image. Loading puts a cache keyed by resolved path in front of the parser;
 * validating runs the parser alone. Measuring steps through text with the same decoder and pen
 * rules as the label's layout, so a change to one has to be made in the other.
 */
#include "engine/scene/BitmapFont.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <map>

#include "engine/core/Log.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileUtils.h"

namespace engine {

namespace {

// Beyond these a file is not a font someone made but a broken or hostile one; refusing early keeps a
// stray count from reserving gigabytes. Numbers are read as 64 bits on every target: `long` has only 32
// on wasm32, where kMaxValue squared wrapped to 0 and refused every font.
using Number = int64_t;
// Also the bound for page ids met before the "common" line, when the font's own page count is not
// known yet.
constexpr int kMaxPages = 16;
// Applied twice: to the declared count= and to the "char" lines really read, because the declared
// count may be absent or differ.
constexpr Number kMaxChars = 65536;
constexpr Number kMaxKernings = 1 << 20;
// Small enough that a float holds any such value exactly, and the sum of two of them as well, so
// the later edge comparison loses nothing.
constexpr Number kMaxValue = 1 << 16;  // any coordinate, size, offset or advance, in pixels
constexpr Number kMaxCodepoint = 0x10FFFF;
// The shipped fonts' longest line has 149 bytes; splitting a line of megabytes into fields costs
// gigabytes.
constexpr size_t kMaxLineLength = 4096;

// Cached by resolved path; a refused font is remembered as nullptr so that it logs once.
std::unordered_map<std::string, BitmapFont*>& cache() {
    static auto* fonts = new std::unordered_map<std::string, BitmapFont*>();  // never destroyed
    return *fonts;
}

// A key without '=' gets an empty value, just as key="" does.
struct Field {
    std::string key, value;
};

// One line: a tag and its key=value fields. Values may be quoted (and then hold spaces) or bare; a bare
// value runs to the next blank, so "padding=0,0,0,0" stays one value. Fields may be padded by any
// number of blanks.
bool splitLine(const std::string& line, std::string& tag, std::vector<Field>& fields, std::string& fault) {
    // Fails only on an unterminated quote. For `char id=65 x=2` the tag is "char" and the fields
    // are (id, 65) and (x, 2); a blank line gives an empty tag and no fields.
    size_t i = 0, n = line.size();
    // Does not test the bound itself, so each use has to check k < n first.
    auto blank = [&](size_t k) { return line[k] == ' ' || line[k] == '\t'; };
    while (i < n && blank(i)) ++i;
    size_t start = i;
    while (i < n && !blank(i)) ++i;
    tag.assign(line, start, i - start);
    fields.clear();
    while (true) {
        while (i < n && blank(i)) ++i;
        if (i >= n) return true;
        start = i;
        while (i < n && !blank(i) && line[i] != '=') ++i;
        Field f;
        f.key.assign(line, start, i - start);
        // Stepping over '=' also guarantees progress when a token starts with it and the key is
        // empty. Blanks around '=' are not joined: `a = 5` becomes three fields, "a", an empty one
        // and "5".
        if (i < n && line[i] == '=') {
            ++i;
            if (i < n && line[i] == '"') {
                size_t close = line.find('"', i + 1);
                if (close == std::string::npos) {
                    fault = "unterminated quote in \"" + tag + "\" line";
                    return false;
                }
                // With the opening quote at 10 and the closing one at 13, the value is the 2 bytes
                // at 11 and 12.
                f.value.assign(line, i + 1, close - i - 1);
                // Text directly after the closing quote starts a new field; no blank is needed
                // between them.
                i = close + 1;
            } else {
                start = i;
                while (i < n && !blank(i)) ++i;
                f.value.assign(line, start, i - start);
            }
        }
        fields.push_back(std::move(f));
    }
}

// The first of several fields with the same key wins. The pointer leads into `fields` and is good
// only until the next splitLine clears them.
const std::string* find(const std::vector<Field>& fields, const char* key) {
    for (const auto& f : fields)
        if (f.key == key) return &f.value;
    return nullptr;
}

// A whole-token decimal integer within +-kMaxValue (or [lo, hi] when given); missing fields take `def`
// unless `required`.
bool readInt(const std::vector<Field>& fields, const std::string& tag, const char* key, bool required,
             Number def, Number& out, std::string& fault, Number lo = -kMaxValue, Number hi = kMaxValue) {
    const std::string* v = find(fields, key);
    if (!v) {
        if (required) {
            fault = "\"" + tag + "\" line without " + key;
            return false;
        }
        // The default is not held against lo and hi, so a caller has to pass one it can accept.
        out = def;
        return true;
    }
    // strtoll sets errno on overflow but never clears it, so an old ERANGE would otherwise refuse
    // a good number.
    errno = 0;
    char* end = nullptr;
    const Number x = std::strtoll(v->c_str(), &end, 10);
    // An empty value needs its own test: strtoll reads nothing from it and leaves `end` on the
    // terminator, which looks like a complete parse.
    if (v->empty() || *end != '\0' || errno == ERANGE) {
        fault = "\"" + tag + "\" line: " + key + "=" + *v + " is not a number";
        return false;
    }
    if (x < lo || x > hi) {
        fault = "\"" + tag + "\" line: " + key + "=" + *v + " is out of range";
        return false;
    }
    out = x;
    return true;
}

// The first code point fills the upper 32 bits and the second the lower, so the order of a pair
// matters: (65, 86) gives 65 * 2^32 + 86 = 279172874326. The cast to unsigned keeps a negative
// second from spreading its sign bits over the first.
long long kerningKey(int first, int second) {
    return (static_cast<long long>(first) << 32) | static_cast<unsigned>(second);
}

}  // namespace

// Needs i < text.size(). The lead byte decides how many bytes follow: C2 to DF one, E0 to EF two,
// F0 to F4 three; any other byte stands alone.
int nextCodepoint(const std::string& text, size_t& i) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    const unsigned c = s[i];
    const int extra = c >= 0xC2 && c < 0xE0 ? 1 : c >= 0xE0 && c < 0xF0 ? 2 : c >= 0xF0 && c < 0xF5 ? 3 : 0;
    // The last byte of the sequence is at i + extra, so a sequence cut off by the end of the text
    // falls through to the single-byte case.
    if (extra > 0 && i + extra < n) {
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three
        // following bytes. For E2 82 AC it leaves 2; the next bytes make it 2 * 64 + 2 = 130 and
        // then 130 * 64 + 44 = 8364, which is U+20AC.
        unsigned cp = c & (0x3Fu >> extra);
        int k = 1;
        for (; k <= extra && (s[i + k] & 0xC0) == 0x80; ++k) cp = (cp << 6) | (s[i + k] & 0x3F);
        if (k > extra) {
            i += static_cast<size_t>(extra) + 1;
            return static_cast<int>(cp);
        }
    }
    // Only the one byte is consumed, so the bytes after a broken lead byte are decoded afresh and
    // the caller's loop still advances.
    ++i;
    return static_cast<int>(c);
}

BitmapFont* BitmapFont::parse(const std::string& fullPath, std::string& fault) {
    std::string text;
    if (!FileUtils::readWholeFile(fullPath, text, FileKind::Font, &fault)) {
        // A reason already given by readWholeFile is kept; this one fills in only when there is
        // none.
        if (fault.empty()) fault = "cannot be read";
        return nullptr;
    }

    // A pageCount of -1 means that "common" has not been read; the page checks inside the loop
    // then fall back on kMaxPages and are completed after it.
    Number lineHeight = 0, base = 0, pageCount = -1;
    bool sawCommon = false;
    // Ordered by id, because the pages are later appended in this order and a glyph's page number
    // is used as the index into them.
    std::map<Number, std::string> pageFiles;
    std::unordered_map<int, BitmapGlyph> glyphs;
    std::unordered_map<long long, float> kerning;
    Number charLines = 0, kerningLines = 0;

    std::string line, tag;
    std::vector<Field> fields;
    bool first = true;
    for (size_t pos = 0; pos < text.size();) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        // Checked before the line is copied and split, so an overlong line costs no more than the
        // search for its end.
        if (end - pos > kMaxLineLength) {
            fault =
                "a line longer than " + std::to_string(kMaxLineLength) + " bytes (the cap of a font line)";
            return nullptr;
        }
        line.assign(text, pos, end - pos);
        // Without a final newline, end is text.size() and pos moves one past it, which ends the
        // loop.
        pos = end + 1;
        // Accepts files with CRLF line ends.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!splitLine(line, tag, fields, fault)) return nullptr;
        if (tag.empty()) continue;
        // Blank lines were skipped above, so this looks at the first line with content. An XML
        // description, which starts with '<', is refused here.
        if (first && tag != "info" && tag != "common") {
            fault = "not a BMFont text file";
            return nullptr;
        }
        first = false;
        Number v = 0;
        if (tag == "common") {
            sawCommon = true;
            // The order matters: lineHeight must be read before it is passed on as the default of
            // base. The || evaluates left to right and stops at the first fault.
            if (!readInt(fields, tag, "lineHeight", true, 0, lineHeight, fault, 1, kMaxValue) ||
                !readInt(fields, tag, "base", false, lineHeight, base, fault) ||
                !readInt(fields, tag, "pages", false, 1, pageCount, fault, 0, kMaxValue))
                return nullptr;
            // readInt lets 0 and anything up to kMaxValue through, so that pages=0 or pages=17
            // gets this message with the allowed range.
            if (pageCount < 1 || pageCount > kMaxPages) {
                fault = "pages=" + std::to_string(pageCount) + " (1 to " + std::to_string(kMaxPages) +
                        " allowed)";
                return nullptr;
            }
        } else if (tag == "page") {
            Number id = 0;
            if (!readInt(fields, tag, "id", true, 0, id, fault, 0, kMaxValue)) return nullptr;
            const std::string* file = find(fields, "file");
            if (!file || file->empty()) {
                fault = "page " + std::to_string(id) + " without a file";
                return nullptr;
            }
            if (id >= kMaxPages || (pageCount >= 0 && id >= pageCount)) {
                fault = "page id " + std::to_string(id) + " beyond pages=" + std::to_string(pageCount);
                return nullptr;
            }
            // A repeated page id replaces the earlier file name.
            pageFiles[id] = *file;
        } else if (tag == "chars" || tag == "kernings") {
            const Number limit = tag == "chars" ? kMaxChars : kMaxKernings;
            // The count is only held against the cap; it reserves nothing and is not compared with
            // the lines that follow. The wide range lets an excessive count reach the message
            // below, which names the limit.
            if (!readInt(fields, tag, "count", false, 0, v, fault, 0, kMaxValue * kMaxValue)) return nullptr;
            if (v > limit) {
                fault = tag + " count=" + std::to_string(v) + " (at most " + std::to_string(limit) + ")";
                return nullptr;
            }
        } else if (tag == "char") {
            // Counts lines, not stored glyphs, so repeated ids and skipped negative ones use up
            // the allowance too.
            if (++charLines > kMaxChars) {
                fault = "more than " + std::to_string(kMaxChars) + " glyphs";
                return nullptr;
            }
            // Left unset on purpose of the chain below: readInt fills each one whenever it returns
            // true, and any false leaves the function.
            Number id, x, y, w, h, xo, yo, xa, page;
            if (!readInt(fields, tag, "id", true, 0, id, fault, -kMaxValue, kMaxCodepoint) ||
                !readInt(fields, tag, "x", true, 0, x, fault) ||
                !readInt(fields, tag, "y", true, 0, y, fault) ||
                !readInt(fields, tag, "width", true, 0, w, fault) ||
                !readInt(fields, tag, "height", true, 0, h, fault) ||
                !readInt(fields, tag, "xoffset", false, 0, xo, fault) ||
                !readInt(fields, tag, "yoffset", false, 0, yo, fault) ||
                !readInt(fields, tag, "xadvance", false, 0, xa, fault) ||
                !readInt(fields, tag, "page", false, 0, page, fault))
                return nullptr;
            // Some tools write id=-1 for an "invalid glyph" entry; it can never be drawn.
            if (id < 0) continue;
            if (w < 0 || h < 0) {
                fault = "glyph " + std::to_string(id) + " has a negative size";
                return nullptr;
            }
            // Only the upper left corner can be checked now; the right and lower edges wait until
            // the page image and its size are known.
            if (x < 0 || y < 0) {
                fault = "glyph " + std::to_string(id) + " lies outside its page";
                return nullptr;
            }
            if (page < 0 || page >= kMaxPages || (pageCount >= 0 && page >= pageCount)) {
                fault = "glyph " + std::to_string(id) + " on page " + std::to_string(page) +
                        " beyond pages=" + std::to_string(pageCount);
                return nullptr;
            }
            // A later line with the same id overwrites the earlier glyph.
            BitmapGlyph& g = glyphs[static_cast<int>(id)];
            g.rect = Rect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(w),
                          static_cast<float>(h));
            g.xoffset = static_cast<float>(xo);
            g.yoffset = static_cast<float>(yo);
            g.xadvance = static_cast<float>(xa);
            g.page = static_cast<int>(page);
        } else if (tag == "kerning") {
            if (++kerningLines > kMaxKernings) {
                fault = "more than " + std::to_string(kMaxKernings) + " kerning pairs";
                return nullptr;
            }
            Number a, b, amount;
            if (!readInt(fields, tag, "first", true, 0, a, fault, 0, kMaxCodepoint) ||
                !readInt(fields, tag, "second", true, 0, b, fault, 0, kMaxCodepoint) ||
                !readInt(fields, tag, "amount", true, 0, amount, fault))
                return nullptr;
            // Zero amounts are not stored, so a font whose pairs are all zero reports no kerning
            // and kerning() returns without a lookup.
            if (amount != 0)
                kerning[kerningKey(static_cast<int>(a), static_cast<int>(b))] = static_cast<float>(amount);
        }
        // "info" and tags of newer tool versions carry nothing that drawing needs.
    }

    // Past this point pageCount is known to lie between 1 and kMaxPages.
    if (!sawCommon) {
        fault = text.empty() ? "is empty" : "no \"common\" line";
        return nullptr;
    }
    // Together with the check after it, this leaves exactly the ids 0 to pageCount - 1 in
    // pageFiles, without gaps.
    for (Number id = 0; id < pageCount; ++id)
        if (!pageFiles.count(id)) {
            fault = "page " + std::to_string(id) + " not declared";
            return nullptr;
        }
    // A page id read before "common" could not be checked against pages= there.
    if (!pageFiles.empty() && pageFiles.rbegin()->first >= pageCount) {
        fault = "page id " + std::to_string(pageFiles.rbegin()->first) +
                " beyond pages=" + std::to_string(pageCount);
        return nullptr;
    }
    // Glyph lines that came before "common" were held only against kMaxPages, so all of them are
    // checked again.
    for (const auto& [id, g] : glyphs)
        if (g.page >= pageCount) {
            fault = "glyph " + std::to_string(id) + " on page " + std::to_string(g.page) +
                    " beyond pages=" + std::to_string(pageCount);
            return nullptr;
        }

    // From here on a refusal has to release the font; its destructor then gives back the pages
    // retained so far.
    auto* font = new BitmapFont();
    font->lineHeight_ = static_cast<float>(lineHeight);
    font->base_ = static_cast<float>(base);
    const std::string dir = FileUtils::directoryOf(fullPath);
    for (const auto& [id, file] : pageFiles) {
        // A name starting with '/' is used as it stands, any other is taken relative to the font's
        // directory. file[0] exists because empty names were refused above.
        std::string path = file[0] == '/' || dir.empty() ? file : dir + "/" + file;
        // Checked here so that the font's own line says what is wrong, not only the image cache's.
        Texture* page =
            FileUtils::isRegularFile(path) ? TextureCache::getInstance()->addImage(path) : nullptr;
        if (!page) {
            fault = "page " + std::to_string(id) + " \"" + file + "\" " +
                    (FileUtils::isRegularFile(path) ? "cannot be decoded" : "is missing");
            font->release();
            return nullptr;
        }
        // The font's own reference, given back in the destructor. Retaining before the append
        // keeps pages_ free of textures the font does not hold.
        page->retain();
        font->pages_.push_back(page);
    }
    for (const auto& [id, g] : glyphs) {
        const Texture* page = font->pages_[static_cast<size_t>(g.page)];
        // Touching the edge is allowed: on a page 256 wide, x=248 with width=8 reaches 256 and
        // passes, while x=250 reaches 258 and is refused.
        if (g.rect.getMaxX() > static_cast<float>(page->getWidth()) ||
            g.rect.getMaxY() > static_cast<float>(page->getHeight())) {
            fault = "glyph " + std::to_string(id) + " lies outside its page";
            font->release();
            return nullptr;
        }
    }
    font->glyphs_ = std::move(glyphs);
    font->kerning_ = std::move(kerning);
    // Done after the move, so that the pointers lead into the font's own map. They stay good as
    // long as glyphs_ is not changed. Negative ids were skipped while reading, so id is a valid
    // index.
    for (const auto& [id, g] : font->glyphs_)
        if (id < 128) font->ascii_[id] = &g;
    return font;
}

// The cache owns the returned font; a caller that keeps it must retain it, or purgeCache may
// destroy it.
BitmapFont* BitmapFont::load(const std::string& file) {
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    // An unresolved name is not remembered, so a file that turns up later is found by the next
    // call.
    if (full.empty()) return nullptr;
    auto it = cache().find(full);
    if (it != cache().end()) return it->second;
    std::string fault;
    BitmapFont* font = parse(full, fault);
    if (!font) log("font: %s: %s", file.c_str(), fault.c_str());
    // A refusal is stored as well: the file is not read again until purgeCache, even if it has
    // been repaired meanwhile.
    cache()[full] = font;
    return font;
}

bool BitmapFont::validate(const std::string& file, std::string& fault) {
    // parse keeps a fault that is already set, so old text from the caller has to go first.
    fault.clear();
    std::string full = FileUtils::getInstance()->fullPathForFilename(file);
    if (full.empty()) {
        fault = "not found";
        return false;
    }
    BitmapFont* font = parse(full, fault);
    if (!font) return false;
    // Drops the only reference to the font. Its page images did go through the shared
    // TextureCache.
    font->release();
    return true;
}

// Drops only the cache's references, so a font retained elsewhere lives on while the next load
// builds a new one. Refused fonts are forgotten too and will be tried and logged again.
void BitmapFont::purgeCache() {
    for (auto& [path, font] : cache())
        if (font) font->release();
    cache().clear();
}

BitmapFont::~BitmapFont() {
    for (Texture* page : pages_) page->release();
}

// Below 128 the table alone answers, with nullptr for a glyph the font lacks. The pointer belongs
// to the font and must not outlive it.
const BitmapGlyph* BitmapFont::glyph(int codepoint) const {
    if (codepoint >= 0 && codepoint < 128) return ascii_[codepoint];
    auto it = glyphs_.find(codepoint);
    return it == glyphs_.end() ? nullptr : &it->second;
}

float BitmapFont::kerning(int first, int second) const {
    if (kerning_.empty()) return 0;
    auto it = kerning_.find(kerningKey(first, second));
    return it == kerning_.end() ? 0 : it->second;
}

Texture* BitmapFont::getPage(int index) const {
    return index >= 0 && index < static_cast<int>(pages_.size()) ? pages_[index] : nullptr;
}

// Empty text measures zero in both directions, but a trailing newline counts as a further line:
// "A\n" is two lines high.
Size BitmapFont::measure(const std::string& text) const {
    if (text.empty()) return Size();
    // `pen` is the travel and `ink` the furthest right edge on the current line. A glyph with
    // xoffset 1, width 12 and xadvance 10 leaves pen at 10 and ink at 13, so the line is 13 wide.
    float widest = 0, pen = 0, ink = 0;
    int lines = 1, prev = -1;
    for (size_t i = 0; i < text.size();) {
        int cp = nextCodepoint(text, i);
        if (cp == '\n') {
            widest = std::max(widest, std::max(pen, ink));
            pen = ink = 0;
            // Keeps kerning from reaching across the line break.
            prev = -1;
            ++lines;
            continue;
        }
        const BitmapGlyph* g = glyph(cp);
        // A code point without a glyph takes no room and leaves prev alone, so its two neighbours
        // are kerned as if they were adjacent.
        if (!g) continue;
        if (prev >= 0) pen += kerning(prev, cp);
        ink = std::max(ink, pen + g->xoffset + g->rect.size.width);
        pen += g->xadvance;
        prev = cp;
    }
    // The last line has no newline to close it, so it is counted here.
    widest = std::max(widest, std::max(pen, ink));
    return Size(widest, lineHeight_ * static_cast<float>(lines));
}

}  // namespace engine
