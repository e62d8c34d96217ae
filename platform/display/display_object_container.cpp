/*
 * Keeps an ordered list of shared children and passes drawing, hit tests, bounds and stage events
 * down through it. Rendering walks the list forwards and hit testing backwards, so what is drawn
 * last is hit first. children_ shares ownership, while parent_ is a plain back pointer that
 * attaching, removing and the destructor keep in step with it. Adding and removing run listeners
 * that may change the tree, so both look again at where the child is afterwards.
 */
#include "platform/display/display_object_container.h"

#include <algorithm>
#include <utility>

#include "platform/display/stage.h"

namespace platform::display {

namespace {

// Depth first, parents before children: A holding B (which holds C) and D gives A, B, C, D.
void collect(const std::shared_ptr<DisplayObject>& object,
             std::vector<std::shared_ptr<DisplayObject>>& out) {
  out.push_back(object);
  if (auto* container = dynamic_cast<DisplayObjectContainer*>(object.get())) {
    for (const auto& child : container->children()) collect(child, out);
  }
}

void broadcastShared(const std::shared_ptr<DisplayObject>& object, const Event& event) {
  // Everything is gathered first, so listeners that change the tree do not upset the walk.
  std::vector<std::shared_ptr<DisplayObject>> all;
  // The list shares ownership, so an object that an earlier listener drops from the tree stays
  // alive and still gets its event.
  collect(object, all);
  for (const auto& d : all) {
    if (!d->hasEventListener(event.type())) continue;
    Event copy(event.type(), false, event.data());
    d->dispatchEvent(copy);
  }
}

}  // namespace

void broadcastEvent(DisplayObject& object, const Event& event) {
  if (auto shared = object.weak_from_this().lock()) {
    broadcastShared(shared, event);
    return;
  }
  // An object that nothing shares (a stage held by value): itself, then its children.
  if (object.hasEventListener(event.type())) {
    Event copy(event.type(), false, event.data());
    object.dispatchEvent(copy);
  }
  if (auto* container = dynamic_cast<DisplayObjectContainer*>(&object)) {
    // A copy of the list, since listeners may add or remove children during the loop. Each child's
    // subtree is gathered only when its turn comes.
    auto children = container->children();
    for (const auto& child : children) broadcastShared(child, event);
  }
}

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children can outlive the container when the app holds them too; their back pointer must not
  // dangle. No removal events are sent here.
  for (auto& child : children_) child->parent_ = nullptr;
}

void DisplayObjectContainer::addChild(std::shared_ptr<DisplayObject> child) {
  addChildAt(std::move(child), numChildren());
}

// `child` is taken by value on purpose: the caller's pointer may be an element of the old
// parent's children, which removeChild erases before the child is attached here.
// NOLINTNEXTLINE(performance-unnecessary-value-param)
void DisplayObjectContainer::addChildAt(std::shared_ptr<DisplayObject> child, int index) {
  if (!child || child.get() == this) return;
  if (child->parent_ == this) {
    setChildIndex(child.get(), index);
    return;
  }
  // Leaving the old parent comes first, so its removal events precede the added event here.
  if (child->parent_ != nullptr) child->parent_->removeChild(child.get());
  attach(child, index);
}

void DisplayObjectContainer::attach(const std::shared_ptr<DisplayObject>& child, int index) {
  index = std::clamp(index, 0, numChildren());
  // Set before the event below, which bubbles through this link to the new ancestors.
  child->parent_ = this;
  children_.insert(children_.begin() + index, child);
  child->dispatchEventWith(std::string(event_type::kAdded), true);
  // A listener of the added event may already have taken the child out again; it is then not
  // announced as on the stage.
  if (child->parent_ == this && stage() != nullptr) {
    broadcastShared(child, Event(std::string(event_type::kAddedToStage)));
  }
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
  int index = childIndex(child);
  return index < 0 ? nullptr : removeChildAt(index);
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) return nullptr;
  std::shared_ptr<DisplayObject> child = children_[static_cast<size_t>(index)];
  // Both events go out while the child is still attached, so that the first can bubble through its
  // old ancestors.
  child->dispatchEventWith(std::string(event_type::kRemoved), true);
  if (stage() != nullptr) broadcastShared(child, Event(std::string(event_type::kRemovedFromStage)));
  // Listeners may have moved it meanwhile; take it out only from where it is now.
  int now = childIndex(child.get());
  if (now >= 0) {
    children_.erase(children_.begin() + now);
    child->parent_ = nullptr;
  }
  return child;
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
  if (end < 0 || end > numChildren()) end = numChildren();
  // Later children move down after each removal, so the index stays at begin: 1 to 3 of A, B, C, D
  // removes B, then C. The second condition stops the loop if listeners removed more.
  for (int i = begin; i < end && begin < numChildren(); ++i) removeChildAt(begin);
}

