/*
 * Checks bitmap fonts from the text file to the drawn glyphs: parsing and its refusals, number
 * ranges, image size limits, measuring, and the quads a Label draws. Small fixture fonts with
 * known metrics give exact numbers, while the shipped fonts are checked for coverage and, where
 * SDL is built in, drawn offscreen and read back as pixels. Fonts are cached by path, so the
 * fixture empties the caches and redirects the log before each test. Many tests then compare the
 * collected log lines, because a refusal must be reported once and a good font not at all.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Texture.h"
#include "engine/services/FileUtils.h"

#ifdef VANTREL_HAVE_SDL
#include "engine/render/Screenshot.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Sprite.h"
#endif

using engine::Affine;
using engine::BitmapFont;
using engine::Label;
using engine::RefPtr;

namespace {

// Records every textured quad with where it lands in design space.
class RecordingRenderer : public engine::Renderer {
public:
    // The texture is borrowed and compared by address with the font's page, which tells the tests
    // which page a glyph came from.
    struct Quad {
        const engine::TexturePixels* texture;
        engine::Rect src;
        float x, y;  // the quad's lower-left corner
        float opacity;
        engine::Color tint;
    };
    // Grows from one visit to the next, as beginFrame does not empty it; a test that draws again
    // clears it first.
    std::vector<Quad> quads;
    void beginFrame(const engine::Color&) override {}
    void drawTexture(const engine::TexturePixels* texture, const engine::Rect& src, const Affine& world,
                     float opacity, const engine::Color& tint) override {
        // The translation of `world` is where the quad's own origin lands, so it serves as the
        // corner. Scale or rotation would not show here.
        quads.push_back({texture, src, world.tx, world.ty, opacity, tint});
    }
    void fillRect(const Affine&, const engine::Size&, const engine::Color&, float) override {}
    void endFrame() override {}
    bool readPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

class FontTest : public testsupport::Test {
protected:
    // Both caches are emptied because a path such as "fonts/x.fnt" is relative to the asset root.
    // A font or refusal remembered under another root would otherwise answer for this one, and its
    // log line would be missing.
    void SetUp() override {
        engine::FileUtils::getInstance()->setAssetRoot(VANTREL_FIXTURES);
        BitmapFont::purgeCache();
        engine::TextureCache::getInstance()->removeAll();
        engine::setLogToStderr(false);
        // The sink holds `this`, so it must not be called once the fixture is gone.
        engine::setLogSink([this](const std::string& line) { logs.push_back(line); });
    }
    std::vector<std::string> logs;
};

// tests/fixtures/fonts/two_pages.fnt, line height 20:
//   'A' page 0, 10x12 at offset (1, 4), advance 10: its ink reaches one pixel past its advance
//   'V' page 1, 10x12 at offset (0, 2), advance 10
//   'B' page 0, 8x12 at offset (0, 4), advance 9;  ' ' advance 5;  kerning A,V = -2
TEST_F(FontTest, ReadsTheVariantsFontToolsWrite) {
    BitmapFont* font = BitmapFont::load("fonts/two_pages.fnt");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(BitmapFont::load("fonts/two_pages.fnt"), font) << "cached by path";
    EXPECT_EQ(font->getLineHeight(), 20);
    EXPECT_EQ(font->getBase(), 16);
    ASSERT_EQ(font->getPageCount(), 2);
    EXPECT_NE(font->getPage(0), font->getPage(1));
    const engine::BitmapGlyph* v = font->glyph('V');
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->page, 1);
    EXPECT_EQ(v->rect.origin.x, 16);
    EXPECT_EQ(v->yoffset, 2);
    EXPECT_EQ(font->kerning('A', 'V'), -2);
    // Kerning belongs to an ordered pair, and a pair the font does not list counts as 0.
    EXPECT_EQ(font->kerning('V', 'A'), 0);
    EXPECT_EQ(font->glyph('Z'), nullptr);

    // Bare file name, CRLF line ends, a tab between fields, unknown keys and an unknown line.
    BitmapFont* plain = BitmapFont::load("fonts/unquoted.fnt");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->getPageCount(), 1);
    ASSERT_NE(plain->glyph('0'), nullptr);
    EXPECT_EQ(plain->glyph('0')->xadvance, 7);
    EXPECT_EQ(plain->getLineHeight(), 10);
    // The message is built only when the check fails, so front() is not called on an empty vector.
    EXPECT_TRUE(logs.empty()) << logs.front();
}

TEST_F(FontTest, RefusesMalformedFontsWithOneLineNamingTheFault) {
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"not_font", "not a BMFont text file"},
        {"empty", "is empty"},
        {"missing_page", "page 0 \"nothere.png\" is missing"},
        {"glyph_outside", "glyph 65 lies outside its page"},  // x 60 + width 10 on a 64-pixel page
        {"negative_size", "glyph 65 has a negative size"},
        {"page_beyond", "page id 1 beyond pages=1"},
        {"glyph_page_beyond", "glyph 65 on page 3 beyond pages=1"},
        {"undeclared_page", "page 1 not declared"},
        {"absurd_count", "chars count=99999999"},
        {"bad_number", "width=10px is not a number"},
        {"unterminated", "unterminated quote"},
        {"long_line", "a line longer than 4096 bytes (the cap of a font line)"},  // a good font otherwise
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case counts its own lines, so those of the case before must go.
        logs.clear();
        const std::string file = std::string("fonts/") + c.file + ".fnt";
        EXPECT_EQ(BitmapFont::load(file), nullptr);
        // The refusal is remembered by path: the second call gives null again without a second
        // line.
        EXPECT_EQ(BitmapFont::load(file), nullptr);
        ASSERT_EQ(logs.size(), 1u) << "one line, also when asked twice";
        // rfind with position 0 tests for a prefix, so the line must start with the font's path
        // and not just contain it.
        EXPECT_EQ(logs[0].rfind("font: " + file + ": ", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];

        std::string fault;
        // validate hands the reason to its caller instead of the log, with the same wording that
        // load logs.
        EXPECT_FALSE(BitmapFont::validate(file, fault));
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        EXPECT_EQ(logs.size(), 1u) << "validation does not log";
    }

    logs.clear();
    EXPECT_EQ(BitmapFont::load("fonts/no_such.fnt"), nullptr);
    EXPECT_TRUE(logs.empty()) << "a missing font reads as empty, as other missing files do";
    std::string fault;
    EXPECT_FALSE(BitmapFont::validate("fonts/no_such.fnt", fault));
    EXPECT_EQ(fault, "not found");
    // `fault` still holds "not found" from the call above, so this also shows that success empties
    // it.
    EXPECT_TRUE(BitmapFont::validate("fonts/two_pages.fnt", fault)) << fault;
    EXPECT_TRUE(fault.empty());
}

// Counts and values are read the same on 32- and 64-bit targets: none is cut to the width of a `long`
// (32 bits on wasm32) or of an int on the way.
TEST_F(FontTest, NumbersReadTheSameWhateverTheWidthOfLong) {
    // Values are chosen so that a cut would give a plausible number: 2^32 + 95 would become 95,
    // which loads. Counts up to the cap load although one char line follows, so the declared count
    // is checked for range and not against the lines.
    const struct {
        const char* line;   // replaces the font's "chars" line, or is added after its glyph
        const char* fault;  // "" when the font loads
    } cases[] = {
        {"chars count=95", ""},  // the shipped fonts' count, refused when the range's top wrapped to 0
        {"chars count=65536", ""},
        {"chars count=65537", "chars count=65537 (at most 65536)"},
        {"chars count=2147483648", "chars count=2147483648 (at most 65536)"},  // one past a 32-bit long
        {"chars count=4294967391", "count=4294967391 is out of range"},        // 2^32 + 95
        {"chars count=9223372036854775808", "count=9223372036854775808 is not a number"},  // past 64 bits
        {"kernings count=1048577", "kernings count=1048577 (at most 1048576)"},
        {"char id=66 x=4294967296 y=0 width=4 height=4", "x=4294967296 is out of range"},    // 0 if cut
        {"char id=-4294967230 x=0 y=0 width=4 height=4", "id=-4294967230 is out of range"},  // 'B' if cut
    };
    const testsupport::TempDir tmp("font-numbers");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string line = c.line;
        // The space matters: it separates the "chars" line, which replaces the default count, from
        // a "char id=" line, which is added after the glyph for 65.
        const bool count = line.rfind("chars ", 0) == 0;
        // Each case overwrites the same file, which works because validate is asked below. load
        // would answer from its cache by path.
        testsupport::writeFile(tmp / "f.fnt",
                               std::string("info face=t size=8\n") + "common lineHeight=10 base=8 pages=1\n" +
                                   "page id=0 file=\"" VANTREL_FIXTURES "/fonts/page0.png\"\n" +
                                   (count ? line : "chars count=1") + "\n" +
                                   "char id=65 x=0 y=0 width=4 height=4 xadvance=5\n" +
                                   (count ? "" : line + "\n"));
        std::string fault;
        // An empty fault in the table means that the font must be accepted.
        EXPECT_EQ(BitmapFont::validate(tmp / "f.fnt", fault), *c.fault == '\0') << fault;
        // Searching for an empty string succeeds at position 0, so the accepted cases pass here as
        // well.
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
    }
}

TEST_F(FontTest, AnImageClaimingAbsurdSizeIsRefusedBeforeDecoding) {
    // Headers alone, a few dozen bytes each. At 16000 x 16000 the decoder would allocate a gigabyte
    // before finding the data missing; 60000 x 60000 it refuses by itself.
    const struct {
        const char* file;
        const char* fault;
    } cases[] = {
        {"big.png", "claims 16000 x 16000 pixels"},
        {"huge.png", "cannot be decoded"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        logs.clear();
        const std::string path = std::string(VANTREL_FIXTURES) + "/fonts/" + c.file;
        // An absolute path, so the log line can be compared with it as it stands. The first image
        // is stopped by the size its header claims, the second by the decoder, and either way
        // there is no texture and one line.
        EXPECT_EQ(engine::Texture::createFromFile(path), nullptr);
        ASSERT_EQ(logs.size(), 1u);
        EXPECT_EQ(logs[0].rfind("image: " + path + " ", 0), 0u) << logs[0];
        EXPECT_NE(logs[0].find(c.fault), std::string::npos) << logs[0];
    }

    logs.clear();
    // The same oversized image reached through a font: the image is refused first, and the font
    // then fails for want of its page.
    EXPECT_EQ(BitmapFont::load("fonts/big_page.fnt"), nullptr);
    ASSERT_EQ(logs.size(), 2u) << "the image's line, then the font's";
    EXPECT_NE(logs[1].find("fonts/big_page.fnt: page 0 \"big.png\" cannot be decoded"), std::string::npos)
        << logs[1];
}

TEST_F(FontTest, MeasuresLinesWithKerningAndInk) {
    BitmapFont* font = BitmapFont::load("fonts/two_pages.fnt");
    ASSERT_NE(font, nullptr);
    // A line is as wide as the larger of its advances and the furthest ink. For "VA" the advances
    // give 20, but A starts at 10, its ink at 11, and the ink is 10 wide, so 21. For "A B" the
    // advances 10 + 5 + 9 give 24. Height is 20 per line, and a line break starts a new line even
    // with nothing after it.
    const struct {
        const char* text;
        float width, height;
        const char* why;
    } cases[] = {
        {"", 0, 0, "no text, no size"},
        {"A", 11, 20, "ink past the advance widens the line"},
        {"AV", 18, 20, "10 - 2 kerning + 10"},
        {"VA", 21, 20, "no kerning this way round; A's ink ends at 21"},
        {"A B", 24, 20, "a space advances without ink"},
        {"A?B", 19, 20, "a glyph the font lacks takes no room"},
        {"B\nAV", 18, 40, "the widest line"},
        {"\n", 0, 40, "two empty lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + ": " + c.why);
        engine::Size s = font->measure(c.text);
        EXPECT_EQ(s.width, c.width);
        EXPECT_EQ(s.height, c.height);
        RefPtr<Label> label = Label::createWithBMFont("fonts/two_pages.fnt", c.text);
        // Layout and measuring must agree, as the anchor is applied to the content size and text
        // would otherwise sit off its position.
        EXPECT_EQ(label->getContentSize(), s) << "a label is as large as its text";
    }
}

TEST_F(FontTest, LabelDrawsGlyphQuadsCentredLineByLine) {
    BitmapFont* font = BitmapFont::load("fonts/two_pages.fnt");
    ASSERT_NE(font, nullptr);
    RefPtr<engine::Node> root = engine::Node::create();
    Label* label = Label::createWithBMFont("fonts/two_pages.fnt", "AV");
    // With the anchor at the lower-left corner, the label's position is the corner of its text box
    // and the expected numbers can be added up directly.
    label->setAnchorPoint(engine::Vec2(0, 0));
    label->setPosition(100, 50);
    root->addChild(label);

    RecordingRenderer r;
    root->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 2u);
    // Line top at y 70; A's quad spans 4..16 below it, V (kerned 2 to the left) 2..14.
    EXPECT_EQ(r.quads[0].texture, font->getPage(0));
    EXPECT_EQ(r.quads[0].src.size, engine::Size(10, 12));
    EXPECT_EQ(r.quads[0].x, 101);
    // y points up while glyph offsets count down from the top of the line: 70 - 4 - 12 = 54 for A,
    // and 70 - 2 - 12 = 56 for V. Across, A is at 100 + 1 and V at 100 + 10 - 2.
    EXPECT_EQ(r.quads[0].y, 54);
    EXPECT_EQ(r.quads[1].texture, font->getPage(1));
    EXPECT_EQ(r.quads[1].src.origin.x, 16);
    EXPECT_EQ(r.quads[1].x, 108);
    EXPECT_EQ(r.quads[1].y, 56);

    // Two lines, the narrower one (9 of 18 pixels) centred under the first on a whole pixel.
    label->setString("AV\nB");
    label->setColor(engine::Color(255, 200, 0));
    label->setOpacity(128);
    r.quads.clear();
    root->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 3u);
    EXPECT_EQ(label->getContentSize(), engine::Size(18, 40));
    EXPECT_EQ(r.quads[0].y, 74) << "the first line moved up by one line height";
    EXPECT_EQ(r.quads[2].x, 104);
    EXPECT_EQ(r.quads[2].y, 54);
    // Colour and opacity must reach the glyphs of both lines, from either page.
    for (const auto& q : r.quads) {
        EXPECT_EQ(q.tint, engine::Color(255, 200, 0));
        EXPECT_FLOAT_EQ(q.opacity, 128.0f / 255.0f);
    }

    // The default anchor centres the text on the position.
    label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    label->setString("AV");
    r.quads.clear();
    root->visit(&r, Affine::identity(), 1.0f);
    ASSERT_EQ(r.quads.size(), 2u);
    // Half of the 18 x 20 box, taken off the positions found with the corner anchor.
    EXPECT_EQ(r.quads[0].x, 101 - 9);
    EXPECT_EQ(r.quads[0].y, 54 - 10);

    // A label whose font is refused keeps its text and draws nothing.
    Label* broken = Label::createWithBMFont("fonts/glyph_outside.fnt", "AV");
    EXPECT_EQ(broken->getString(), "AV");
    EXPECT_EQ(broken->getContentSize(), engine::Size());
    r.quads.clear();
    broken->visit(&r, Affine::identity(), 1.0f);
    EXPECT_TRUE(r.quads.empty());
}

// A glyph the font lacks takes no room and is skipped, so a gap in a shipped font would go
// unnoticed on screen; this test is what catches it.
TEST_F(FontTest, TheGameFontsCoverPrintableAscii) {
    // Replaces the fixture root set in SetUp. No font has been loaded since the caches were
    // emptied there, so nothing stale can be returned.
    engine::FileUtils::getInstance()->setAssetRoot(VANTREL_ASSETS);
    const char* fonts[] = {"fonts/levels_num_font.fnt", "fonts/score_and_element.fnt", "fonts/hud_digits.fnt",
                           "fonts/default_text.fnt", "fonts/title_font.fnt"};
    EXPECT_EQ(Label::getDefaultFontFile(), "fonts/default_text.fnt");
    for (const char* file : fonts) {
        SCOPED_TRACE(file);
        std::string fault;
        EXPECT_TRUE(BitmapFont::validate(file, fault)) << fault;
        BitmapFont* font = BitmapFont::load(file);
        ASSERT_NE(font, nullptr);
        // 32 to 126 are the 95 printable characters, from the space to '~'.
        for (int cp = 32; cp <= 126; ++cp) {
            const engine::BitmapGlyph* g = font->glyph(cp);
            ASSERT_NE(g, nullptr) << "code point " << cp;
            EXPECT_GT(g->xadvance, 0) << "code point " << cp;
            // A space needs an advance but no ink, so its rectangle may be empty.
            if (cp != ' ') {
                EXPECT_GT(g->rect.size.width, 0) << "code point " << cp;
            }
        }
    }
    EXPECT_TRUE(logs.empty()) << logs.front();
}

#ifdef VANTREL_HAVE_SDL
// Draws a sample of each game font over the board's background. Set VANTREL_FONT_PREVIEW=FILE.png to
// keep the picture and look at it.
TEST_F(FontTest, GameFontsDrawOffscreen) {
    engine::FileUtils::getInstance()->setAssetRoot(VANTREL_ASSETS);
    const int w = 720, h = 640;
    // The picture and the design space have the same size, so one design unit is one pixel. The
    // pixel lookup further down depends on that.
    auto renderer = engine::SdlRenderer::createOffscreen(w, h, engine::Size(w, h));
    ASSERT_TRUE(renderer);
    RefPtr<engine::Node> root = engine::Node::create();
    auto* bg = engine::Sprite::create("start_page_interface_images/mainBMGByAll.png");
    bg->setAnchorPoint(engine::Vec2(0, 0));
    // The negative order puts the background behind the labels, which are added later with the
    // default order.
    root->addChild(bg, -1);
    const struct {
        const char* file;
        const char* text;
    } samples[] = {
        {"fonts/title_font.fnt", "Level Complete!"},
        {"fonts/hud_digits.fnt", "25  123456"},
        {"fonts/levels_num_font.fnt", "1 2 3 17 42 55"},
        {"fonts/score_and_element.fnt", "Best: 98,765  x12"},
        {"fonts/default_text.fnt", "Swap two pieces to make a row\nof three or more. {Go}!"},
    };
    // y points up, so the samples start 60 below the top edge and go down by each label's height
    // plus 40. A new sample must still fit above y = 0, because the pixel lookup does not check
    // its index.
    float y = h - 60;
    std::vector<Label*> labels;
    for (const auto& s : samples) {
        Label* label = Label::createWithBMFont(s.file, s.text);
        label->setPosition(w / 2.0f, y);
        root->addChild(label);
        // Kept in the order of `samples`, so that index i names the right font in a failure below.
        labels.push_back(label);
        y -= label->getContentSize().height + 40;
    }
    renderer->beginFrame(engine::Color(0, 0, 0));
    root->visit(renderer.get(), Affine::identity(), 1.0f);
    renderer->endFrame();
    std::vector<uint8_t> px;
    int pw = 0, ph = 0;
    // Read after endFrame, when the frame is complete. A failure ends the test, as `px` would not
    // hold the pixels that are indexed below.
    ASSERT_TRUE(renderer->readPixels(px, pw, ph));
    if (const char* out = std::getenv("VANTREL_FONT_PREVIEW")) {
        EXPECT_TRUE(engine::writePng(out, px, pw, ph));
    }

    // Each label leaves light fill and dark outline pixels inside its box, which the violet background
    // alone has neither of.
    for (size_t i = 0; i < labels.size(); ++i) {
        SCOPED_TRACE(samples[i].file);
        engine::Rect box = labels[i]->getBoundingBox();
        int light = 0, dark = 0;
        // The box is in design space, cut to whole pixels.
        for (int yy = static_cast<int>(box.getMinY()); yy < static_cast<int>(box.getMaxY()); ++yy)
            for (int xx = static_cast<int>(box.getMinX()); xx < static_cast<int>(box.getMaxX()); ++xx) {
                // Rows of the picture run from the top while y runs up, hence h - 1 - yy: y = 0 is
                // row 639 and y = 639 is row 0. There are 4 bytes to a pixel.
                const uint8_t* p = &px[static_cast<size_t>((h - 1 - yy) * w + xx) * 4];
                // A comparison adds 0 or 1, so these are counts. Light asks for high red and green
                // and leaves blue open, so yellow fills count too; dark takes the sum of the three
                // colours.
                light += p[0] > 200 && p[1] > 170;
                dark += p[0] + p[1] + p[2] < 150;
            }
        // A minimum well above a few stray pixels: a label that drew nothing, or drew without fill
        // or outline, fails one of the two.
        EXPECT_GT(light, 200);
        EXPECT_GT(dark, 200);
    }
}
#endif

}  // namespace
