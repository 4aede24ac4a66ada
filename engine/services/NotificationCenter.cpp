/*
 * Delivers named events synchronously to handlers registered under an observer's address. One map
 * holds the entries for each name and another counts the names each address observes, so adding
 * and removing must update both. A post walks a snapshot of shared entries, and removal marks an
 * entry before erasing it, so a delivery already under way skips it.
 */
#include "engine/services/NotificationCenter.h"

#include <algorithm>
#include <memory>

namespace engine {

NotificationCenter* NotificationCenter::getInstance() {
    static NotificationCenter* center = new NotificationCenter();  // never destroyed: safe to use during exit
    return center;
}

void NotificationCenter::resetForTesting() {
    // Marked first: a delivery under way skips them, as it skips any observer removed meanwhile.
    for (auto& [name, list] : observers_)
        for (auto& o : list) o->removed = true;
    observers_.clear();
    observing_.clear();
    monitor_ = nullptr;
}

bool NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler) {
    // A repeated registration keeps the first handler and leaves the count as it was.
    if (isObserving(observer, name)) return false;
    observers_[name].push_back(std::make_shared<Observer>(Observer{observer, std::move(handler), false}));
    ++observing_[observer];
    return true;
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name) {
    auto it = observers_.find(name);
    if (it == observers_.end()) return;
    auto& list = it->second;
    for (auto& o : list)
        if (o->object == observer) o->removed = true;
    // The drop in size is the number removed: 3 entries down to 2 gives 1, and an observer not
    // listed gives 0, which forget ignores.
    const size_t before = list.size();
    list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }),
               list.end());
    forget(observer, before - list.size());
}

void NotificationCenter::forget(const void* observer, size_t names) {
    if (names == 0) return;
    auto it = observing_.find(observer);
    if (it == observing_.end()) return;
    // An address leaves the map with its last name, so removeAllObservers can return early for it.
    if (it->second <= names) {
        observing_.erase(it);
    } else {
        it->second -= names;
    }
}

void NotificationCenter::removeAllObservers(const void* observer) {
    // Every node asks as it goes; few observe anything.
    auto it = observing_.find(observer);
    if (it == observing_.end()) return;
    observing_.erase(it);
    // The count does not say which names, so every list is searched. Emptied lists stay in the
    // map.
    for (auto& [name, list] : observers_) {
        for (auto& o : list)
            if (o->object == observer) o->removed = true;
        list.erase(std::remove_if(list.begin(), list.end(), [](const auto& o) { return o->removed; }),
                   list.end());
    }
}

bool NotificationCenter::isObserving(const void* observer, const std::string& name) const {
    auto it = observers_.find(name);
    if (it == observers_.end()) return false;
    for (const auto& o : it->second)
        if (o->object == observer && !o->removed) return true;
    return false;
}

void NotificationCenter::postNotification(const std::string& name, const Payload& payload) {
    // Runs before the lookup, so it also sees names nobody observes.
    if (monitor_) monitor_(name, payload);
    auto it = observers_.find(name);
    if (it == observers_.end()) return;
    // A snapshot: handlers may register or remove observers while this post is delivered.
    std::vector<std::shared_ptr<Observer>> snapshot = it->second;
    // The shared pointer keeps a handler alive while it runs, even if it removes itself. Observers
    // added meanwhile wait for the next post.
    for (const auto& o : snapshot)
        if (!o->removed) o->handler(payload);
}

}  // namespace engine
