// Wrappers that the layer keeps for handles that have no object of their
// own (CWnd::FromHandle, CMenu::FromHandle): one per live handle, dropped
// once their handle is gone, when the next new one is made.
#pragma once

#include <iterator>
#include <map>
#include <memory>

template <class Wrapper, class Handle, class Alive>
Wrapper* KeptWrapper(std::map<Handle, std::unique_ptr<Wrapper>>& kept, Handle handle,
                     Handle Wrapper::*member, Alive alive) {
    auto found = kept.find(handle);
    if (found != kept.end()) return found->second.get();
    for (auto it = kept.begin(); it != kept.end();) {
        it = alive(it->first) ? std::next(it) : kept.erase(it);
    }
    auto wrapper = std::make_unique<Wrapper>();
    (*wrapper).*member = handle;
    return kept.emplace(handle, std::move(wrapper)).first->second.get();
}
