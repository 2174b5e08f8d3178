// What changed in the books, announced by the operation that changed them. Windows subscribe and
// refresh what they show of it; no command decides which windows to refresh. A subscription ends
// when its object goes (a window holds it as a member), whichever of the two lives longer.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

struct RecordNode;

enum class ChangeKind { Added, Edited, Deleted, Many };

struct Change {
    ChangeKind kind = ChangeKind::Many;
    // The record type (2 account ... 9 VAT rate; a deleted record's type before deletion).
    // With Many, 0 means every list may have changed (an import, a restore, an archive).
    int32_t recordType = 0;
    RecordNode* record = nullptr; // null with Many

    static Change Added(int32_t type, RecordNode* node) { return {ChangeKind::Added, type, node}; }
    static Change Edited(int32_t type, RecordNode* node) { return {ChangeKind::Edited, type, node}; }
    static Change Deleted(int32_t type, RecordNode* node) {
        return {ChangeKind::Deleted, type, node};
    }
    static Change Many(int32_t type = 0) { return {ChangeKind::Many, type, nullptr}; }

    // Whether records of the type may have changed.
    bool Concerns(int32_t type) const { return recordType == 0 || recordType == type; }
    bool Everything() const { return kind == ChangeKind::Many && recordType == 0; }
};

class ChangeChannel {
    struct State;

public:
    using Handler = std::function<void(const Change&)>;

    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription&& other) noexcept { *this = std::move(other); }
        Subscription& operator=(Subscription&& other) noexcept {
            if (this != &other) {
                Reset();
                state_ = std::move(other.state_);
                id_ = other.id_;
                other.id_ = 0;
            }
            return *this;
        }
        Subscription(const Subscription&) = delete;
        Subscription& operator=(const Subscription&) = delete;
        ~Subscription() { Reset(); }

        void Reset() {
            if (auto state = state_.lock()) state->handlers.erase(id_);
            state_.reset();
            id_ = 0;
        }

    private:
        friend class ChangeChannel;
        std::weak_ptr<State> state_;
        int id_ = 0;
    };

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        Subscription subscription;
        subscription.state_ = state_;
        subscription.id_ = ++state_->lastId;
        state_->handlers.emplace(subscription.id_, std::move(handler));
        return subscription;
    }

    // Every subscriber hears the change in the order it subscribed. A handler may subscribe or
    // drop subscriptions (its own included) while it runs.
    void Announce(const Change& change) const {
        std::vector<int> ids;
        ids.reserve(state_->handlers.size());
        for (const auto& entry : state_->handlers)
            ids.push_back(entry.first);
        const std::shared_ptr<State> keep = state_;
        for (int id : ids) {
            auto found = keep->handlers.find(id);
            if (found == keep->handlers.end()) continue;
            Handler handler = found->second; // survives its own unsubscription
            handler(change);
        }
    }

    std::size_t SubscriberCount() const { return state_->handlers.size(); }

private:
    struct State {
        std::map<int, Handler> handlers;
        int lastId = 0;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};
