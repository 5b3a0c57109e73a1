#include "app/AppRoot.h"

#include <memory>

#include "app/Runtime.h"
#include "platform/text/TextField.h"

namespace velunta {

namespace {

std::shared_ptr<TextField> label(const std::string& text, float x, float y, float w, float h, uint32_t colour) {
    auto t = std::make_shared<TextField>();
    TextFormat f;
    f.font = "_sans";
    f.size = 28;
    f.bold = true;
    f.color = colour;
    f.align = TextAlign::CENTER;
    t->setDefaultTextFormat(f);
    t->setText(text);
    t->setBoxWidth(w);
    t->setBoxHeight(h);
    t->setX(x);
    t->setY(y);
    t->setSelectable(false);
    return t;
}

} // namespace

void startAppRoot(Runtime& runtime) {
    Stage& stage = runtime.stage();
    auto title = label("VELUNTA", 340, 220, 600, 50, 0x1f5f3a);
    title->setName("title");
    auto button = label("Klik di sini", 490, 330, 300, 50, 0xffffff);
    button->setName("demoButton");
    button->setBackground(true);
    button->setBackgroundColor(0x2e8b57);
    button->setButtonMode(true);
    auto* titlePtr = title.get();
    button->addEventListener(events::CLICK, [titlePtr](Event&) { titlePtr->setText("Tombol diklik"); });
    stage.addChild(title);
    stage.addChild(button);
}

} // namespace velunta
