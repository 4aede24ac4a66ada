/*
 * Runs the board systems from one vector that is kept sorted by falling priority, so update needs
 * no sorting of its own. addSystem finds the place for each newcomer, and _destroy ends and
 * deletes them in the same order, leaving an empty list on which it can be called again.
 */
#include "SystemManager.h"

namespace Lumo {

SystemManager* SystemManager::getSystemManager() {
    static SystemManager* manager = new SystemManager();  // never destroyed: safe to use during exit
    return manager;
}

SystemManager::~SystemManager() {
    _destroy();
}

// enter() runs before the system is in the list. An equal priority goes behind a lone system, but
// ahead of the first once there are two or more.
void SystemManager::addSystem(System* system) {
    system->enter();
    const int n = static_cast<int>(systems_.size());
    const int p = system->priority;
    if (n == 0) {
        systems_.push_back(system);
    } else if (n == 1) {
        if (systems_[0]->priority >= p) {
            systems_.push_back(system);
        } else {
            systems_.insert(systems_.begin(), system);
        }
    } else if (p >= systems_.front()->priority) {
        systems_.insert(systems_.begin(), system);
    } else if (p <= systems_.back()->priority) {
        systems_.push_back(system);
    } else {
        // Here first > p > last, so the search always ends inside the list.
        int lo = 0, hi = n - 1;
        // Looks for neighbours that enclose p. With priorities 9, 5, 1 and p = 4, mid is 1, 5 >= 4
        // and 1 <= 4, so the system goes in at index 2.
        for (;;) {
            const int mid = (lo + hi) / 2;
            if (systems_[mid]->priority >= p && systems_[mid + 1]->priority <= p) {
                systems_.insert(systems_.begin() + mid + 1, system);
                break;
            }
            if (systems_[mid]->priority < p) {
                hi = mid;
            } else if (systems_[mid + 1]->priority > p) {
                lo = mid + 1;
            }
        }
    }
}

void SystemManager::update(float dt) {
    if (paused_) return;
    // No system may add or destroy systems from here, as that would change the vector being
    // walked.
    for (System* s : systems_) s->excute(dt);
}

void SystemManager::_destroy() {
    for (System* s : systems_) {
        s->exit();
        delete s;
    }
    systems_.clear();
}

}  // namespace Lumo
