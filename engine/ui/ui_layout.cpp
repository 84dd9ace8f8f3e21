/*
 * Turns the scene tree into a flat list of paint items in view pixels. Build fits the screen into
 * the view, sorts the active roots and hands them one by one to a single Builder, whose Visit
 * walks a subtree depth first. Frame, clip and the dialog flag go down by value, so what an object
 * changes reaches its descendants but not its siblings. Emit then appends the items of one object
 * to the shared list, whose order is the painting order.
 */
#include "engine/ui/ui_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

#include "engine/scene/scene_object.h"
#include "engine/scene/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/dialog.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/ui_model.h"

namespace rovane::engine {

namespace {

// Scale, then translation: maps an object's local coordinates (canvas units,
// y up, origin at its pivot) to view pixels (y down).
struct ViewMap {
    float sx = 1;
    float sy = 1;
    float tx = 0;
    float ty = 0;

    // The child's origin is scaled by this map before it is added, and the scales multiply. With
    // sx 2 and tx 10, a child at x 5 has its origin at pixel 20; with scaleX 3, one of its units
    // is 6 pixels wide.
    ViewMap Then(float x, float y, float scaleX, float scaleY) const {
        return {sx * scaleX, sy * scaleY, tx + sx * x, ty + sy * y};
    }
};

// An object's rectangle in its own local coordinates, and where they go.
struct Frame {
    ViewMap toView;
    float minX = 0;
    float minY = 0;
    float maxX = 0;
    float maxY = 0;

    // Maps two opposite corners and then sorts them, because sy is negative below the screen frame
    // and a negative local scale can swap the sides as well.
    PixelRect InView() const {
        const float x0 = toView.tx + toView.sx * minX;
        const float x1 = toView.tx + toView.sx * maxX;
        const float y0 = toView.ty + toView.sy * minY;
        const float y1 = toView.ty + toView.sy * maxY;
        return {std::min(x0, x1), std::min(y0, y1), std::fabs(x1 - x0), std::fabs(y1 - y0)};
    }
};

// `offset`: the object's transform's local position, which moves the
// rectangle as its anchored position does.
Frame ChildFrame(const Frame& parent, const RectTransform& rect, Vector2 offset) {
    // The anchors span a part of the parent and sizeDelta is added to that span. In a parent 800
    // wide, anchors 0.5 and 0.5 with pivot 0.5 and sizeDelta 200 give spread 0, size 200 and the
    // pivot at 400, so the object covers 300 to 500. Anchors 0 and 1 with sizeDelta -20 give a
    // width of 780.
    const float width = parent.maxX - parent.minX;
    const float height = parent.maxY - parent.minY;
    const float anchorMinX = parent.minX + rect.anchorMin.x * width;
    const float anchorMinY = parent.minY + rect.anchorMin.y * height;
    const float spreadX = (rect.anchorMax.x - rect.anchorMin.x) * width;
    const float spreadY = (rect.anchorMax.y - rect.anchorMin.y) * height;
    const float sizeX = spreadX + rect.sizeDelta.x;
    const float sizeY = spreadY + rect.sizeDelta.y;
    const float pivotX = anchorMinX + spreadX * rect.pivot.x + rect.anchoredPosition.x + offset.x;
    const float pivotY = anchorMinY + spreadY * rect.pivot.y + rect.anchoredPosition.y + offset.y;
    Frame frame;
    // The new origin is the pivot, so the local scale grows or shrinks the object around it, and
    // its children with it.
    frame.toView = parent.toView.Then(pivotX, pivotY, rect.localScale.x, rect.localScale.y);
    frame.minX = -rect.pivot.x * sizeX;
    frame.minY = -rect.pivot.y * sizeY;
    frame.maxX = (1 - rect.pivot.x) * sizeX;
    frame.maxY = (1 - rect.pivot.y) * sizeY;
    return frame;
}

// The first enabled component of the kind; disabled ones before it are passed over, and null means
// there is none.
template <typename T>
T* Enabled(const SceneObject& object) {
    for (T* component : object.GetComponents<T>()) {
        if (component->enabled()) return component;
    }
    return nullptr;
}

class Builder {
  public:
    // Finds the viewports and the top dialog once, before the first Visit, which needs both.
    // Scroll views that are not visible add no viewport and so clip nothing.
    Builder(UiDrawList& list, const UiPointerState& pointer) : _list(list), _pointer(pointer) {
        for (ScrollRect* scroll : UiModel::Visible<ScrollRect>()) {
            const RectTransform* viewport = scroll->viewport.Get();
            if (viewport == nullptr) viewport = scroll->sceneObject()->GetComponent<RectTransform>();
            if (viewport != nullptr) _viewports.insert(viewport);
        }
        const std::vector<Dialog*> dialogs = UiModel::ShownDialogs();
        // ShownDialogs sorts by showing order, so the last one is on top.
        _topDialog = dialogs.empty() ? nullptr : dialogs.back();
    }

