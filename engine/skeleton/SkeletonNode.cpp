#include "engine/skeleton/SkeletonNode.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Maths.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/skeleton/SkeletonData.h"

namespace engine {

namespace {
// Steps are sums of floats: an end or an event this close ahead counts as reached, so that 60 steps of
// 1/60 s end a one-second animation on frame 60 and not on frame 61.
constexpr double kEpsilon = 1e-5;
// A call-back that keeps starting empty animations must not hang the frame.
constexpr int kMaxTransitionsPerStep = 10000;
// At most ten seconds of steps in one coast: a node started again every frame leaves few entries behind.
constexpr uint64_t kLongestCoast = 600;
}  // namespace

struct SkeletonNode::Impl {
    struct Queued {
        const SkeletonAnimation* animation;
        bool loop;
        float delay;
    };

    // Read by every step of a playing animation, so kept together at the front. Track 0: a finished
    // animation stays current (ended) and holds its last pose.
    const SkeletonAnimation* current = nullptr;
    bool isValid = false;  // data's, kept here
    bool ended = false;
    double time = 0;
    double mixElapsed = 0;
    double idle = 0;  // time since the current animation ended, or since the track became empty
    // Of the current animation: its duration less the tolerance, and the time of the next event not fired
    // yet (infinite for none). Refreshed whenever the animation or its next event changes.
    double endLimit = 0;
    double nextEventTime = 0;

    std::shared_ptr<SkeletonData> data;
    const SkeletonSkin* skin = nullptr;

    // The named animation of a valid skeleton; null (reported once per name) otherwise.
    const SkeletonAnimation* lookup(const std::string& name) {
        if (!valid()) return nullptr;
        const SkeletonAnimation* animation = data->findAnimation(name);
        if (!animation) data->reportUnknown("animation", name);
        return animation;
    }
    std::string skinName;
    float drawScale = 1;

    bool loop = false;
    size_t nextEvent = 0;  // first event of the current pass not fired yet
    // First in, first out; a vector and the index of its head, since an empty deque allocates and nodes
    // are made by the thousand.
    struct Queue {
        std::vector<Queued> items;
        size_t head = 0;
        bool empty() const { return head == items.size(); }
        const Queued& front() const { return items[head]; }
        void push_back(const Queued& q) { items.push_back(q); }
        void pop_front() {
            if (++head == items.size()) clear();
        }
        void clear() { items.clear(), head = 0; }
    } queue;
    unsigned generation = 0;  // changes whenever a call-back may have replaced the track's state

    // By the animations themselves, looked up once by name: a start finds its mix without a string.
    // A name the skeleton lacks can never be playing, so its mixes are not kept.
    struct Mix {
        const SkeletonAnimation* from;
        const SkeletonAnimation* to;
        float duration;
    };
    std::vector<Mix> mixes;
    SkeletonPose mixFrom;
    double mixDuration = 0;

    bool valid() const { return isValid; }

    // With the stepper: the order the node was made in, whether it rests (takes no step), and the last step
    // it took before resting.
    uint64_t order = 0;
    size_t allIndex = 0;  // in the stepper's list of every node
    bool resting = false;
    bool detached = false;  // the director dropped every node's stepping (a reset): never stepped again
    uint64_t restingAfter = 0;
    // Coasting (see the stepper): the steps after coastFrom up to coastUntil are quiet ones of coastDt,
    // whose sums are added only when the node is next looked at.
    bool coasting = false;
    size_t coastSlot = 0;  // the stepper's slot that names the node to its coast's entry
    uint64_t coastFrom = 0, coastUntil = 0;
    float coastDt = 0;

    // Nothing can happen until a new animation is given: the track has ended or is empty, nothing is
    // queued, and no mix is in progress. A step would only add to `idle` and `mixElapsed`, which then
    // matter only to a queued animation's delay (see wake) and to a mix (none until the next start).
    bool canRest() const {
        return !isValid ||
               (queue.empty() && (!current || ended) && (mixDuration <= 0 || mixElapsed >= mixDuration));
    }

    void refreshLimits() {
        endLimit = current ? current->duration - kEpsilon : 0;
        nextEventTime = current && nextEvent < current->events.size()
                            ? current->events[nextEvent].time
                            : std::numeric_limits<double>::infinity();
    }