DisplayObject* DisplayObjectContainer::childAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

std::shared_ptr<DisplayObject> DisplayObjectContainer::sharedChildAt(int index) const {
  if (index < 0 || index >= numChildren()) return nullptr;
  return children_[static_cast<size_t>(index)];
}

DisplayObject* DisplayObjectContainer::childByName(std::string_view name) const {
  // Direct children only; with duplicate names the lowest index wins.
  for (const auto& child : children_) {
    if (child->name() == name) return child.get();
  }
  return nullptr;
}

int DisplayObjectContainer::childIndex(const DisplayObject* child) const {
  for (size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == child) return static_cast<int>(i);
  }
  return -1;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) {
  int old = childIndex(child);
  if (old < 0) return;
  auto keep = children_[static_cast<size_t>(old)];
  children_.erase(children_.begin() + old);
  // The index counts without the child itself: moving A to 1 in A, B, C gives B, A, C, and index 3
  // is clamped to 2, the end.
  index = std::clamp(index, 0, numChildren());
  children_.insert(children_.begin() + index, std::move(keep));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) return;
  std::swap(children_[static_cast<size_t>(a)], children_[static_cast<size_t>(b)]);
}

bool DisplayObjectContainer::contains(const DisplayObject* object) const {
  // Climbs from the object, so the cost follows its depth, and a container contains itself.
  for (const DisplayObject* d = object; d != nullptr; d = d->parent()) {
    if (d == this) return true;
  }
  return false;
}

Rectangle DisplayObjectContainer::boundsIn(const DisplayObject* targetSpace) const {
  // Without children the bounds are an empty rectangle at this container's own origin, mapped into
  // the target space.
  if (children_.empty()) {
    Point origin = transformationMatrixTo(targetSpace).transform({0, 0});
    return {origin.x, origin.y, 0, 0};
  }
  // Starting from the first child keeps a default rectangle out of the union. Invisible children
  // count as well.
  Rectangle result = children_.front()->boundsIn(targetSpace);
  for (size_t i = 1; i < children_.size(); ++i) {
    result = result.unionWith(children_[i]->boundsIn(targetSpace));
  }
  return result;
}

DisplayObject* DisplayObjectContainer::hitTestChildren(Point local, bool forTouch) {
  for (auto it = children_.rbegin(); it != children_.rend(); ++it) {
    DisplayObject* child = it->get();
    if (forTouch && (!child->visible() || !child->touchable())) continue;
    // The child's matrix maps its space to this one, so the point needs the inverse: for a child
    // moved only to x = 10, 15 becomes 5.
    Point inChild = child->transformationMatrix().inverted().transform(local);
    // A touch group answers for whatever was hit inside it, so the caller gets the container
    // instead of the inner object.
    if (DisplayObject* hit = child->hitTest(inChild, forTouch)) return touchGroup_ ? this : hit;
  }
  return nullptr;
}

DisplayObject* DisplayObjectContainer::hitTest(Point local, bool forTouch) {
  if (forTouch && (!visible() || !touchable())) return nullptr;
  return hitTestChildren(local, forTouch);
}

void DisplayObjectContainer::render(Painter& painter, const RenderState& state) const {
  renderChildren(painter, state);
}

void DisplayObjectContainer::renderChildren(Painter& painter, const RenderState& state) const {
  for (const auto& child : children_) {
    // Alpha multiplies down the tree and a zero scale flattens everything inside, so the whole
    // subtree can be skipped.
    if (!child->visible() || child->alpha() <= 0 || child->scaleX() == 0 || child->scaleY() == 0) {
      continue;
    }
    // The child's own transform applies first, then the inherited one. Opacity 0.5 inside 0.5
    // draws at 0.25.
    RenderState inner{child->transformationMatrix().then(state.matrix),
                      state.alpha * child->alpha()};
    child->render(painter, inner);
  }
}

}  // namespace platform::display
