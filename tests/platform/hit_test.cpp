/*
 * Checks which display object a point lands on and which pointer events follow from that. Most
 * tests build the same small tree of containers, a picture and a shape, change it, and then either
 * ask the stage what lies at a point or send it pointer moves, presses and releases and compare
 * the notices that listeners logged. Names stand for objects in the expected results. The last two
 * tests go a level down, to shape geometry in local coordinates and to bounds carried from one
 * object's coordinates to another's.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

using namespace velunta;
using velunta::testing::solidPicture;

namespace {

// stage > panel (at 100,100) > [back 200x200, button (at 50,50) > face 50x50]
struct Tree {
    // Offsets add up from the stage: back covers 100 to 300 on both axes and face 150 to 200. The
    // points used in the tests follow from these numbers.
    Tree() {
        stage = std::make_shared<Stage>();
        panel = std::make_shared<Container>();
        panel->setName("panel");
        panel->setX(100);
        panel->setY(100);
        back = std::make_shared<Bitmap>(solidPicture(200, 200, 0xFF808080));
        back->setName("back");
        button = std::make_shared<Container>();
        button->setName("button");
        button->setX(50);
        button->setY(50);
        face = std::make_shared<Shape>();
        face->setName("face");
        face->beginFill(0xFF0000);
        face->drawRect(0, 0, 50, 50);
        button->addChild(face);
        panel->addChild(back);
        panel->addChild(button);
        stage->addChild(panel);
    }
    std::string hitName(float x, float y) {
        DisplayObject* t = stage->hitAt(x, y);
        return t ? t->name() : "";
    }
    std::shared_ptr<Stage> stage;
    std::shared_ptr<Container> panel, button;
    std::shared_ptr<Bitmap> back;
    std::shared_ptr<Shape> face;
};

struct HitCase {
    const char* name;
    std::function<void(Tree&)> change;
    float x, y;
    const char* target; // "" = nothing but the stage
};

const std::vector<HitCase>& hitCases() {
    // With panel at scale 2, face runs from 100 + 2*50 = 200 to 300, so 250 hits it and 175 falls
    // on back. Turned by 90 degrees, panel's point (75, 75) lands at 100 - 75 = 25 and 100 + 75 =
    // 175. Edges are half-open: face takes 150 but not 200.
    static const std::vector<HitCase> cases = {
        { "top-most wins", [](Tree&) {}, 175, 175, "face" },
        { "beneath the button", [](Tree&) {}, 110, 110, "back" },
        { "outside everything", [](Tree&) {}, 500, 500, "" },
        { "edge is inside, far edge is not", [](Tree&) {}, 150, 150, "face" },
        { "just past the far edge", [](Tree&) {}, 200, 175, "back" },
        { "invisible is passed through", [](Tree& t) { t.face->setVisible(false); }, 175, 175, "back" },
        { "invisible container hides its children", [](Tree& t) { t.button->setVisible(false); }, 175, 175, "back" },
        { "mouse-disabled is passed through", [](Tree& t) { t.face->setMouseEnabled(false); }, 175, 175, "back" },
        { "mouseChildren off: the container is the target", [](Tree& t) { t.button->setMouseChildren(false); }, 175, 175,
          "button" },
        { "mouseChildren off and mouse-disabled container", [](Tree& t) {
             // With its children passed over and the button itself disabled, nothing in that
             // branch can be a target, so the picture beneath is.
             t.button->setMouseChildren(false);
             t.button->setMouseEnabled(false);
         }, 175, 175, "back" },
        { "alpha zero is still hit", [](Tree& t) { t.face->setAlpha(0); }, 175, 175, "face" },
        { "scaled parent", [](Tree& t) { t.panel->setScale(2); }, 250, 250, "face" },
        { "scaled parent, old place", [](Tree& t) { t.panel->setScale(2); }, 175, 175, "back" },
        { "rotated parent", [](Tree& t) { t.panel->setRotation(90); }, 25, 175, "face" },
        { "raised to top", [](Tree& t) { t.panel->raiseToTop(t.back.get()); }, 175, 175, "back" },
    };
    return cases;
}

class HitTest : public ::testing::TestWithParam<size_t> {};

TEST_P(HitTest, TopMostEligibleObjectIsTheTarget) {
    const HitCase& c = hitCases()[GetParam()];
    Tree t;
    c.change(t);
    EXPECT_EQ(t.hitName(c.x, c.y), c.target) << c.name;
}

// The range ends before size(), so a row added to the table is run without a change here. The
// table lives inside a function, which builds it on first use, because its size is needed while
// tests are being registered.
INSTANTIATE_TEST_SUITE_P(Table, HitTest, ::testing::Range<size_t>(0, hitCases().size()));

struct Recorder {
    std::vector<std::string> log;
    // The listener keeps a pointer to this Recorder, so the Recorder must live as long as events
    // are sent to o.
    void listen(DisplayObject& o, const char* type, bool stop = false) {
        o.addEventListener(type, [this, stop](Event& e) {
            log.push_back(e.type + "@" + e.currentTarget->name() + ":" + e.target->name() + " " +
                          std::to_string(static_cast<int>(e.localX)) + "," + std::to_string(static_cast<int>(e.localY)));
            if (stop)
                e.stopPropagation();
        });
    }
};

TEST(PointerEvents, ClickBubblesFromTargetToStageWithLocalCoordinates) {
    Tree t;
    t.stage->setName("stage");
    Recorder r;
    for (DisplayObject* o : { static_cast<DisplayObject*>(t.face.get()), static_cast<DisplayObject*>(t.button.get()),
                              static_cast<DisplayObject*>(t.panel.get()), static_cast<DisplayObject*>(t.stage.get()) })
        r.listen(*o, events::CLICK);
    // Each listener sees the point in its own object's coordinates: 160,170 less panel's 100,100
    // is 60,70, and less button's 50,50 is 10,20. face lies at button's origin, so it reports the
    // same.
    t.stage->pointerDown(160, 170);
    t.stage->pointerUp(160, 170);
    EXPECT_EQ(r.log, (std::vector<std::string> { "click@face:face 10,20", "click@button:face 10,20",
                                                 "click@panel:face 60,70", "click@stage:face 160,170" }));
}

TEST(PointerEvents, StopPropagationEndsTheBubble) {
    Tree t;
    t.stage->setName("stage");
    Recorder r;
    r.listen(*t.face, events::MOUSE_DOWN);
    r.listen(*t.button, events::MOUSE_DOWN, true);
    r.listen(*t.panel, events::MOUSE_DOWN);
    r.listen(*t.stage, events::MOUSE_DOWN);
    t.stage->pointerDown(160, 170);
    // The button logs before it stops the event, so its own entry is there after face's, and panel
    // and stage add none.
    ASSERT_EQ(r.log.size(), 2u);
    EXPECT_EQ(r.log[1].substr(0, 16), "mouseDown@button");
}

TEST(PointerEvents, ClickNeedsDownAndUpOnTheSameObject) {
    Tree t;
    int clicks = 0;
    // Listens on the common parent of face and back, where a click on either would bubble up, so
    // zero means neither was clicked.
    t.panel->addEventListener(events::CLICK, [&](Event&) { ++clicks; });
    t.stage->pointerDown(175, 175); // face
    t.stage->pointerUp(110, 110);   // back
    EXPECT_EQ(clicks, 0);
    t.stage->pointerDown(110, 110);
    t.stage->pointerUp(110, 110);
    EXPECT_EQ(clicks, 1);
}

TEST(PointerEvents, OverAndOutFollowTheTreeChangingUnderAStillPointer) {
    Tree t;
    std::vector<std::string> log;
    for (DisplayObject* o : { static_cast<DisplayObject*>(t.face.get()), static_cast<DisplayObject*>(t.back.get()) }) {
        o->addEventListener(events::MOUSE_OVER, [&log, o](Event& e) {
            if (e.target == o)
                log.push_back("over " + o->name());
        });
        o->addEventListener(events::MOUSE_OUT, [&log, o](Event& e) {
            if (e.target == o)
                log.push_back("out " + o->name());
        });
    }
    t.stage->pointerMove(175, 175);
    EXPECT_EQ(log, (std::vector<std::string> { "over face" }));
    log.clear();

    t.face->setVisible(false); // the pointer now lies over the back
    t.stage->refreshPointer();
    // The old target hears out before the new one hears over.
    EXPECT_EQ(log, (std::vector<std::string> { "out face", "over back" }));
    log.clear();

    t.face->setVisible(true);
    t.stage->refreshPointer();
    EXPECT_EQ(log, (std::vector<std::string> { "out back", "over face" }));
    log.clear();

    t.stage->refreshPointer(); // nothing changed: nothing sent
    EXPECT_TRUE(log.empty());

    t.panel->removeChild(t.button.get()); // removed from under the pointer
    t.stage->refreshPointer();
    // button and face stay alive through t's pointers, but face gets no out notice once it has
    // left the tree; the object now under the pointer still gets its over.
    EXPECT_EQ(log, (std::vector<std::string> { "over back" }));
}

TEST(PointerEvents, HandCursorOverButtonModeObjects) {
    Tree t;
    // The pointer will be over face, not the button itself, so button mode has to be found on a
    // parent of the target.
    t.button->setButtonMode(true);
    t.stage->pointerMove(175, 175);
    EXPECT_TRUE(t.stage->wantsHandCursor());
    t.button->setUseHandCursor(false);
    EXPECT_FALSE(t.stage->wantsHandCursor());
    t.button->setUseHandCursor(true);
    t.stage->pointerMove(110, 110);
    EXPECT_FALSE(t.stage->wantsHandCursor());
}

// A shape is hit where its geometry lies, whatever the alpha of its paint: an invisible hotspot
// (a rounded rectangle filled at alpha 0.01) takes the pointer, the ground outside its rounded
// corners and inside a ring does not, and a bare outline is hit along its width.
TEST(ShapeHit, GeometryDecidesNotPixelAlpha) {
    auto hotspot = std::make_shared<Shape>();
    hotspot->beginFill(0xFFFFFF, 0.01f);
    hotspot->drawRoundRect(0, 0, 100, 40, 12, 12);
    hotspot->endFill();
    auto ring = std::make_shared<Shape>();
    ring->beginFill(0x000000, 0);
    ring->drawCircle(50, 50, 50);
    // A second circle in the same fill cuts a hole: (50, 10) is 40 from the centre, between the
    // radii 20 and 50, while (50, 50) is in the hole.
    ring->drawCircle(50, 50, 20);
    ring->endFill();
    auto line = std::make_shared<Shape>();
    // Width 4 about y = 10 covers 8 to 12, so 11.9 is a hit and 12.5 is not.
    line->lineStyle(4, 0x000000);
    line->moveTo(0, 10);
    line->lineTo(100, 10);
    struct Case {
        const char* what;
        Shape* shape;
        float x, y;
        bool hit;
    } cases[] = {
        { "inside the nearly clear fill", hotspot.get(), 50, 20, true },
        { "near an edge between corners", hotspot.get(), 50, 0.5f, true },
        { "outside a rounded corner", hotspot.get(), 0.5f, 0.5f, false },
        { "outside the bounds", hotspot.get(), 101, 20, false },
        { "on the ring", ring.get(), 50, 10, true },
        { "in the ring's hole", ring.get(), 50, 50, false },
        { "on the outline", line.get(), 50, 11, true },
        { "beside the outline", line.get(), 50, 11.9f, true },
        { "clear of the outline", line.get(), 50, 12.5f, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shape->hitTestLocal(c.x, c.y), c.hit) << c.what;

    // On the stage: the hotspot over a picture takes the click, and hiding it passes the pointer on.
    Tree t;
    hotspot->setName("hotspot");
    hotspot->setX(100);
    hotspot->setY(100);
    // Joins the stage after panel and so lies above it. At 100.5 the point is 0.5 inside the
    // hotspot's rectangle but outside its rounded corner, so back gets it.
    t.stage->addChild(hotspot);
    EXPECT_EQ(t.hitName(150, 120), "hotspot");
    EXPECT_EQ(t.hitName(100.5f, 100.5f), "back");
    hotspot->setVisible(false);
    EXPECT_EQ(t.hitName(150, 120), "back");
}

} // namespace

// A page shrinking about the stage centre, with a layer inside it: a card's bounds in the layer
// where it is placed, in the stage, and in a sibling layer that lies elsewhere.
TEST(Bounds, OneObjectInAnotherObjectsCoordinates) {
    Stage stage;
    auto page = std::make_shared<Container>();
    page->setScale(0.5f);
    page->setX(320);
    page->setY(180);
    auto layer = std::make_shared<Container>();
    auto other = std::make_shared<Container>();
    other->setX(100);
    other->setScale(2);
    auto card = std::make_shared<Bitmap>(solidPicture(100, 40, 0xFF00FF00));
    card->setX(60);
    card->setY(20);
    card->setScale(1.5f);
    stage.addChild(page);
    page->addChild(layer);
    page->addChild(other);
    layer->addChild(card);

    struct Case {
        const DisplayObject* space;
        Rect expected;
    };
    // The card is 100 x 40 at scale 1.5, so 150 x 60 at (60, 20) in the layer. The page halves
    // that and moves it: 320 + 30 = 350 and 180 + 10 = 190. For other, its offset and scale are
    // undone: (60 - 100) / 2 = -20 and 20 / 2 = 10. A null space gives the stage's coordinates.
    for (Case c : { Case { layer.get(), { 60, 20, 150, 60 } }, Case { nullptr, { 350, 190, 75, 30 } },
                    Case { &stage, { 350, 190, 75, 30 } }, Case { other.get(), { -20, 10, 75, 30 } },
                    Case { card.get(), { 0, 0, 100, 40 } } }) {
        Rect r = card->getBounds(c.space);
        EXPECT_NEAR(r.x, c.expected.x, 1e-3);
        EXPECT_NEAR(r.y, c.expected.y, 1e-3);
        EXPECT_NEAR(r.width, c.expected.width, 1e-3);
        EXPECT_NEAR(r.height, c.expected.height, 1e-3);
    }
    // A container's bounds are its children's, in whatever space is asked.
    Rect l = layer->getBounds(page.get());
    EXPECT_NEAR(l.x, 60, 1e-3);
    EXPECT_NEAR(l.width, 150, 1e-3);
    // Nothing drawn: empty, wherever it is asked.
    EXPECT_TRUE(other->getBounds(layer.get()).isEmpty());
}