    // Most nodes, most steps: a piece resting in its loop, or one that has finished and waits. Neither
    // reaches an end or an event, so no call-back can run; the arithmetic is the general step's own.
    // False when the step needs the general one.
    bool quietStep(float dt) {
        if (!isValid || !(dt >= 0)) return true;
        const double left = dt;
        if (current && !ended) {
            const double upto = time + left;
            if (upto >= endLimit || nextEventTime <= upto + kEpsilon) return false;
            quietPlay(left);
            return true;
        }
        if (!queue.empty()) return false;
        pass(left);
        return true;
    }

    // The playing branch of a quiet step, once it is known to reach no end and no event.
    void quietPlay(double left) {
        const double upto = time + left;
        const double d = std::max(0.0, upto - time);
        time = std::max(time, upto);
        pass(d);
    }

    // n quiet steps of dt, as one by one would leave them: at once when every sum on the way is exact.
    void quietPlays(float dt, uint64_t n) {
        if (maths::repeatedSumIsExact(time, dt, n) && maths::repeatedSumIsExact(mixElapsed, dt, n) &&
            maths::repeatedSumIsExact(idle, dt, n)) {
            const double total = static_cast<double>(dt) * static_cast<double>(n);
            time += total;
            mixElapsed += total;
            idle += total;
            return;
        }
        for (; n > 0; --n) quietPlay(dt);
    }

    // At most how many steps of dt from now are quiet ones of the playing animation: those before the
    // one that reaches its end or its next event. The sums of the steps stray from whole multiples of dt
    // by far less than the two steps left aside, so none of them can reach either.
    uint64_t quietStepsAhead(float dt) const {
        if (!isValid || !current || ended || !(dt > 0)) return 0;
        const double limit = std::min(endLimit, nextEventTime - kEpsilon);
        const double steps = std::floor((limit - time) / static_cast<double>(dt)) - 2;
        return steps > 0 ? static_cast<uint64_t>(std::min(steps, static_cast<double>(kLongestCoast))) : 0;
    }

    SkeletonPose pose() const {
        SkeletonPose p = current ? current->sample(static_cast<float>(time)) : SkeletonPose();
        if (mixDuration > 0 && mixElapsed < mixDuration)
            p = SkeletonPose::blend(mixFrom, p, static_cast<float>(mixElapsed / mixDuration));
        return p;
    }

    void start(const SkeletonAnimation* animation, bool looping) {
        float mix = 0;
        if (current) {
            for (const Mix& m : mixes)
                if (m.from == current && m.to == animation) mix = m.duration;
        }
        if (mix > 0) mixFrom = pose();
        mixDuration = mix;
        mixElapsed = 0;
        current = animation;
        loop = looping && animation->duration > 0;  // an empty animation cannot loop
        ended = false;
        time = 0;
        nextEvent = 0;
        idle = 0;
        ++generation;
        refreshLimits();
    }

    void pass(double d) {
        mixElapsed += d;
        idle += d;
    }
};

// Steps, once per frame of the director, the skeleton nodes that have something to play, in the order the
// nodes were made; a node that can rest takes no step until it is given an animation, so the cost of a
// frame follows what plays, not how many nodes there are. What a resting node misses is only `idle` (read
// by a queued animation's delay): the steps' times are kept, and a node woken by a queued animation adds
// them up as its own steps would have.
//
// A node that plays on quietly (a looping piece or tile between the ends of its loop) coasts while the
// steps keep one length: it is left out of the steps that cannot reach its animation's end or next event,
// and those steps' sums are added, in the same order, when it is next looked at (a draw, a read of its
// time, a new animation) or when its quiet steps run out. A step of another length ends every coast.
class SkeletonNode::Stepper {
public:
    // Off: every node that plays is stepped every frame (tests compare both).
    bool coast = true;

    static Stepper& get() {
        static Stepper* stepper = new Stepper();  // never destroyed: nodes may outlive everything else
        return *stepper;
    }

