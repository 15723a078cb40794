// The dialog that asks for a saved pose's name.
#include "app/PoseNameDialog.h"

#include "app/PoseLibrary.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>

namespace {

// The layout, in pixels: the field across the top under its label, the line
// that says what is wrong with a name under it, the buttons at the bottom
// right.
namespace Layout {
constexpr int Width = 360, Height = 125;
constexpr int Margin = 10;
constexpr int FieldY = 30, FieldHeight = 25;
constexpr int ProblemY = 60, ProblemHeight = 20;
constexpr int ButtonY = 90, ButtonWidth = 80, ButtonHeight = 25;
constexpr int TextSize = 14, ProblemTextSize = 12;
}  // namespace Layout

const Fl_Color ProblemColor = fl_rgb_color(160, 0, 0);  // a dark red

void confirmed(Fl_Widget*, void* dialog) { static_cast<PoseNameDialog*>(dialog)->confirm(); }
void cancelled(Fl_Widget*, void* dialog) { static_cast<PoseNameDialog*>(dialog)->cancel(); }

}  // namespace

PoseNameDialog::PoseNameDialog() {
    using namespace Layout;
    window = new Fl_Window(Width, Height, "Save Pose to Library");
    window->set_modal();
    window->callback(cancelled, this);  // Escape and the close button
    field = new Fl_Input(Margin, FieldY, Width - 2 * Margin, FieldHeight, "Name of the pose:");
    field->align(FL_ALIGN_TOP_LEFT);
    field->labelsize(TextSize);
    field->textsize(TextSize);
    problem = new Fl_Box(Margin, ProblemY, Width - 2 * Margin, ProblemHeight);
    problem->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT | FL_ALIGN_CLIP);
    problem->labelsize(ProblemTextSize);
    problem->labelcolor(ProblemColor);
    cancelButton = new Fl_Button(Width - 2 * (ButtonWidth + Margin), ButtonY, ButtonWidth, ButtonHeight, "Cancel");
    cancelButton->callback(cancelled, this);
    saveButton = new Fl_Return_Button(Width - ButtonWidth - Margin, ButtonY, ButtonWidth, ButtonHeight, "Save");
    saveButton->callback(confirmed, this);
    window->end();
}

PoseNameDialog::~PoseNameDialog() { delete window; }

bool PoseNameDialog::ask(std::string& name) {
    field->value("");
    problem->label(nullptr);
    answer = Answer::Waiting;
    window->hotspot(field);  // where the user is looking: the field under the pointer, as the toolkit's dialogs
    window->show();
    field->take_focus();
    while (window->shown()) Fl::wait();
    if (answer != Answer::Named) return false;
    name = field->value();
    return true;
}

void PoseNameDialog::confirm() {
    const std::string problemWithName = PoseLibrary::nameProblem(field->value());
    if (!problemWithName.empty()) {
        // The name stays as typed, for the user to mend.
        problemText = "Not a name for a pose: " + problemWithName;
        problem->label(problemText.c_str());  // no "@" in a problem's text
        problem->redraw_label();
        field->take_focus();
        return;
    }
    answer = Answer::Named;
    window->hide();
}

void PoseNameDialog::cancel() {
    answer = Answer::Cancelled;
    window->hide();
}
