// PoseNameDialog: the small modal window "Save Pose to Library" that asks
// for the name to save the current pose under. The name is typed into its
// field; Save (or Return) takes it when it can name a pose, and otherwise
// says why under the field and leaves the dialog open with the name as
// typed; Cancel, Escape or closing the window gives no name. Made for one
// question, then destroyed.
#pragma once

#include <string>

class Fl_Box;
class Fl_Button;
class Fl_Input;
class Fl_Return_Button;
class Fl_Window;

class PoseNameDialog {
public:
    PoseNameDialog();   // builds the window; shows nothing
    ~PoseNameDialog();  // destroys it

    PoseNameDialog(const PoseNameDialog&) = delete;
    PoseNameDialog& operator=(const PoseNameDialog&) = delete;

    // Shows the dialog with an empty field and waits for the answer: true
    // with `name` set to a name that can be a pose's (PoseLibrary::nameProblem),
    // false when the user cancelled.
    bool ask(std::string& name);

    void confirm();  // Save and Return: takes the name, or shows why it cannot be one
    void cancel();   // Cancel, Escape and the window's close

    Fl_Window* window;
    Fl_Input* field;
    Fl_Box* problem;  // why the name typed cannot be a pose's; empty until Save is tried
    Fl_Button* cancelButton;
    Fl_Return_Button* saveButton;

private:
    enum class Answer { Waiting, Named, Cancelled };
    Answer answer = Answer::Waiting;
    std::string problemText;  // the problem box's label
};
