/*
 * Composes texts and buttons from the make calls of the concrete Widgets object, so an
 * implementation supplies the parts and inherits the layout. A button is a named container with
 * its panel at the bottom and the label above, closed into one target before it is returned. The
 * small button fixes a style and goes through createLabelledButton, while the back button places
 * its arrow and label itself.
 */
#include "common/widgets/Widgets.h"

namespace velunta {

namespace {

// The whole button is one click target under the hand cursor.
void makeOneTarget(Container& button) {
    // The panel takes the pointer itself, so with active children a click would have the panel as
    // its target instead of the button.
    button.setMouseChildren(false);
    button.setButtonMode(true);
    button.setUseHandCursor(true);
}

} // namespace

TextBoxPtr Widgets::createText(const std::string& text, float size, bool bold, uint32_t colour, float width,
                               float height, bool wrap) {
    TextSpec spec;
    spec.text = text;
    spec.style.font = "_sans";
    spec.style.size = size;
    spec.style.bold = bold;
    spec.style.colour = colour;
    spec.style.centred = true;
    spec.width = width;
    spec.height = height;
    spec.wrap = wrap;
    auto item = makeText(spec);
    item->object()->setMouseEnabled(false);
    return item;
}

ContainerPtr Widgets::createLabelledButton(const std::string& name, const PanelStyle& style,
                                           const std::string& label, float labelSize, float labelHeight) {
    auto button = std::make_shared<Container>();
    button->setName(name);
    button->addChild(makePanel(style));
    auto text = createText(label, labelSize, true, LABEL_COLOUR, style.width, labelHeight);
    // Only y needs setting, as the text box is as wide as the panel: a 46 high panel with a 26
    // high label gives 10.
    text->object()->setY((style.height - labelHeight) / 2);
    button->addChild(text->object());
    makeOneTarget(*button);
    return button;
}

ContainerPtr Widgets::createBackButton(const std::string& name, const PanelStyle& style) {
    constexpr float ARROW = 22, LABEL_W = 85, LABEL_H = 28;
    auto button = std::make_shared<Container>();
    button->setName(name);
    button->addChild(makePanel(style));
    auto arrow = makeArrow(ARROW, ARROW_COLOUR);
    arrow->setX(16);
    arrow->setY((style.height - ARROW) / 2);
    button->addChild(arrow);
    auto text = createText("Kembali", 20, true, LABEL_COLOUR, LABEL_W, LABEL_H);
    // The arrow ends at 16 + 22 = 38, so the label starts 6 further on and its box ends at 129,
    // whatever the panel's width.
    text->object()->setX(44);
    text->object()->setY((style.height - LABEL_H) / 2);
    button->addChild(text->object());
    makeOneTarget(*button);
    return button;
}

ContainerPtr Widgets::createSmallButton(const std::string& label) {
    constexpr PanelStyle STYLE { .width = SMALL_BUTTON_W,
                                 .height = SMALL_BUTTON_H,
                                 .cornerRadius = 14,
                                 .fillColour = SMALL_BUTTON_FILL,
                                 .lineThickness = 2,
                                 .lineColour = SMALL_BUTTON_LINE,
                                 .shadowAlpha = 0.25f };
    return createLabelledButton("btn" + label, STYLE, label, 18, 26);
}

} // namespace velunta
