#pragma once
// Stand-in widgets for headless tests: drawn items are plain boxes with the bounds the platform's
// would have, texts wrap by a fixed character width, and tints and shadows are recorded.
#include <algorithm>
#include <string>
#include <vector>

#include "common/widgets/Widgets.h"

namespace velunta::testing {

// A drawn item: only its box matters here.
class Box : public DisplayObject {
public:
    Box(float w, float h, std::string kind) : m_w(w), m_h(h), m_kind(std::move(kind)) {}
    Rect contentBounds() const override { return { 0, 0, m_w, m_h }; }
    const char* className() const override { return m_kind.c_str(); }
    std::string contentPath() const override { return m_path; }
    std::string m_path;

private:
    float m_w, m_h;
    std::string m_kind;
};

// Lines: each paragraph wraps at width / (size / 2) characters; the box shows
// height / (size + leading) lines.
class FakeText : public DisplayObject, public TextBox {
public:
    explicit FakeText(TextSpec spec) : m_spec(std::move(spec)) {}
    DisplayObjectPtr object() override { return shared_from_this(); }
    std::string text() const override { return m_spec.text; }
    std::string textContent() const override { return m_spec.text; }
    Rect contentBounds() const override { return { 0, 0, m_spec.width, m_spec.height }; }
    int topLine() const override { return m_top; }
    void setTopLine(int line) override { m_top = std::clamp(line, 1, lastTopLine()); }
    int lastTopLine() const override {
        int lines = 0;
        const int perLine = std::max(1, int(m_spec.width / (m_spec.style.size / 2)));
        size_t start = 0;
        while (true) {
            size_t end = m_spec.text.find('\n', start);
            size_t len = (end == std::string::npos ? m_spec.text.size() : end) - start;
            lines += std::max<int>(1, int((len + perLine - 1) / perLine));
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        const int visible = std::max(1, int(m_spec.height / (m_spec.style.size + m_spec.style.leading)));
        return std::max(1, lines - visible + 1);
    }
    const TextSpec& spec() const { return m_spec; }

private:
    TextSpec m_spec;
    int m_top { 1 };
};

class FakeWidgets : public Widgets {
public:
    DisplayObjectPtr makeRect(float w, float h, uint32_t colour, float alpha) override {
        tintRgb = colour;
        tintAlpha = alpha;
        auto b = std::make_shared<Box>(w, h, "Rect");
        b->setAlpha(alpha);
        return b;
    }
    DisplayObjectPtr makePanel(const PanelStyle& s) override {
        return std::make_shared<Box>(s.width, s.height, "Panel");
    }
    DisplayObjectPtr makeArrow(float size, uint32_t) override {
        return std::make_shared<Box>(size, size, "Arrow");
    }
    TextBoxPtr makeText(const TextSpec& spec) override { return std::make_shared<FakeText>(spec); }
    DisplayObjectPtr makeArrowButton(float w, float h) override {
        auto button = std::make_shared<Box>(w, h, "ArrowButton");
        button->setButtonMode(true);
        return button;
    }
    void applyShadow(DisplayObject& obj, const ShadowSpec& shadow) override {
        shadowed.push_back(obj.name());
        shadowAlpha = shadow.alpha;
    }

    // The colour and fill alpha of the latest rectangle (a page's tint overlay).
    uint32_t tintRgb { 0 };
    float tintAlpha { 0 };
    float shadowAlpha { 0 };
    std::vector<std::string> shadowed; // in the order the entrances were prepared
};

} // namespace velunta::testing