    void add(SkeletonNode* node) {
        attach();
        node->impl_->order = nextOrder_++;
        node->impl_->allIndex = all_.size();
        all_.push_back(node);
        active_.push_back({node->impl_->order, node, node->impl_.get()});  // orders only grow: still sorted
        ++changes_;
    }
    void remove(SkeletonNode* node) {
        if (node->impl_->detached) return;
        if (node->impl_->coasting) coastSlots_[node->impl_->coastSlot] = nullptr;
        // Every node's place in all_, kept when the last takes the place of the one that goes.
        const size_t at = node->impl_->allIndex;
        all_[at] = all_.back();
        all_[at]->impl_->allIndex = at;
        all_.pop_back();
        auto it = find(node->impl_->order);
        if (it != active_.end() && it->order == node->impl_->order) active_.erase(it);
        ++changes_;
    }
    // A coasting node's state as its steps so far would have left it; it goes on coasting.
    void catchUp(Impl& s) {
        if (!s.coasting) return;
        // The steps taken so far; the current one only when it has already passed the node.
        uint64_t last = stepIndex_;
        if (stepping_ && s.order > cursor_) --last;
        addQuietSteps(s, last);
    }
    // A coasting node caught up and back to stepping, before it is changed.
    void settle(SkeletonNode* node) {
        Impl& s = *node->impl_;
        if (!s.coasting) return;
        catchUp(s);
        endCoast(node);
    }

    // Back to stepping; `catchUp` adds the missed steps' times to `idle`.
    void wake(SkeletonNode* node, bool catchUp) {
        Impl& s = *node->impl_;
        if (!s.resting || s.detached) return;
        s.resting = false;
        active_.insert(find(s.order), {s.order, node, &s});
        ++changes_;
        if (!catchUp) return;
        // Steps after the last one it took; the current step too when it has already passed the node.
        uint64_t last = stepIndex_;
        if (stepping_ && s.order > cursor_) --last;
        uint64_t step = historyStart_;
        for (const auto& [dt, count] : history_) {
            for (uint64_t i = 0; i < count; ++i, ++step)
                if (step > s.restingAfter && step <= last) s.pass(static_cast<double>(dt));
        }
    }

private:
    // One animator for all nodes: the director stepped only skeleton nodes, so their order is unchanged.
    // Its call-back holds a token whose end (a director reset drops every animator) ends the nodes'
    // stepping as it ended each node's own animator.
    void attach() {
        if (attached_) return;
        attached_ = true;
        auto token = std::shared_ptr<int>(new int(0), [this](int* p) {
            delete p;
            detachAll();
        });
        Director::getInstance()->addAnimator([this, token](float dt) { step(dt); });
    }
    void detachAll() {
        // A node that outlives the director's animators keeps the time its quiet steps gave it.
        for (SkeletonNode* node : all_) {
            catchUp(*node->impl_);
            node->impl_->detached = true, node->impl_->coasting = false;
        }
        dueAt_.fill(kNoSlot);
        coasts_ = 0;
        coastSlots_.clear();
        nextDue_.clear();
        freeSlots_.clear();
        all_.clear();
        active_.clear();
        ++changes_;
        attached_ = false;
    }

    void addQuietSteps(Impl& s, uint64_t last) {
        const uint64_t upto = std::min(last, s.coastUntil);
        if (s.coastFrom >= upto) return;
        s.quietPlays(s.coastDt, upto - s.coastFrom);
        s.coastFrom = upto;
    }
    // The coasts of a bucket, each caught up to the step before this one; their slots are free again.
    void endCoasts(size_t& due) {
        for (size_t slot = due; slot != kNoSlot;) {
            const size_t next = nextDue_[slot];
            // An entry outlives the coast it was made for when the node was changed or went meanwhile.
            SkeletonNode* node = coastSlots_[slot];
            freeSlots_.push_back(slot);
            --coasts_;
            slot = next;
            if (!node) continue;
            addQuietSteps(*node->impl_, stepIndex_ - 1);
            endCoast(node);
        }
        due = kNoSlot;
    }
    void endCoast(SkeletonNode* node) {
        Impl& s = *node->impl_;
        coastSlots_[s.coastSlot] = nullptr;  // its entry, still in its bucket, names no node now
        s.coasting = false;
        active_.insert(find(s.order), {s.order, node, &s});
        ++changes_;
    }

