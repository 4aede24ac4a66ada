// Renders printable ASCII (32..126) of a TrueType font into a BMFont text file and its PNG pages, with
// a solid or two-colour vertical fill, an outline and a drop shadow.
//
//   fontgen ttf=FILE size=PX out=DIR/NAME [fill=RRGGBB[,RRGGBB]] [outline=PX,RRGGBB]
//           [shadow=DX,DY,RRGGBBAA] [page=WxH] [tracking=PX] [face=TEXT] [chars=TEXT]
//
// chars= limits the font to the printable ASCII characters of TEXT (and the space), for a large face
// that only ever writes one word.
//
// Writes DIR/NAME.fnt and DIR/NAME_0.png (NAME_1.png ... when the glyphs need more pages). Equal input
// gives equal bytes: only integer metrics reach the files and the packing order is fixed.
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

// Channels run from 0 to 1 and are not multiplied by alpha; over() relies on that. The defaults
// give opaque white, so a run without fill= draws white letters.
struct Rgba {
    float r = 1, g = 1, b = 1, a = 1;
};

struct Options {
    std::string ttf, out, face = "font";
    int size = 32;
    Rgba fillTop, fillBottom;
    int outline = 0;
    Rgba outlineColor{0, 0, 0, 1};
    int shadowX = 0, shadowY = 0;
    // Zero alpha means no shadow: the painting loop in main tests this before it draws one.
    Rgba shadowColor{0, 0, 0, 0};
    int pageW = 512, pageH = 256;
    int tracking = 0;
    std::string chars;  // empty: all of printable ASCII
};

// Reports to stderr and ends the process with status 1. Callers rely on it not returning, as they
// carry on with no return or else after a failed check.
[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "fontgen: %s\n", what.c_str());
    std::exit(1);
}

