#pragma once
// The device's share sheet as a local stand-in: a request with a title, a text and one file.
// Sharing copies the text to the clipboard; the screen that shares tells the player so.
#include <string>

namespace services {

class ShareSheet {
  public:
    void SetTitle(const std::string& title) { title_ = title; }
    void SetText(const std::string& text) { text_ = text; }
    /// The only file of the next share (its type is told by the file itself).
    void AddFile(const std::string& path) { file_ = path; }
    void Clear();
    /// Opens the "sheet": the text to the clipboard. False when the clipboard refused it.
    bool Share();

    const std::string& title() const { return title_; }
    const std::string& text() const { return text_; }
    const std::string& file() const { return file_; }
    int shareCount() const { return shareCount_; }

  private:
    std::string title_;
    std::string text_;
    std::string file_;
    int shareCount_ = 0;
};

}  // namespace services