    void Visit(const SceneObject& object, const Frame& parent, const PixelRect& parentClip,
               bool inTopDialog) {
        // Ends the walk for the whole subtree, not just this object.
        if (!object.activeInHierarchy()) return;
        // An object without a rect transform hands its parent's frame and clip on unchanged.
        Frame frame = parent;
        PixelRect clip = parentClip;
        if (const RectTransform* rect = object.GetComponent<RectTransform>()) {
            const engine::Transform* moved = object.GetComponent<engine::Transform>();
            const Vector2 offset =
                moved != nullptr ? Vector2{moved->localPosition.x, moved->localPosition.y} : Vector2{};
            frame = ChildFrame(parent, *rect, offset);
            // Intersecting with the inherited clip means a nested viewport can narrow the visible
            // part but never widen it.
            if (_viewports.count(rect) != 0) clip = clip.Intersect(frame.InView());
        }
        // The shade is appended just before the dialog's own items, so it covers what is in the
        // list so far and leaves the dialog bright. It spans the whole view, whatever clip was
        // inherited.
        if (_topDialog != nullptr && _topDialog->enabled() && _topDialog->sceneObject() == &object) {
            UiDrawItem shade;
            shade.kind = UiDrawItem::Kind::Shade;
            shade.rect = {0, 0, static_cast<float>(_list.width), static_cast<float>(_list.height)};
            shade.clip = shade.rect;
            _list.items.push_back(std::move(shade));
            inTopDialog = true;
        }
        Emit(object, frame, clip, inTopDialog);
        for (const SceneObject* child : object.Children()) Visit(*child, frame, clip, inTopDialog);
    }

  private:
    // Appends face, slider and labels in that order, as later items are painted over earlier ones.
    void Emit(const SceneObject& object, const Frame& frame, const PixelRect& clip, bool inTopDialog) {
        const PixelRect rect = frame.InView();
        Image* image = Enabled<Image>(object);
        // An enabled button takes the object's Image over as its tint, so no separate Fill item is
        // made for that image.
        if (Button* button = Enabled<Button>(object)) {
            UiDrawItem item = Item(UiDrawItem::Kind::Button, rect, clip);
            item.button = button;
            item.tinted = image != nullptr;
            if (image != nullptr) item.color = image->color;
            item.reachable = button->IsPressable() && (_topDialog == nullptr || inTopDialog);
            // The order of the cases decides: a button that cannot be pressed looks disabled even
            // under the pointer, and pressed wins over hovered.
            item.look = !button->IsPressable()                         ? ButtonLook::Disabled
                        : _pointer.pressed == button                   ? ButtonLook::Pressed
                        : _pointer.hovered == button && item.reachable ? ButtonLook::Hovered
                                                                       : ButtonLook::Normal;
            item.focused = _pointer.focused == button && item.reachable;
            _list.items.push_back(std::move(item));
        } else if (image != nullptr) {
            UiDrawItem item = Item(UiDrawItem::Kind::Fill, rect, clip);
            item.color = image->color;
            item.sprite = image->LoadedSprite();
            _list.items.push_back(std::move(item));
        }
        if (Slider* slider = Enabled<Slider>(object)) {
            UiDrawItem item = Item(UiDrawItem::Kind::Slider, rect, clip);
            const float value = slider->normalizedValue();
            // NaN is tested first because std::clamp would return it unchanged.
            item.value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
            _list.items.push_back(std::move(item));
        }
        for (Text* label : object.GetComponents<Text>()) {
            if (!label->enabled() || label->text.empty()) continue;
            UiDrawItem item = Item(UiDrawItem::Kind::Text, rect, clip);
            item.text = label->text;
            item.color = label->color;
            item.alignment = label->alignment;
            // The vertical scale is negative where y is flipped, hence fabs. Font size 14 at a
            // scale of 1.5 gives 21 pixels.
            item.fontPixels = static_cast<float>(label->fontSize) * std::fabs(frame.toView.sy);
            _list.items.push_back(std::move(item));
        }
    }