    void step(float dt) {
        ++stepIndex_;
        // Coasts were foreseen for steps of their length: another ends them all, and the nodes whose quiet
        // steps have run out take this step again.
        const bool sameLength = !history_.empty() && history_.back().first == dt;
        if (coasts_ > 0) {
            if (sameLength) {
                endCoasts(dueAt_[(stepIndex_ - 1) % kRing]);
            } else {
                for (auto& due : dueAt_) endCoasts(due);
            }
        }
        if (!history_.empty() && history_.back().first == dt) {
            ++history_.back().second;
        } else {
            history_.emplace_back(dt, 1);
            // Beyond this, a node resting longer takes only the kept steps into its `idle`: exact for any
            // delay shorter than that span (in a window, about a minute of frames), after which a delay
            // has long passed either way.
            if (history_.size() > kHistoryRuns) {
                for (size_t i = 0; i < kHistoryRuns / 2; ++i) historyStart_ += history_[i].second;
                history_.erase(history_.begin(), history_.begin() + kHistoryRuns / 2);
            }
        }
        stepping_ = true;
        const uint64_t limit = nextOrder_;  // nodes made during the step start with the next one
        size_t k = 0;
        while (k < active_.size() && active_[k].order < limit) {
            cursor_ = active_[k].order;
            SkeletonNode* node = active_[k].node;
            Impl* state = active_[k].impl;
            const uint64_t before = changes_;
            if (!state->quietStep(dt)) node->advance(dt);
            // A call-back may have dropped the node (its last reference) or woken or made others.
            if (changes_ != before) {
                auto it = find(cursor_);
                k = static_cast<size_t>(it - active_.begin());
                if (it == active_.end() || it->order != cursor_) continue;  // gone: k is the next one
            }
            // Still there (found again above when the set changed): its state is alive.
            if (!state->canRest()) {
                // Only while the steps keep one length (headless): in a window each would end the coast.
                const uint64_t quiet = coast && sameLength ? state->quietStepsAhead(dt) : 0;
                if (quiet < kShortestCoast) {
                    ++k;
                    continue;
                }
                state->coasting = true;
                state->coastFrom = stepIndex_;
                state->coastUntil = stepIndex_ + quiet;
                state->coastDt = dt;
                if (freeSlots_.empty()) {
                    state->coastSlot = coastSlots_.size();
                    coastSlots_.push_back(node);
                    nextDue_.push_back(kNoSlot);
                } else {
                    state->coastSlot = freeSlots_.back();
                    freeSlots_.pop_back();
                    coastSlots_[state->coastSlot] = node;
                }
                size_t& due = dueAt_[state->coastUntil % kRing];
                nextDue_[state->coastSlot] = due;
                due = state->coastSlot;
                ++coasts_;
                active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(k));
                continue;
            }
            state->resting = true;
            state->restingAfter = stepIndex_;
            active_.erase(active_.begin() + static_cast<std::ptrdiff_t>(k));
        }
        stepping_ = false;
    }

    static constexpr size_t kHistoryRuns = 4096;
    // Shorter coasts save less than leaving and joining the stepping nodes costs.
    static constexpr uint64_t kShortestCoast = 4;
    // The first active entry of that order or after.
    struct Active {
        uint64_t order;
        SkeletonNode* node;
        Impl* impl;  // the node's, read by every step without going through the node
    };
    std::vector<Active>::iterator find(uint64_t order) {
        return std::lower_bound(active_.begin(), active_.end(), order,
                                [](const Active& a, uint64_t o) { return a.order < o; });
    }
    std::vector<SkeletonNode*> all_;  // every node, in no order
    std::vector<Active> active_;      // the stepping ones, by order
    // The coasts by the last step each skips, a ring of one bucket per step (a coast is shorter than the
    // ring): the slots that name their nodes until the coasts end (null once one ended early or the node
    // went). Step n ends the coasts of bucket n - 1; a step of another length ends every one.
    static constexpr uint64_t kRing = 1024;
    static_assert(kRing > kLongestCoast + kShortestCoast, "a bucket holds the coasts of one step");
    // Each bucket is a list through the slots: its first slot, and each slot's next.
    static constexpr size_t kNoSlot = ~size_t{0};
    std::array<size_t, kRing> dueAt_ = filledRing();
    std::vector<size_t> nextDue_;
    size_t coasts_ = 0;  // entries in the buckets
    static std::array<size_t, kRing> filledRing() {
        std::array<size_t, kRing> ring;
        ring.fill(kNoSlot);
        return ring;
    }
    std::vector<SkeletonNode*> coastSlots_;
    std::vector<size_t> freeSlots_;
    uint64_t nextOrder_ = 1;
    uint64_t stepIndex_ = 0;
    uint64_t cursor_ = 0;
    uint64_t changes_ = 0;  // of the active set, so that a step knows when to find its place again
    bool stepping_ = false;
    bool attached_ = false;
    std::vector<std::pair<float, uint64_t>> history_;  // the steps' times, run-length coded
    uint64_t historyStart_ = 1;                        // the index of the first kept step
};

