// A Screen without a window for tests: box texts set by the test, messages and
// captions recorded, prompts answered from a queue (an empty queue cancels).
#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "GridSetUp.h"
#include "GridStore.h"
#include "Screen.h"

namespace hoofmark::testing {

struct Shown {
    std::string text;
    std::string title;
    bool operator==(const Shown&) const = default;
    friend std::ostream& operator<<(std::ostream& out, const Shown& shown) {
        return out << shown.title << ": " << shown.text;
    }
};

class MemoryScreen final : public Screen {
  public:
    std::string firstWeek() const override { return box1; }
    std::string lastWeek() const override { return box2; }
    std::string term() const override { return box3; }
    void setProgressCaption(const std::string& caption) override { captions.push_back(caption); }
    void showProgress(bool visible) override {
        progressVisible = visible;
        events.push_back(visible ? "progress shown" : "progress hidden");
    }
    void showMessage(const std::string& text, const std::string& title) override {
        messages.push_back({text, title});
        events.push_back(title + ": " + text);
    }
    std::optional<std::string> askText(const std::string& message,
                                       const std::string& title) override {
        events.push_back("prompt " + title + ": " + message);
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.pop_front();
        return answer;
    }
    GridStore& grid() override { return store; }

    // Texts of row r, columns 0 to 13.
    std::vector<std::string> row(int r) const {
        std::vector<std::string> texts;
        for (int col = 0; col < store.columnCount(); ++col)
            texts.push_back(store.cell(r, col).text);
        return texts;
    }
    bool rowEmpty(int r) const {
        for (const std::string& text : row(r)) {
            if (!text.empty()) return false;
        }
        return true;
    }

    std::string box1, box2, box3;
    std::vector<std::string> captions;
    bool progressVisible = false;
    std::vector<Shown> messages;
    // The progress label shown and hidden, messages and prompts, in order.
    std::vector<std::string> events;
    std::deque<std::optional<std::string>> answers;  // nullopt cancels
    GridStore store{kGridStartRows};
};

}  // namespace hoofmark::testing
