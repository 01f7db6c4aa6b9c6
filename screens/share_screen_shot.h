#pragma once
// The share button: a picture of the current frame and a short boast about the best score,
// handed to the share sheet. One share at a time.
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/behaviour.h"
#include "services/share_sheet.h"

class ShareScreenShot : public engine::Behaviour {
  public:
    std::unique_ptr<services::ShareSheet> shareSheet;
    bool isProcessing = false;

    /// The local date and time the file is named by (tests fix it).
    std::function<std::tm()> clock;

    /// Bound to the share button.
    void ShareScreen();

    /// "Plinkstone", the best score, the challenge, "Get Plinkstone: " and the store link.
    static std::string ShareText(int bestScore, const std::string& storeLink);
    /// "yyyy-MM-dd-HHmmss.png".
    static std::string FileName(const std::tm& local);
    /// Where the latest share put its picture (empty until one worked).
    const std::string& lastPath() const { return lastPath_; }

  protected:
    void Start() override;
    /// A share cut short by the button's screen going away must not block the next one.
    void OnDisable() override { isProcessing = false; }

  private:
    engine::Routine TakeScrrenShot();
    std::string lastPath_;
};