void SkeletonNode::setCoasting(bool on) {
    Stepper::get().coast = on;
}

SkeletonNode::SkeletonNode() : impl_(new Impl()) {
    Stepper::get().add(this);
}

SkeletonNode::~SkeletonNode() {
    Stepper::get().remove(this);
}

SkeletonNode* SkeletonNode::createWithFiles(const std::string& jsonFile, const std::string& atlasFile,
                                            float scale) {
    auto* node = createAndInit<SkeletonNode>();
    node->impl_->data = SkeletonData::load(jsonFile, atlasFile);
    node->impl_->isValid = node->impl_->data->isValid();
    node->impl_->drawScale = scale;
    if (const SkeletonSkin* skin = node->impl_->data->findSkin("default")) {
        node->impl_->skin = skin;
        node->impl_->skinName = skin->name;
    }
    return node;
}

bool SkeletonNode::isValid() const {
    return impl_->valid();
}

bool SkeletonNode::setSkin(const std::string& name) {
    if (!impl_->valid()) return false;
    const SkeletonSkin* skin = impl_->data->findSkin(name);
    if (!skin) {
        impl_->data->reportUnknown("skin", name);
        return false;
    }
    impl_->skin = skin;
    impl_->skinName = name;
    return true;
}

const std::string& SkeletonNode::getSkin() const {
    return impl_->skinName;
}

bool SkeletonNode::setAnimation(int track, const std::string& name, bool loop) {
    const SkeletonAnimation* animation = impl_->lookup(name);
    if (!animation) return false;
    if (track != 0) return true;
    Stepper::get().settle(this);
    Stepper::get().wake(this, false);  // the start below sets all that resting left behind
    impl_->queue.clear();
    impl_->start(animation, loop);
    return true;
}

bool SkeletonNode::addAnimation(int track, const std::string& name, bool loop, float delay) {
    const SkeletonAnimation* animation = impl_->lookup(name);
    if (!animation) return false;
    if (track != 0) return true;
    Stepper::get().settle(this);
    // On an empty track the delay counts from now; after an end it counts from the end, which a resting
    // node must catch up on (only a delay reads it).
    const bool fromNow = !impl_->current && impl_->queue.empty();
    Stepper::get().wake(this, !fromNow && delay > 0);
    if (fromNow) impl_->idle = 0;
    impl_->queue.push_back({animation, loop, delay > 0 ? delay : 0});
    return true;
}

void SkeletonNode::setMix(const std::string& from, const std::string& to, float duration) {
    if (!impl_->valid()) return;
    const SkeletonAnimation* a = impl_->data->findAnimation(from);
    const SkeletonAnimation* b = impl_->data->findAnimation(to);
    if (!a || !b) return;
    auto& mixes = impl_->mixes;
    auto it = std::find_if(mixes.begin(), mixes.end(),
                           [a, b](const Impl::Mix& m) { return m.from == a && m.to == b; });
    if (!(duration > 0)) {
        if (it != mixes.end()) mixes.erase(it);
    } else if (it != mixes.end()) {
        it->duration = duration;
    } else {
        mixes.push_back({a, b, duration});
    }
}

