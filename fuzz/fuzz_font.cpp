#include "FuzzSupport.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/scene/BitmapFont.h"
#include "engine/scene/Label.h"
#include "engine/scene/Texture.h"

// The input is split at the first NUL byte into the .fnt text and the bytes of its page "p.png" (a page
// file name the fuzzer has to find), so both the font reader and the image guard see hostile data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t cut = 0;
    while (cut < size && data[cut] != 0) ++cut;
    writeFuzzFile("OBJ/x.fnt", data, cut);
    writeFuzzFile("OBJ/p.png", data + (cut < size ? cut + 1 : size), cut < size ? size - cut - 1 : 0);
    engine::BitmapFont::purgeCache();
    engine::TextureCache::getInstance()->removeAll();

    std::string fault;
    const bool valid = engine::BitmapFont::validate("OBJ/x.fnt", fault);
    engine::Label* label = engine::Label::createWithBMFont("OBJ/x.fnt", "Level 12\n0123456789 AVA");
    if (valid != (label->getFont() != nullptr)) __builtin_trap();  // validation and loading disagree
    // Every glyph of the font, as text: layout and drawing must stay inside the pages.
    std::string text(reinterpret_cast<const char*>(data), cut < 64 ? cut : 64);
    label->setString(text);
    engine::NullRenderer renderer;
    label->visit(&renderer, engine::Affine::identity(), 1.0f);
    engine::AutoreleasePool::getInstance()->clear();
    return 0;
}