// Takes 6 or 8 hex digits without a leading #, two per channel; alpha is 1 when left out. FF8000
// becomes r=1, g=128/255 (about 0.502), b=0, a=1.
Rgba parseColor(const std::string& hex) {
    if (hex.size() != 6 && hex.size() != 8) fail("bad colour " + hex);
    auto byte = [&](size_t i) {
        return static_cast<float>(std::stoi(hex.substr(i, 2), nullptr, 16)) / 255.0f;
    };
    return {byte(0), byte(2), byte(4), hex.size() == 8 ? byte(6) : 1.0f};
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    // Running i one past the last character treats the end of the string as a separator, which
    // flushes the final part. An empty string therefore yields one empty part, so p[0] in
    // parseArgs always exists, and "a,,b" yields three parts with an empty one in the middle.
    for (size_t i = 0; i <= s.size(); ++i)
        if (i == s.size() || s[i] == sep) {
            parts.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

// Options may come in any order, and a repeated key overrides the earlier one. A known key with
// the wrong number of parts fails its own condition and falls through to the final else, which
// reports it as malformed.
Options parseArgs(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Only the first = separates key from value, so a path or face name may itself contain
        // one.
        size_t eq = arg.find('=');
        if (eq == std::string::npos) fail("expected key=value, got " + arg);
        std::string key = arg.substr(0, eq), value = arg.substr(eq + 1);
        std::vector<std::string> p = split(value, ',');
        if (key == "ttf") {
            o.ttf = value;
        } else if (key == "out") {
            o.out = value;
        } else if (key == "face") {
            o.face = value;
        } else if (key == "size") {
            o.size = std::stoi(value);
        } else if (key == "fill") {
            o.fillTop = parseColor(p[0]);
            // A single colour is copied to both ends, which turns the gradient into a solid fill
            // without a special case later.
            o.fillBottom = p.size() > 1 ? parseColor(p[1]) : o.fillTop;
        } else if (key == "outline" && p.size() == 2) {
            o.outline = std::stoi(p[0]);
            o.outlineColor = parseColor(p[1]);
        } else if (key == "shadow" && p.size() == 3) {
            o.shadowX = std::stoi(p[0]);
            o.shadowY = std::stoi(p[1]);
            o.shadowColor = parseColor(p[2]);
        } else if (key == "page" && split(value, 'x').size() == 2) {
            o.pageW = std::stoi(split(value, 'x')[0]);
            o.pageH = std::stoi(split(value, 'x')[1]);
        } else if (key == "tracking") {
            o.tracking = std::stoi(value);
        } else if (key == "chars") {
            o.chars = value;
        } else {
            fail("unknown or malformed option " + arg);
        }
    }
    if (o.ttf.empty() || o.out.empty()) fail("ttf= and out= are required");
    // Shadow offsets must not be negative because main enlarges a glyph's cell only to the right
    // and downwards to make room for the shadow.
    if (o.size < 4 || o.outline < 0 || o.shadowX < 0 || o.shadowY < 0)
        fail("size, outline or shadow out of range");
    return o;
}

// Straight-alpha "source over destination".
void over(Rgba& dst, const Rgba& src, float coverage) {
    const float sa = src.a * coverage;
    // Leaving early when nothing is added also keeps oa above zero, so the divisions below are
    // defined even on a fully transparent destination.
    if (sa <= 0) return;
    // Colours are weighted by their alpha and divided by the result again. White at coverage 0.5
    // over opaque black gives sa=0.5, oa=1 and a channel value of 0.5.
    const float oa = sa + dst.a * (1 - sa);
    dst.r = (src.r * sa + dst.r * dst.a * (1 - sa)) / oa;
    dst.g = (src.g * sa + dst.g * dst.a * (1 - sa)) / oa;
    dst.b = (src.b * sa + dst.b * dst.a * (1 - sa)) / oa;
    dst.a = oa;
}

struct Glyph {
    int codepoint = 0;
    // Both stay 0 for a glyph without ink, such as the space. The packer takes w > 0 as the sign
    // that there is something to place.
    int w = 0, h = 0;  // the whole cell: ink, outline and shadow
    std::vector<Rgba> px;
    int xoffset = 0, yoffset = 0, xadvance = 0;
    int page = 0, x = 0, y = 0;
};

// Coverage of the ink grown by `radius` pixels, with a soft last pixel so the outline edge is smooth.
std::vector<float> dilate(const std::vector<float>& cov, int w, int h, int radius) {
    std::vector<float> out(cov.size(), 0);
    const int reach = radius + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float best = 0;
            for (int dy = -reach; dy <= reach && best < 1; ++dy)
                for (int dx = -reach; dx <= reach; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= w || sy >= h) continue;
                    const float c = cov[static_cast<size_t>(sy * w + sx)];
                    // The falloff is at most 1, so a sample no stronger than the current best
                    // cannot improve it and the square root is saved.
                    if (c <= best) continue;
                    // Full strength up to radius - 0.5 pixels from the sample, then a linear drop
                    // to zero at radius + 0.5. With radius 2, a distance of 1 gives 1, a distance
                    // of 2 gives 0.5, and the offset (2,1), at about 2.24, gives 0.26.
                    const float fall = std::clamp(
                        radius + 0.5f - std::sqrt(static_cast<float>(dx * dx + dy * dy)), 0.0f, 1.0f);
                    best = std::max(best, c * fall);
                }
            out[static_cast<size_t>(y * w + x)] = best;
        }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = parseArgs(argc, argv);
    std::ifstream in(opt.ttf, std::ios::binary);
    if (!in) fail("cannot read " + opt.ttf);
    // stbtt_InitFont keeps a pointer into this buffer instead of copying it, so the vector must
    // stay alive and unchanged until the last stbtt call, which is the kerning loop near the end.
    std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    if (!stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)))
        fail("not a font: " + opt.ttf);

    // The scale maps the distance from ascent to descent, not the em square, to size pixels.
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(opt.size));
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    const int ascentPx = static_cast<int>(std::lround(ascent * scale));
    // The font stores descent as a negative number below the baseline; negating it gives a height.
    const int descentPx = static_cast<int>(std::lround(-descent * scale));
    const int o = opt.outline;
    // The outline adds one rim above the ink and one below. With ascent 25, descent 7 and outline
    // 2, base is 27 and lineHeight is 36. The font's own line gap is read but not added.
    const int base = ascentPx + o;
    const int lineHeight = ascentPx + descentPx + 2 * o;
    // The fill runs from the top of the capitals to the baseline, the same for every glyph, so a
    // number reads as one piece.
    int cx0, cy0, cx1, cy1;
    stbtt_GetCodepointBitmapBox(&font, 'H', scale, scale, &cx0, &cy0, &cx1, &cy1);
    // Bitmap boxes have y pointing down with the baseline at 0, so cy0 is negative for a capital
    // and -cy0 is its height. The minimum of 1 prevents a division by zero when the H box has no
    // height.
    const float gradTop = static_cast<float>(cy0), gradSpan = std::max(1.0f, static_cast<float>(-cy0));

    std::vector<Glyph> glyphs;
    auto wanted = [&](int cp) {
        return opt.chars.empty() || cp == ' ' || opt.chars.find(char(cp)) != std::string::npos;
    };
    for (int cp = 32; cp <= 126; ++cp) {
        if (!wanted(cp)) continue;
        Glyph g;
        g.codepoint = cp;
        int advance = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font, cp, &advance, &lsb);
        // Only one outline width is added although each glyph has a rim on both sides, so the rims
        // of neighbours share that space instead of pushing the letters two widths apart.
        g.xadvance = static_cast<int>(std::lround(advance * scale)) + o + opt.tracking;
        int x0, y0, x1, y1;
        stbtt_GetCodepointBitmapBox(&font, cp, scale, scale, &x0, &y0, &x1, &y1);
        const int iw = x1 - x0, ih = y1 - y0;
        // Glyphs without ink still need an entry for their advance, so they are kept with an empty
        // cell and never reach the packer.
        if (iw <= 0 || ih <= 0) {
            glyphs.push_back(g);
            continue;
        }
        g.w = iw + 2 * o + opt.shadowX;
        g.h = ih + 2 * o + opt.shadowY;
        // The offsets place the cell's corner, while the ink starts o pixels further in. Ink is
        // thus shifted right and down by o for every glyph alike, and the downward shift matches
        // the o included in base.
        g.xoffset = x0;
        g.yoffset = ascentPx + y0;
        std::vector<unsigned char> ink(static_cast<size_t>(iw * ih));
        stbtt_MakeCodepointBitmap(&font, ink.data(), iw, ih, iw, scale, scale, cp);
        std::vector<float> fill(static_cast<size_t>(g.w * g.h), 0);
        for (int y = 0; y < ih; ++y)
            for (int x = 0; x < iw; ++x)
                fill[static_cast<size_t>((y + o) * g.w + x + o)] =
                    ink[static_cast<size_t>(y * iw + x)] / 255.0f;
        // The rim covers the ink as well as the outline around it. The shadow is cast from it, so
        // it follows the outlined shape; without an outline it is just the ink.
        const std::vector<float> rim = o > 0 ? dilate(fill, g.w, g.h, o) : fill;
        g.px.assign(fill.size(), Rgba{0, 0, 0, 0});
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x) {
                // Layers go on from back to front: shadow, outline, fill. The order matters
                // because over() puts each one on top of what is already there.
                Rgba& p = g.px[static_cast<size_t>(y * g.w + x)];
                const int sx = x - opt.shadowX, sy = y - opt.shadowY;
                if (opt.shadowColor.a > 0 && sx >= 0 && sy >= 0)
                    over(p, opt.shadowColor, rim[static_cast<size_t>(sy * g.w + sx)]);
                if (o > 0) over(p, opt.outlineColor, rim[static_cast<size_t>(y * g.w + x)]);
                // Converts the cell row to a height relative to the baseline, sampled at the
                // pixel's centre. With capitals 23 pixels high, the top row gives t of 0.5/23 and
                // the row just above the baseline 22.5/23. Accents above and descenders below are
                // clamped to the end colours.
                const float t =
                    std::clamp((static_cast<float>(y0 + y - o) + 0.5f - gradTop) / gradSpan, 0.0f, 1.0f);
                const Rgba c{opt.fillTop.r + (opt.fillBottom.r - opt.fillTop.r) * t,
                             opt.fillTop.g + (opt.fillBottom.g - opt.fillTop.g) * t,
                             opt.fillTop.b + (opt.fillBottom.b - opt.fillTop.b) * t, 1};
                over(p, c, fill[static_cast<size_t>(y * g.w + x)]);
            }
        glyphs.push_back(std::move(g));
    }

    // Shelf packing, tallest first; one pixel of air around each cell keeps filtering from bleeding.
    std::vector<Glyph*> order;
    // These pointers reach into glyphs, so nothing may be added to that vector from here on.
    for (auto& g : glyphs)
        if (g.w > 0) order.push_back(&g);
    // A stable sort leaves cells of equal height in codepoint order, which keeps the layout the
    // same on every run.
    std::stable_sort(order.begin(), order.end(), [](const Glyph* a, const Glyph* b) { return a->h > b->h; });
    int page = 0, x = 1, y = 1, shelf = 0;
    for (Glyph* g : order) {
        // The 2 is the free pixel on either side. Passing this check guarantees that a cell fits
        // on a fresh page, so the two wraps below need no retry.
        if (g->w + 2 > opt.pageW || g->h + 2 > opt.pageH) fail("a glyph does not fit on a page");
        // On a 512 wide page with x=500, a cell 20 wide would end at 521 and so opens a new shelf.
        // This test must precede the page test, which needs the y of the new shelf.
        if (x + g->w + 1 > opt.pageW) x = 1, y += shelf + 1, shelf = 0;
        if (y + g->h + 1 > opt.pageH) ++page, x = 1, y = 1, shelf = 0;
        g->page = page, g->x = x, g->y = y;
        x += g->w + 1;
        shelf = std::max(shelf, g->h);
    }
    // One page is written even if no glyph has ink.
    const int pages = page + 1;

    // The .fnt refers to its pages by bare file name, as they sit beside it. Without a slash
    // find_last_of returns npos, and adding 1 wraps to 0, which keeps the whole string.
    const std::string name = opt.out.substr(opt.out.find_last_of('/') + 1);
    for (int p = 0; p < pages; ++p) {
        std::vector<unsigned char> img(static_cast<size_t>(opt.pageW * opt.pageH * 4), 0);
        for (const Glyph* g : order) {
            if (g->page != p) continue;
            for (int gy = 0; gy < g->h; ++gy)
                for (int gx = 0; gx < g->w; ++gx) {
                    const Rgba& c = g->px[static_cast<size_t>(gy * g->w + gx)];
                    unsigned char* d = &img[static_cast<size_t>(((g->y + gy) * opt.pageW + g->x + gx) * 4)];
                    // Transparent pixels keep black colour: smaller files, and nothing to bleed.
                    const bool clear = c.a < 0.5f / 255;
                    // The threshold is the alpha that would round to 0 in the byte below, so
                    // colour is dropped exactly where the stored alpha is 0.
                    d[0] = clear ? 0 : static_cast<unsigned char>(std::lround(c.r * 255));
                    d[1] = clear ? 0 : static_cast<unsigned char>(std::lround(c.g * 255));
                    d[2] = clear ? 0 : static_cast<unsigned char>(std::lround(c.b * 255));
                    d[3] = static_cast<unsigned char>(std::lround(c.a * 255));
                }
        }
        const std::string png = opt.out + "_" + std::to_string(p) + ".png";
        stbi_write_png_compression_level = 9;
        if (!stbi_write_png(png.c_str(), opt.pageW, opt.pageH, 4, img.data(), opt.pageW * 4))
            fail("cannot write " + png);
    }

    std::map<std::pair<int, int>, int> kerning;
    for (int a = 32; a <= 126; ++a)
        for (int b = 32; b <= 126; ++b) {
            if (!wanted(a) || !wanted(b)) continue;
            const int k = static_cast<int>(std::lround(stbtt_GetCodepointKernAdvance(&font, a, b) * scale));
            // Pairs that round to zero pixels are left out. The map is ordered by first and then
            // second character, so the kerning lines come out in a fixed order.
            if (k != 0) kerning[{a, b}] = k;
        }

    const std::string fnt = opt.out + ".fnt";
    FILE* f = std::fopen(fnt.c_str(), "w");
    if (!f) fail("cannot write " + fnt);
    // BMFont lists padding as up, right, down, left, hence the shadow is added to the second and
    // third values only. The bold flag is taken from the face= text, not from the font file.
    std::fprintf(
        f,
        "info face=\"%s\" size=%d bold=%d italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
        "padding=%d,%d,%d,%d spacing=1,1 outline=%d\n",
        opt.face.c_str(), opt.size, opt.face.find("Bold") != std::string::npos ? 1 : 0, o, o + opt.shadowX,
        o + opt.shadowY, o, o);
    std::fprintf(f,
                 "common lineHeight=%d base=%d scaleW=%d scaleH=%d pages=%d packed=0 alphaChnl=0 redChnl=0 "
                 "greenChnl=0 blueChnl=0\n",
                 lineHeight, base, opt.pageW, opt.pageH, pages);
    for (int p = 0; p < pages; ++p) std::fprintf(f, "page id=%d file=\"%s_%d.png\"\n", p, name.c_str(), p);
    std::fprintf(f, "chars count=%zu\n", glyphs.size());
    for (const Glyph& g : glyphs)
        std::fprintf(
            f,
            "char id=%-4d x=%-5d y=%-5d width=%-5d height=%-5d xoffset=%-5d yoffset=%-5d xadvance=%-5d "
            "page=%-2d chnl=15\n",
            g.codepoint, g.x, g.y, g.w, g.h, g.xoffset, g.yoffset, g.xadvance, g.page);
    std::fprintf(f, "kernings count=%zu\n", kerning.size());
    for (const auto& [pair, amount] : kerning)
        std::fprintf(f, "kerning first=%-3d second=%-3d amount=%d\n", pair.first, pair.second, amount);
    std::fclose(f);
    return 0;
}
