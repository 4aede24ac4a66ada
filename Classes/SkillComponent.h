#pragma once

#include <string>

#include "BoardChanges.h"
#include "GameCodes.h"
#include "MyComponent.h"

namespace engine {
class Node;
}

namespace Lumo {

// Kind 1024: the special kind of a piece, the kind it will turn into, and a pending combination.
class SkillComponent : public MyComponent {
public:
    ~SkillComponent() override;
    // Takes one reference on the node.
    void setEffectNode(engine::Node* n);

    engine::Node* effectNode = nullptr;        // changed through setEffectNode
    Tracked<int> skillType{this, kSkillNone};  // tracked: the render system shows the special's cover
    int pendingSkill = 1;
    int swapSkill = kComboNone;
    std::string swapKey;
};

}  // namespace Lumo
