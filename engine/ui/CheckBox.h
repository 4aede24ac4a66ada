#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Texture;
}

namespace engine::ui {

// A box that a completed tap toggles. The background is always drawn; the cross image over it while
// selected. setSelected changes the state without an event.
class CheckBox : public Widget {
public:
    enum class EventType { SELECTED, UNSELECTED };
    using EventCallback = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross);
    ~CheckBox() override;

    void loadTextures(const std::string& background, const std::string& cross);
    const std::string& getBackgroundFile() const { return files_[0]; }
    const std::string& getCrossFile() const { return files_[1]; }

    void setSelected(bool selected) { selected_ = selected; }
    bool isSelected() const { return selected_; }
    // Called after a tap has toggled the box, with its new state.
    void addEventListener(EventCallback callback) { eventCallback_ = std::move(callback); }

    void draw(Renderer* renderer, const Affine& world, float opacity) override;
    const char* kindName() const override { return "CheckBox"; }

    CheckBox();

protected:
    void onTouchEndedInside() override;

private:
    std::string files_[2];
    Texture* textures_[2] = {nullptr, nullptr};
    bool selected_ = false;
    EventCallback eventCallback_;
};

}  // namespace engine::ui
