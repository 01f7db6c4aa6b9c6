#include "screens/toast.h"

#include "engine/world.h"
#include "screens/timer.h"

void Toast::OnDestroy() {
    if (instance == this) instance = nullptr;
    if (Timer::behaviour == this) Timer::behaviour = nullptr;
}

void Toast::Awake() {
    instance = this;
    anim = gameObject().GetComponent<ToastAnimator>();
    SetEnabled(false);
}

void Toast::ShowMessage(const std::string& msg, float time) {
    if (msg != message) {
        message = msg;
        queue.push_back(AToast{msg, time});
    }
    ShowOldestToast();
}

void Toast::ShowOldestToast() {
    if (queue.empty() || isShowing) return;
    AToast next = std::move(queue.front());
    queue.pop_front();
    Show(next);
}

void Toast::Show(const AToast& aToast) {
    SetMessage(aToast.msg);
    SetEnabled(true);
    if (anim != nullptr) anim->SetBool("show", true);
    hideTask_ = Timer::Schedule(this, aToast.time, [this] { Hide(); });
    isShowing = true;
}

void Toast::SetMessage(const std::string& msg) {
    auto* text = messageTransform != nullptr
                     ? messageTransform->gameObject().GetComponent<engine::UIText>()
                     : nullptr;
    if (text != nullptr) text->text = msg;
    // The text's layout settles by the next frame; fit the panel to it then.
    Timer::Schedule(this, 0.0f, [this, text] {
        if (text != nullptr && backgroundTransform != nullptr) {
            // Keep the panel centred where the scene put it.
            engine::Rect& r = backgroundTransform->rect;
            const float centre = r.x + r.width * 0.5f;
            backgroundTransform->SetWidth(text->PreferredWidth() + kPadding);
            r.x = centre - r.width * 0.5f;
        }
    });
}

void Toast::Hide() {
    hideTask_ = {};
    if (anim != nullptr) anim->SetBool("show", false);
    completeTask_ = Timer::Schedule(this, kHideSeconds, [this] { CompleteHiding(); });
}

void Toast::CompleteHiding() {
    completeTask_ = {};
    SetEnabled(false);
    isShowing = false;
    message.clear();
    ShowOldestToast();
}

void Toast::RemoveAllToast() {
    queue.clear();
    // A Hide or CompleteHiding still pending belongs to the toast taken away here; left to
    // run, it would cut short whatever is shown next.
    StopRoutine(hideTask_);
    StopRoutine(completeTask_);
    hideTask_ = {};
    completeTask_ = {};
    if (anim != nullptr) anim->SetBool("show", false);
    CompleteHiding();
}

void Toast::SetEnabled(bool enabled) {
    for (engine::GameObject* child : gameObject().children()) child->SetActive(enabled);
}