void SkeletonNode::clearTracks() {
    Stepper::get().settle(this);
    impl_->current = nullptr;
    impl_->queue.clear();
    impl_->ended = false;
    impl_->time = 0;
    impl_->idle = 0;
    impl_->mixDuration = 0;
    ++impl_->generation;
    impl_->refreshLimits();
}

std::string SkeletonNode::getCurrentAnimation() const {
    return impl_->current ? impl_->current->name : std::string();
}

float SkeletonNode::getAnimationTime() const {
    Stepper::get().catchUp(*impl_);
    return static_cast<float>(impl_->time);
}

void SkeletonNode::advance(float dt) {
    Stepper::get().settle(this);
    Impl& s = *impl_;
    if (s.quietStep(dt)) return;
    // A call-back may take the node out of the tree or drop the last other reference to it.
    retain();
    double left = dt;
    for (int guard = 0; guard < kMaxTransitionsPerStep; ++guard) {
        if (s.current && !s.ended) {
            const SkeletonAnimation* anim = s.current;
            const unsigned generation = s.generation;
            const double end = anim->duration;
            const bool reachesEnd = s.time + left >= end - kEpsilon;
            const double upto = reachesEnd ? end : s.time + left;
            bool replaced = false;
            while (s.nextEvent < anim->events.size() && anim->events[s.nextEvent].time <= upto + kEpsilon) {
                const SkeletonEvent& e = anim->events[s.nextEvent++];
                double d = std::max(0.0, e.time - s.time);
                s.time += d;
                left = std::max(0.0, left - d);
                s.pass(d);
                if (onEvent) {
                    auto callback = onEvent;  // the call-back may reassign onEvent
                    callback(e.name, e.value);
                }
                if (s.generation != generation) {
                    replaced = true;
                    break;
                }
            }
            if (replaced) continue;
            double d = std::max(0.0, upto - s.time);
            s.time = std::max(s.time, upto);
            left = std::max(0.0, left - d);
            s.pass(d);
            if (!reachesEnd) break;
            if (s.queue.empty() && s.loop) {
                s.time = 0;
                s.nextEvent = 0;
            } else {
                s.ended = true;
                s.idle = 0;
            }
            if (onComplete) {
                auto callback = onComplete;
                callback(anim->name);
            }
            continue;
        }
        // Nothing plays: the head of the queue starts once its delay has passed.
        if (s.queue.empty()) {
            s.pass(left);
            break;
        }
        double wait = std::max(0.0, static_cast<double>(s.queue.front().delay) - s.idle);
        if (left + kEpsilon < wait) {
            s.pass(left);
            break;
        }
        left = std::max(0.0, left - wait);
        s.pass(wait);
        Impl::Queued next = s.queue.front();
        s.queue.pop_front();
        s.start(next.animation, next.loop);
    }
    s.refreshLimits();
    release();
}

void SkeletonNode::draw(Renderer* renderer, const Affine& world, float opacity) {
    const Impl& s = *impl_;
    if (!renderer || !s.valid()) return;
    Stepper::get().catchUp(*impl_);
    const SkeletonRegion* region =
        s.current && s.current->region ? s.current->region : (s.skin ? s.skin->region : nullptr);
    if (!region) return;
    SkeletonPose p = s.pose();
    float alpha = opacity * std::clamp(p.opacity, 0.0f, 1.0f);
    if (alpha <= 0 || p.scaleX == 0 || p.scaleY == 0 || s.drawScale == 0) return;
    // The region's frame is centred on the node; the packed pixels sit at their offset inside it.
    Affine t =
        world * Affine::scaling(s.drawScale, s.drawScale) * Affine::translation(p.offset.x, p.offset.y);
    if (p.rotation != 0) t = t * Affine::rotationClockwise(-p.rotation);
    t = t * Affine::scaling(p.scaleX, p.scaleY) *
        Affine::translation(region->offset.x - region->original.width / 2,
                            region->offset.y - region->original.height / 2);
    // A region packed a quarter-turn counter-clockwise is drawn on its side and turned back clockwise.
    if (region->rotated) t = t * Affine{0, -1, 1, 0, 0, region->rect.size.width};
    renderer->drawTexture(region->texture.get(), region->rect, t, alpha, color_);
}

}  // namespace engine
