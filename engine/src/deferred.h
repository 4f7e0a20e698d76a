// Room for one object that is built only when a search first needs it. Unlike
// std::optional, whose value-initialisation clears all of its storage, an
// unbuilt Deferred costs nothing: the fraction box and its joint walk hold
// kilobytes that most sheets never touch.
#pragma once

#include <new>
#include <type_traits>
#include <utility>

namespace stakecalc::detail {

template <typename T>
class Deferred {
    static_assert(std::is_trivially_destructible_v<T>, "a Deferred object is never destroyed");

public:
    Deferred() noexcept {}  // leaves the storage as it is
    Deferred(const Deferred&) = delete;
    Deferred& operator=(const Deferred&) = delete;

    template <typename... Arguments>
    T& Build(Arguments&&... arguments) noexcept {
        built_ = new (&storage_) T(std::forward<Arguments>(arguments)...);
        return *built_;
    }
    T* get() const noexcept { return built_; }  // null until built

private:
    T* built_ = nullptr;
    alignas(T) unsigned char storage_[sizeof(T)];
};

}  // namespace stakecalc::detail
