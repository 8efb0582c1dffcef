#pragma once
// A copy of a list to walk while the calls made from the walk may add to the list or remove from it. The copy's
// storage is kept for the next walk, so a walk made every frame allocates nothing once the list has stopped
// growing; a walk begun from inside another over the same snapshot gets storage of its own.
//
//   for (const Ref<Animator>& ref : walk.Of(animators)) ...
#include <utility>
#include <vector>

namespace Tavrix::Platform {

template <class T>
class ListSnapshot {
public:
    class Copy {
    public:
        Copy(ListSnapshot& owner, const std::vector<T>& list) : owner_(owner), items_(std::move(owner.spare_)) {
            items_.assign(list.begin(), list.end());
        }
        Copy(const Copy&) = delete;
        Copy& operator=(const Copy&) = delete;
        ~Copy() {
            items_.clear();
            if (items_.capacity() > owner_.spare_.capacity()) owner_.spare_ = std::move(items_);
        }
        auto begin() const { return items_.cbegin(); }
        auto end() const { return items_.cend(); }

    private:
        ListSnapshot& owner_;
        std::vector<T> items_;
    };

    Copy Of(const std::vector<T>& list) { return Copy(*this, list); }

private:
    std::vector<T> spare_;
};

}  // namespace Tavrix::Platform