    static UiDrawItem Item(UiDrawItem::Kind kind, const PixelRect& rect, const PixelRect& clip) {
        UiDrawItem item;
        item.kind = kind;
        item.rect = rect;
        item.clip = clip;
        return item;
    }

    // Both are references, so the list and the pointer state must outlive the builder.
    UiDrawList& _list;
    const UiPointerState& _pointer;
    std::unordered_set<const RectTransform*> _viewports;
    Dialog* _topDialog = nullptr;
};

struct Root {
    SceneObject* object;
    int sortingOrder;
    int64_t dialogSequence;
};

// Reads the sort keys of a root once, before sorting. A canvas on the root itself is preferred to
// one further down; without a canvas or a dialog the keys stay 0.
Root RootOf(SceneObject& object) {
    Root root{&object, 0, 0};
    const Canvas* canvas = object.GetComponent<Canvas>();
    if (canvas == nullptr) canvas = object.GetComponentInChildren<Canvas>();
    if (canvas != nullptr) root.sortingOrder = canvas->sortingOrder;
    if (const Dialog* dialog = object.GetComponentInChildren<Dialog>())
        root.dialogSequence = dialog->shownSequence();
    return root;
}

}  // namespace

Vector2 UiLayout::ScreenSize() {
    for (CanvasScaler* scaler : UiModel::Visible<CanvasScaler>()) {
        const Vector2 size = scaler->referenceResolution;
        // A resolution that is not positive in both directions is skipped and the next scaler is
        // tried.
        if (size.x > 0 && size.y > 0) return size;
    }
    return {DEFAULT_WIDTH, DEFAULT_HEIGHT};
}

UiDrawList UiLayout::Build(Vector2 screen, int width, int height, const UiPointerState& pointer) {
    UiDrawList list;
    list.width = std::max(width, 0);
    list.height = std::max(height, 0);
    // Keeps zero, negative and NaN sizes out of the divisions below.
    if (!(screen.x > 0) || !(screen.y > 0)) screen = {DEFAULT_WIDTH, DEFAULT_HEIGHT};
    // The smaller ratio lets the whole screen fit. An 800 x 600 screen in a 1000 x 600 view has
    // ratios 1.25 and 1, so the scale is 1.
    const float scale =
        std::min(static_cast<float>(list.width) / screen.x, static_cast<float>(list.height) / screen.y);
    list.scale = scale;

    // The screen: canvas units from its lower left corner, centred in the view.
    Frame screenFrame;
    // The negative y scale turns y up into y down. In that 1000 x 600 view the translation is
    // (100, 600): the screen's lower left corner lands there, and its top edge at y 0.
    screenFrame.toView = {scale, -scale, (static_cast<float>(list.width) - screen.x * scale) / 2,
                          (static_cast<float>(list.height) + screen.y * scale) / 2};
    screenFrame.maxX = screen.x;
    screenFrame.maxY = screen.y;
    const PixelRect view{0, 0, static_cast<float>(list.width), static_cast<float>(list.height)};

    std::vector<Root> roots;
    for (SceneObject* object : UiModel::Roots()) {
        if (object->activeInHierarchy()) roots.push_back(RootOf(*object));
    }
    // The canvas order counts before the dialog sequence, and the stable sort keeps roots with
    // equal keys in scene order.
    std::stable_sort(roots.begin(), roots.end(), [](const Root& a, const Root& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
        return a.dialogSequence < b.dialogSequence;
    });
    Builder builder(list, pointer);
    for (const Root& root : roots) builder.Visit(*root.object, screenFrame, view, false);
    return list;
}

}  // namespace rovane::engine
