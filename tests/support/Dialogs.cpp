// Test support: closes modal dialogs and keeps their messages.
#include "support/Dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Window.H>

namespace {

std::vector<std::string> messages;
std::string answer;  // the label of the button to click; empty: close instead

void collectLabels(Fl_Widget* widget, std::string& text) {
    if (widget->label() && *widget->label()) {
        if (!text.empty()) text += "\n";
        text += widget->label();
    }
    if (Fl_Group* group = widget->as_group())
        for (int i = 0; i < group->children(); ++i) collectLabels(group->child(i), text);
}

// The toolkit's message boxes (fl_alert and its kin) are modal windows
// without a title; a titled modal window such as the file chooser is left to
// whoever opened it.
bool isMessageBox(const Fl_Window* window) { return !window->label() || !*window->label(); }

Fl_Widget* findButton(Fl_Group& group, const std::string& label) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (child->visible() && child->label() && label == child->label()) return child;
        if (Fl_Group* inner = child->as_group())
            if (Fl_Widget* found = findButton(*inner, label)) return found;
    }
    return nullptr;
}

void watch(void*) {
    if (Fl_Window* dialog = Fl::modal(); dialog && isMessageBox(dialog)) {
        std::string text;
        collectLabels(dialog, text);
        messages.push_back(text);
        if (Fl_Widget* button = answer.empty() ? nullptr : findButton(*dialog, answer)) button->do_callback();
        // Otherwise as the close button does: the toolkit's answer for it
        // is the first button's. Hiding the window alone would leave the
        // answer to whatever the previous question was answered.
        if (dialog->shown()) dialog->do_callback();
        if (dialog->shown()) dialog->hide();
    }
    Fl::repeat_timeout(0.02, watch);
}

}  // namespace

void autoDismissDialogs() {
    answer.clear();
    if (!Fl::has_timeout(watch)) Fl::add_timeout(0.02, watch);
}

void answerDialogsWith(const std::string& button) { answer = button; }

void stopDismissingDialogs() { Fl::remove_timeout(watch); }

const std::vector<std::string>& dismissedDialogMessages() { return messages; }
