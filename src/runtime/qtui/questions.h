// Message boxes, common dialogs and pop-up menus: non-modal Qt windows that
// answer the waiting question through the model.
#pragma once
#include <string>

class QWidget;

namespace qv::ui {
struct Question;
}

namespace qv::qtui {

class Renderer;

// Shows q (with owner as the window it belongs to) and returns its widget.
QWidget* showQuestion(Renderer& r, ui::Question& q, QWidget* owner);
// Answers q when shownBy still shows it; false otherwise.
bool answerQuestion(Renderer& r, ui::Question* q, QWidget* shownBy, int answer, const std::string& value = {});

}  // namespace qv::qtui
